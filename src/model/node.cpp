#include "model/node.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/logicerr.h"
#include "core/reset.h"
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

namespace {
// Every node goes back with its comment and CALL parameter list; the
// operands go back with the FieldRef records. Resolution's copy of the
// primary READ shares its original's blocks, so each block goes once.
void resetProgram() {
  std::vector<void*> blocks;
  std::unordered_set<const StatementNode*> seen;
  for (StatementNode* n = program.head; n != nullptr && seen.insert(n).second; n = n->next) {
    blocks.push_back(n);
    if (n->comment != nullptr) blocks.push_back(n->comment);
    if (n->callParms != nullptr) blocks.push_back(n->callParms);
  }
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  for (void* b : blocks) kelgfree(b, "CN");
  program = ProgramList{};
}
const bool programReset = registerReset(Layer::Model, resetProgram);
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
