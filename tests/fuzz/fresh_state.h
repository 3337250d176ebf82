// Shared by the fuzz targets that compile statements: a fresh process state
// before each input. Start-up resets the whole process state first, which
// gives back every block the previous input made (statement nodes, operands,
// labels, symbols, file records, include levels with their files, the token
// list, cmw), so a long session stays at the memory of one input.
#pragma once

#include <cstdio>

#include "core/diag.h"
#include "driver/rundriver.h"
#include "listing/listing.h"

namespace fuzz {

inline std::FILE* devNull() {
  static std::FILE* f = std::fopen("/dev/null", "w");
  return f;
}

// Start-up with the diagnostic stream and the listing sent nowhere.
inline void freshCompilerState() {
  rsf::setDiag(devNull());
  rsf::startUp(nullptr);
  rsf::lstSetName("/dev/null");
}

}  // namespace fuzz
