// Conditions of IF, AND, OR, THEN IF and ELSE IF: parses one condition into
// the current statement node (first operand, operator, second operand, scan
// options, or a file or status test), and a first operand followed by more
// operator-operand pairs into a chain of AND nodes sharing op1. Owns the
// condition codes, the operator table and the cflags bits. The keyword that
// opened the condition is the statement compiler's; linking the nodes into
// the IF/THEN/ELSE graph is resolution's; evaluating them is the condition
// evaluator's. File names and file attributes go through the file-name and
// file-definition parsers.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/node.h"

namespace rsf {

// Condition codes (node opcode of kinds 4-8).
constexpr unsigned char kCondEq = 1;      // also when no operator is written
constexpr unsigned char kCondLt = 2;
constexpr unsigned char kCondGt = 3;
constexpr unsigned char kCondNe = 4;
constexpr unsigned char kCondGe = 5;
constexpr unsigned char kCondLe = 6;
constexpr unsigned char kCondOnes = 8;    // all mask bits on
constexpr unsigned char kCondMixed = 9;   // mask bits mixed
constexpr unsigned char kCondZeros = 10;  // all mask bits off
// 12 DIR, 13 DATA, 14 EOF, 15 pointer null, 16 pointer set: node.h.

// cflags bits set here (0x40 and 0x80 are resolution's and READ's: node.h).
constexpr unsigned char kCfRange = 0x01;    // op1 is a position range P p1 p2
constexpr unsigned char kCfField = 0x02;    // op1 is a field (position with length, or value)
constexpr unsigned char kCfFill = 0x04;     // FILL or PAD given
constexpr unsigned char kCfScan = 0x08;     // search op1 for op2
constexpr unsigned char kCfStep = 0x10;     // STEP given
constexpr unsigned char kCfReverse = 0x20;  // REVERSE given

// The code of an operator spelling ("GT", ">", "NLT", "\xAA<", ...), 0 when
// the text is no operator. Spellings longer than 6 characters never match.
unsigned char operatorCode(std::string_view text);

// Parses the condition of a statement of kind 4-8 (IF, AND, OR, THENIF,
// ELSEIF) into the current node and its AND continuations. Errors are noted
// (the first of the statement wins). Sets compilerState.containsOr and
// countEqual as the chain requires.
void parseCondition(NodeKind kind);

// Parses operator, second operand and scan options into the current node,
// whose op1 is set. Returns the pending error number, 0 when none.
int parseComparison();

// Statement kind order check of the current node against
// compilerState.prevKind, which then becomes the node's kind: a plain
// statement or IF may not follow a condition, THEN/THENIF not a plain
// statement or the start, ELSE/ELSEIF only THEN or ELSE, AND/OR only a
// condition. Error 17 otherwise. Returns the pending error number.
int kindOrderCheck();

}  // namespace rsf
