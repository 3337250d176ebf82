// The pending error and the return code: the two ways a fault in the user's
// statements, files or data is recorded. Finders anywhere call errnote(n)
// with a literal number and return their usual failure; only the reporter
// (errprint) prints, and it keeps its counts here too. The return code lives
// in cmw (RETCD).
#pragma once
#include <cstdint>

namespace rsf {

// Notes error n (0 clears). The first number pending wins; the result is n.
// The token to underline is the current token, else the last one consumed
// (only when it has text; none when its length is 0).
int errnote(int n);
// The pending error number, 0 when none.
int pendingError();
// Raises RETCD to at least n; returns the return code now in force.
int rcraise(int n);

// Reporting state of the run.
struct MessageState {
  int32_t pending = 0;        // pending error number, 0 = none
  int32_t reported = 0;       // message lines produced so far (CANCEL sets 999)
  char* store = nullptr;      // loaded lines of recsift.msg (tag "msg"), or "" when absent
  int32_t rcStatement = 0;    // statement that set the return code in force, 0 = none
  int32_t warnedSerial = -1;  // tokenize serial of the last '-' warning mark
};
extern MessageState msgState;

// Forgets the pending error, the counts and the store pointer (part of
// resetProcessState).
void resetMessages();

}  // namespace rsf
