#include "core/progress.h"

#include <cstring>

#include "platform/console.h"

namespace rsf {

bool progressShown = false;

namespace {
constexpr std::size_t kMaxWidth = 79;
constexpr char kEraseLine[] = "\r\x1b[K";  // carriage return, erase to end of line
}  // namespace

void progressDraw(const char* text, std::size_t n) {
  if (n > kMaxWidth) n = kMaxWidth;
  char line[kMaxWidth + 2 * sizeof kEraseLine];
  std::size_t len = 0;
  line[len++] = '\r';
  std::memcpy(line + len, text, n);
  len += n;
  std::memcpy(line + len, kEraseLine + 1, sizeof kEraseLine - 2);  // clears what a longer line left
  len += sizeof kEraseLine - 2;
  consoleWrite(line, len);
  progressShown = true;
}

void progressErase() {
  consoleWrite(kEraseLine, sizeof kEraseLine - 1);
  progressShown = false;
}

}  // namespace rsf
