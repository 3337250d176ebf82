#include "model/node.h"

#include "core/logicerr.h"
#include "core/storage.h"

namespace rsf {

ProgramList program;

namespace {
bool currentSelid(int32_t* selid) {
  if (program.current == nullptr) return false;
  *selid = program.current->selid;
  return true;
}
// A logic error names the statement being compiled or run; the hook is in
// place before main, so every program that links the statement list has it.
const bool selidHookSet = (setStatementNumberHook(currentSelid), true);
}  // namespace

StatementNode* newStatementNode() {
  StatementNode* cur = program.current;
  // A statement that compiled to nothing leaves its node for the next one.
  if (cur != nullptr && cur->kind == kKindEmpty) return cur;
  auto* n = static_cast<StatementNode*>(kelgcore(int32_t(sizeof(StatementNode)), 0, "CN"));
  n->prev = cur;
  if (cur != nullptr) {
    n->next = cur->next;
    if (cur->next != nullptr) cur->next->prev = n;
    cur->next = n;
  } else {
    program.head = n;
  }
  program.current = n;
  return n;
}

}  // namespace rsf
