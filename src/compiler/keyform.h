// The keyed and addressed forms of READ: KEY/KEQ, KGE, the START forms
// (positioning once, then reading on), RBA and REC with their START forms.
// Owns reading those keywords and their operand into the statement node and
// marking the file for keyed or addressed access; the rest of the file
// definition is compileFileDef's, the run-time request the I/O executor's.
#pragma once

namespace rsf {

struct ffc;
struct StatementNode;

// Looks anywhere in the statement for one keyed or addressed form of a READ
// (n an input statement with an opcode below OPEN) of file f and compiles
// it: the node's key/address bits and operand (op2), its conversion code
// (arg), f's access and keep-open bits; a constant key or address on a READ
// that is no START gets STOPAFT 1. Errors: 63 (a plain file without KEYPOS),
// 110 (on a CAT continuation), and those of the operand. Nothing happens
// when no form is there.
void readKeyedForm(StatementNode* n, ffc* f);

}  // namespace rsf
