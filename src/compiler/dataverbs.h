// The data-operand parser: fills the operand slots of the data statements
// (pointer, record-length and return-code assignment, GEN, ADD, SUB, MULT,
// DIV, MOVE, the modify verbs, CMPRS, EXPAND, the translations, the
// conversions, CVDATE, TOUCH) once the verb parser has set the opcode.
// Owns the default lengths of these statements, the built-in translate
// tables, the string-pair tables of TRAN, the GEN seed, and the checks
// that can be made before the run. Single operands are parseOperand's;
// running the statements is the engine's.
#pragma once
#include <string_view>

namespace rsf {

struct StatementNode;

// Compiles the operands of the data statement n, whose opcode (and for a
// conversion the code in arg) is set; verb is the word that named it
// ("UPPER", "P", "CVEA", ...). Returns the pending error number.
int compileDataOperands(StatementNode* n, std::string_view verb);

// The 256-byte built-in translate tables, indexed by the source byte.
const unsigned char* upperTable();
const unsigned char* lowerTable();
const unsigned char* printTable();

}  // namespace rsf
