// The action executor: every statement with opcode 25 or above. Carries out
// the control-flow statements (GOTO, GG, GOSUB, RETURN, SUSP, START, EOJ,
// CANCEL), the printing statements (PRINT, PLOG, LOG, SPACE, LINE), SLEEP,
// SYSTEM, CALL, FLAG and the DUMMY file. Owns the return stack. Leaves
// printing to the listing, field resolution to lendisp, and the data
// operations, conversions and arithmetic to their own modules.
#pragma once
#include "engine/runloop.h"

namespace rsf {

struct StatementNode;

// Return stack of GOSUB: entries are never freed; a pop moves the top back
// and the next GOSUB reuses the entry after it. returnTop is null when empty.
struct ReturnEntry {
  ReturnEntry* prev;
  ReturnEntry* next;
  StatementNode* stmt;  // the GOSUB that pushed the entry
};
extern ReturnEntry* returnTop;

// Executes the current statement (program.current, opcode 25 or above).
ExecResult actionExecute();

}  // namespace rsf
