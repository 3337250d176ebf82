// The diagnostic stream: standard error, or the -log file once the run driver
// has opened one. Every line that is not listing output goes here.
#pragma once
#include <cstdio>

namespace rsf {
std::FILE* diag();
void setDiag(std::FILE* f);
}  // namespace rsf
