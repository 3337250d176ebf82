// The verb table: recognises the verb of every plain, THEN and ELSE
// statement by its first letter, sets the node's kind and opcode, and
// compiles the simple verbs itself (GOTO and its special targets, FLAG,
// SPACE, LINE, SLEEP, CALL's routine name, the print operands, CAT). File
// definitions, data operands (compileDataOperands) and conditions are left
// to their parsers; the
// statement tail (TIMES, STOPAFT, operand tails) to compileStatement.
#pragma once
#include <string_view>

#include "model/node.h"

namespace rsf {

struct StatementNode;

// Print types kept in the subcode of PRINT, PLOG and LOG.
constexpr unsigned char kPrintC = 17;
constexpr unsigned char kPrintB = 19;
constexpr unsigned char kPrintD = 11;
constexpr unsigned char kPrintH = 18;
constexpr unsigned char kPrintM = 20;
constexpr unsigned char kPrintN = 16;
constexpr unsigned char kPrintS = 8;
constexpr unsigned char kPrintDX = 12;
constexpr unsigned char kPrintDA = 13;
constexpr unsigned char kPrintDE = 14;
constexpr unsigned char kPrintReport = 9;  // every print while REPORT is in force

// Subcodes of FLAG/SIGNAL, SPACE and LINE.
constexpr unsigned char kFlagEom = 1;
constexpr unsigned char kFlagEod = 2;
constexpr unsigned char kSubSpace = 5;
constexpr unsigned char kSubLine = 6;

// Largest number of CALL parameters.
constexpr int kMaxCallParms = 16;

// Compiles the verb part of a statement of kind 1, 2 or 3 into the current
// node. Returns the node when an opcode was set, else null (the result of
// the file-definition parser for a statement without a verb is noted as the
// pending error).
StatementNode* compileVerb(NodeKind kind);

// CAT: continues the READ of the statement before it with the file defined
// by the rest of this statement (error 86 when that statement is no READ).
void compileCat();

// The conversion code of a CV word (CVA, CVB, CVD, CVE, CVH, CVxy with P read
// as D and Z as G), or 0 when the word is no conversion verb.
int conversionCode(std::string_view word);

// Marks the console as used by a LOG statement (REPLY or CLEAR); the run
// driver and the listing read it.
extern bool consoleUsed;

}  // namespace rsf
