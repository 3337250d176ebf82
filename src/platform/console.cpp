/*
 * Thin wrappers over the terminal calls: descriptor checks, unbuffered writes and a monotonic
 * clock.
 */
#include "platform/console.h"

#include <time.h>
#include <unistd.h>

namespace rsf {

bool stdinIsConsole() { return isatty(0) != 0; }

bool stderrIsConsole() { return isatty(2) != 0; }

void consoleWrite(const char* text, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(2, text, n);
    if (w <= 0) return;
    // A short write moves text on, so the loop sends only what remains.
    text += w;
    n -= std::size_t(w);
  }
}

int64_t monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::FILE* openConsole() { return std::fopen("/dev/tty", "r"); }

}  // namespace rsf
