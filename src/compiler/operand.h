// The operand parser: fills one FieldRef from the tokens at the cursor
// according to the option set its caller passes (what the operand may be:
// a position with a length, a range, an AT/FROM/INTO form, a literal, a
// value, ...). Owns the option bits, the literal builders (character,
// EBCDIC, packed, zoned), the TYPE keyword, undo for tentative parses, the
// numeric operand test and the run-wide last data type. Expressions inside
// an operand are parseExpression's; the cursor and keyword matching are the
// cursor's; the run-time meaning of the result is lendisp's.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/fieldref.h"

namespace rsf {

struct tk;

// Parse options: what the operand may be. Each statement parser passes its
// own set for each operand.
constexpr uint32_t opTentative = 1u << 0;     // on failure undo, clear the error, return it
constexpr uint32_t opLength = 1u << 1;        // a length keyword may follow the position
constexpr uint32_t opLengthFirst = 1u << 2;   // a leading P/POS turns this off and opLength on
constexpr uint32_t opValue = 1u << 3;         // a number or pointer is a value operand
constexpr uint32_t opRange = 1u << 4;         // a second position may end a range
constexpr uint32_t opPositionOnly = 1u << 5;  // stop after the position (and range end)
constexpr uint32_t opFrom = 1u << 6;          // FR/FROM introduces the position after a length
constexpr uint32_t opAt = 1u << 7;            // AT introduces the position after a length
constexpr uint32_t opLiteral = 1u << 8;       // literal allowed, a bare word too
constexpr uint32_t opQuoted = 1u << 9;        // quoted literal allowed, a bare word not
constexpr uint32_t opValue2 = 1u << 10;       // value operand, also with the keyword forms
constexpr uint32_t opNoRecsize = 1u << 11;    // RECSIZE and LRECL are no length keywords
constexpr uint32_t opNoL = 1u << 12;          // L is no length keyword
constexpr uint32_t opLenHere = 1u << 13;      // length keywords only at the current token
constexpr uint32_t opInto = 1u << 14;         // INTO introduces the position after a length
constexpr uint32_t opType = 1u << 15;         // TYPE/TY may give the data type; alone: TYPE only
constexpr uint32_t opKeysAnywhere = 1u << 16; // AT/FR/FROM/INTO (and TYPE after) anywhere
constexpr uint32_t opLengthOnly = 1u << 17;   // a length expression only; must stand alone
constexpr uint32_t opRangeEnd = 1u << 18;     // with opRange|opPositionOnly only: just a range end
constexpr uint32_t opConstant = 1u << 19;     // position (and range end) must be plain constants
constexpr uint32_t opAllowZero = 1u << 20;    // a constant position below 1 stays as written

// The option set of the parse in progress (0 outside a parse). The
// expression parser reads opValue2 from it.
extern uint32_t operandOptions;

// The data type of the last literal built or TYPE looked up: the letter's
// code when TYPE was found, kTypePacked when opType was set but no TYPE was
// found or looked for, 0 when opType was not set. Statement parsers read it
// right after a parse.
extern uint8_t lastDataType;

// Parses one operand at the cursor into *ref (allocated when null; an
// existing record is added to, so callers pass a fresh or cleared one)
// under options. Returns 0, or the parse error number; the
// error is noted with errnote unless opTentative applies, in which case the
// tokens and *ref are restored (head zero-filled, terms released), the
// error is cleared and only returned. An error pending before the call is
// returned unchanged and nothing is parsed. Consumes what it accepts.
int parseOperand(FieldRef** ref, uint32_t options);

// Where a parse began: enough to give back every token taken since. A mark
// needs no release; it stays valid until 16 later marks have been taken
// (undoing an older one is logicerr 7203) and only within its statement.
struct OperandMark {
  tk* cursor;          // tokState.cur at the start
  tk* lastConsumed;    // tokState.lastConsumed at the start
  int32_t tokensLeft;  // tokState.tokensLeft at the start
  int32_t serial;      // which snapshot of the consumed marks belongs to it
};
OperandMark markOperand();
// Restores the cursor, the counts and the consumed mark of every token of
// the statement as they were at mark; zero-fills head (when not null) and
// releases its further terms. The mark stays usable.
void undoOperand(const OperandMark& mark, FieldRef* head);

// Numeric operand test of a comparison: 1 when f is numeric (P, Z, or B with
// a constant length of at most 4), 0 when it is character (type 0 or C).
// Type B with another length notes error 133, any other type error 135; the
// result is then 0.
int numericOperand(const FieldRef* f);

// Builds a character literal of the bytes into f (posKind 19, absolute,
// lenKind 1, a zero-terminated "lit" buffer of len + 1 bytes, dataType C)
// and sets lastDataType. f must have no further terms (logicerr 7202).
void buildCharLiteral(FieldRef* f, const char* bytes, int32_t len);

// Builds a decimal literal from a number text ("-12", "+007", "123"):
// packed (dataType P, sign nibble C or D) or zoned (dataType Z, the digits
// as written, the sign only in `negative`). Leading zeros are dropped while
// more than one digit remains. Sets lastDataType.
void buildDecimalLiteral(FieldRef* f, std::string_view number, bool packed);

// TYPE/TY: looks for the keyword at the cursor (anywhere: in the whole
// statement, the cursor returning where it was) and reads its one-letter
// value into f->dataType (B 2, C 3, F 6, P 4, Z 7); another letter or a
// longer value is error 79. Sets lastDataType. Returns the pending error
// number (0 when none).
int readType(FieldRef* f, bool anywhere);

}  // namespace rsf
