/*
 * Ends the process with a status folded into one byte; a logic error first reports its number and,
 * through an optional hook, the current statement, then leaves by that same exit.
 */
#include "core/logicerr.h"

#include <cstdio>
#include <cstdlib>

#include "core/diag.h"

namespace rsf {

namespace {
StatementNumberHook statementNumber = nullptr;
}

void setStatementNumberHook(StatementNumberHook hook) { statementNumber = hook; }

int foldStatus(int status) {
  int s = status & 0xFF;
  // 512 would otherwise come out as 0.
  if (s == 0 && status != 0) s = 255;
  return s;
}

void endProcess(int status) {
  std::fflush(diag());
  std::fflush(stdout);
  std::exit(foldStatus(status));
}

void logicerr(int n) {
  std::FILE* d = diag();
  std::fprintf(d, "** Logic Error=%d", n);
  int32_t selid = 0;
  if (statementNumber != nullptr && statementNumber(&selid)) std::fprintf(d, "  Selid=%d", selid);
  std::fputs("  Run terminated.\n", d);
  endProcess(n);
}

}  // namespace rsf
