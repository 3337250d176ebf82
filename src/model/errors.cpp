#include "model/errors.h"

#include "core/reset.h"
#include "model/cmw.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

MessageState msgState;

namespace {

// The token errnote would take: the current token (hidden ones skipped,
// without moving the cursor), else the last one consumed.
tk* tokenForError() {
  tk* t = tokState.cur;
  while (t != nullptr && (t->markFlags & tk::endOfList) == 0 && tkHidden(t)) t = t->next;
  if (t != nullptr && (t->markFlags & tk::endOfList) == 0) return t;
  return tokState.lastConsumed;
}

}  // namespace

int errnote(int n) {
  if (n == 0) {
    msgState.pending = 0;
    tokState.errorToken = nullptr;
    return 0;
  }
  if (msgState.pending != 0) return n;
  msgState.pending = n;
  tk* t = tokenForError();
  if (t != nullptr && t->text != nullptr) tokState.errorToken = t->len != 0 ? t : nullptr;
  return n;
}

int pendingError() { return msgState.pending; }

int rcraise(int n) {
  if (n == 0) return 0;
  int32_t rc = rsGetBE(kRsRetcd);
  if (n > rc || (n == rc && msgState.rcStatement == 0)) {
    rsSetBE(kRsRetcd, n);
    if (program.current != nullptr && program.current->selid > 0)
      msgState.rcStatement = program.current->selid;
    return n;
  }
  return rc;
}

// The message store is given back by the reporter's reset, which runs first.
void resetMessages() { msgState = MessageState{}; }

namespace {
const bool messagesReset = registerReset(Layer::Model, resetMessages);
}

}  // namespace rsf
