#include "core/diag.h"

#include "core/progress.h"

namespace rsf {
namespace {
std::FILE* diagStream = nullptr;
}
std::FILE* diag() {
  progressClear();  // a diagnostic line never lands inside the progress line
  return diagStream != nullptr ? diagStream : stderr;
}
void setDiag(std::FILE* f) { diagStream = f; }
}  // namespace rsf
