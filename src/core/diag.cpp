#include "core/diag.h"

namespace rsf {
namespace {
std::FILE* diagStream = nullptr;
}
std::FILE* diag() { return diagStream != nullptr ? diagStream : stderr; }
void setDiag(std::FILE* f) { diagStream = f; }
}  // namespace rsf
