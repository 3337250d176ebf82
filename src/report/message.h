// Reporting numbered errors: the marker line, the message line and its copy
// on the diagnostic stream, and the message texts. Noting an error and the
// return code are the model's (errnote, rcraise); only errprint prints.
// Message texts come from recsift.msg, loaded once through the program's
// file search; the listing lines go through lstprint.
#pragma once
#include <cstdint>

#include "model/errors.h"

namespace rsf {

// Reports the pending error (marker line, message line, diagnostic copy) and
// clears it. Returns the number of messages reported so far in the run.
int errprint();

// Size of the message store.
constexpr int kMsgStoreSize = 8192;

// The text for error n as the listing shows it (without line end), for
// tests and the summary; "Error Number not in recsift.msg file" when absent.
// Loads the store (with n's class) when it is not loaded yet. *len gets the
// text's length; the text itself is not zero-terminated at that length.
const char* messageText(int n, int32_t* len);

}  // namespace rsf
