#include "core/logicerr.h"

#include <cstdio>
#include <cstdlib>

#include "core/diag.h"

namespace rsf {

namespace {
StatementNumberHook statementNumber = nullptr;
}

void setStatementNumberHook(StatementNumberHook hook) { statementNumber = hook; }

void logicerr(int n) {
  std::FILE* d = diag();
  std::fprintf(d, "** Logic Error=%d", n);
  int32_t selid = 0;
  if (statementNumber != nullptr && statementNumber(&selid)) std::fprintf(d, "  Selid=%d", selid);
  std::fputs("  Run terminated.\n", d);
  std::fflush(d);
  // Only the low 8 bits reach the caller; a multiple of 256 must not read
  // as success.
  int status = n & 0xFF;
  if (status == 0 && n != 0) status = 255;
  std::_Exit(status);
}

}  // namespace rsf
