// Numbered errors: noting, reporting, the return code and the logic-error exit.
// Finders anywhere call errnote(n) with a literal number and return their
// usual failure; only errprint prints. The return code lives in cmw (RETCD).
#pragma once
#include <cstdint>

namespace rsf {

struct tk;

// Notes error n (0 clears). The first number pending wins; the result is n.
int errnote(int n);
// The pending error number, 0 when none.
int pendingError();
// Reports the pending error (marker line, message line, diagnostic copy) and
// clears it. Returns the number of messages reported so far in the run.
int errprint();
// Internal consistency failure: "** Logic Error=..." and exit with n.
[[noreturn]] void logicerr(int n);
// Raises RETCD to at least n; returns the return code now in force.
int rcraise(int n);

}  // namespace rsf
