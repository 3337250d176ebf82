// Numbered errors: noting, reporting, the return code and the logic-error exit.
// Finders anywhere call errnote(n) with a literal number and return their
// usual failure; only errprint prints. The return code lives in cmw (RETCD).
// Message texts come from recsift.msg, loaded once through the run driver's
// file search; the listing lines go through lstprint.
#pragma once
#include <cstdint>

namespace rsf {

struct tk;

// Notes error n (0 clears). The first number pending wins; the result is n.
// The token to underline is the current token, else the last one consumed
// (only when it has text; none when its length is 0).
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

// Reporting state of the run.
struct MessageState {
  int32_t pending = 0;        // pending error number, 0 = none
  int32_t reported = 0;       // message lines produced so far (CANCEL sets 999)
  char* store = nullptr;      // loaded lines of recsift.msg (tag "msg"), or "" when absent
  int32_t rcStatement = 0;    // statement that set the return code in force, 0 = none
  int32_t warnedSerial = -1;  // tokenize serial of the last '-' warning mark
};
extern MessageState msgState;

// Size of the message store.
constexpr int kMsgStoreSize = 8192;

// The text for error n as the listing shows it (without line end), for
// tests and the summary; "Error Number not in recsift.msg file" when absent.
// Loads the store (with n's class) when it is not loaded yet. *len gets the
// text's length; the text itself is not zero-terminated at that length.
const char* messageText(int n, int32_t* len);

// Forgets the loaded store and the counts (for tests running several jobs).
void resetMessages();

}  // namespace rsf
