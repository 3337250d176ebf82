// The operand descriptor `FieldRef` shared by every statement: a field of
// the current record, a literal, a computed value or a system area. Owns the
// record layout, its kind codes and flag bits, allocate-or-clear and a text
// printer for tests and traces. Filling one from tokens is the operand
// parser's job (parseOperand); turning one into an address and a length per
// record is the run-time resolver's (lendisp).
//
// Lifetime: a FieldRef is taken from tracked storage (tag "FLD"), hangs from
// a statement node or a file definition and lives until the process state
// is reset (resetProcessState gives back every FieldRef once).
// Further terms of a sum (next) and a range end (rangeEnd) are owned by the
// head; only terms undone by a tentative parse are released ("fldx").
#pragma once
#include <cstdint>
#include <string>

namespace rsf {

struct FieldRef {
  // Next term of a sum; null on the last term. A term is followed only when
  // the previous term is `chained` on the side (position or length) in use.
  FieldRef* next;
  // Run time: first byte of the field, written by lendisp. For a literal
  // (its "lit" buffer) or a system area resolved at compile time: the bytes
  // themselves.
  unsigned char* address;
  // Run time: resolved length (-1 when unresolved). For a literal: its byte
  // count.
  int32_t length;
  // How the position is formed (kPos... below); 0 = no position given.
  uint8_t posKind;
  // Constant part of the position. kPosConst: zero-based (position n is
  // n-1). kPosImmediate: the value itself. System area: offset plus the
  // written displacement.
  int32_t posValue;
  // Pointer number for the pointer kinds 3, 4, 6, 7 and 22; otherwise 0.
  int32_t posBase;
  // kFr... bits (low byte used).
  uint32_t posFlags;
  // How the length is formed (kLen... below); 0 = no length given.
  uint8_t lenKind;
  // Constant part of the length; lendisp stores the value of a `valueOf`
  // operand here at run time.
  int32_t lenValue;
  // Pointer number for the length kinds 3 and 4.
  int32_t lenBase;
  // kFr... bits of the length side: rangeGiven, chained, notPositive,
  // negative.
  uint32_t lenFlags;
  // kType... below (the TYPE letters, and the conversion types).
  uint8_t dataType;
  // kLenRange only: the FieldRef of the range's end position (owned).
  FieldRef* rangeEnd;
};

// Position kinds (posKind).
enum PosKind : uint8_t {
  kPosNone = 0,
  kPosConst = 1,        // constant position, posValue zero-based
  kPosLrecl = 2,        // the current record length as a position term (L, LRECL)
  kPosPtr0 = 3,         // default pointer "@" (number 0)
  kPosPtr = 4,          // named pointer @name or DIFF; number in posBase
  kPosLreclValue = 5,   // valueOf form of 2: the record length itself
  kPosPtr0Value = 6,    // valueOf form of 3
  kPosPtrValue = 7,     // valueOf form of 4
  kPosInCount = 8,      // input count of the statement's file (conditions)
  kPosFfc = 9,          // area in the statement file's ffc at offset posValue
  kPosCmw = 10,         // offset in the common work area (system names)
  kPosComrg = 11,       // COMRG, COMREG, UPSI: no run-time source
  kPosCn = 12,          // the current statement node
  kPosLine = 13,        // the current listing line number (a value)
  kPosPcb = 14,         // PCB, STATUS, SEG: no run-time source
  kPosKelname = 15,     // run-state bytes that UXLINE also names
  kPosParm = 16,        // the run's parameter string
  kPosRc = 18,          // the run's return code (conditions)
  kPosAbsolute = 19,    // bytes at `address` (literal, resolved system area)
  kPosImmediate = 20,   // immediate number: posValue, used as 4-byte binary
  kPosDsn = 21,         // current file's full name
  kPosDiff = 22,        // "Diff": pointer form, number in posBase
  kPosFname = 23,       // current file's 8-character name
  kPosFsize = 24,       // current file's size, low four bytes
  kPosFhdr = 25,        // current file's header record
  kPosRpl = 26,         // RPL, SQLDA, SQLMA, SQLCA: no run-time source
  kPosSqlda = 27,
  kPosSqlma = 28,
  kPosSqlca = 29,
  kPosVolid = 30,       // volume label of the current file's drive
  kPosRba = 31,         // current record's byte address, low four bytes
};

// Length kinds (lenKind).
enum LenKind : uint8_t {
  kLenNone = 0,
  kLenConst = 1,     // lenValue
  kLenLrecl = 2,     // the current record length
  kLenPtr0 = 3,      // the default pointer's value
  kLenPtr = 4,       // a named pointer's value (lenBase)
  kLenRange = 5,     // from this position to rangeEnd, inclusive
  kLenAny = 6,       // the record length, as P ANY sets it in conditions
  kLenToEnd = 7,     // to the end of the record, at most lenValue (0: all)
  kLenOfOp1 = 8,     // the length of the statement's op1
  kLenOfOp2 = 10,    // the length of the statement's op2
};

// posFlags / lenFlags bits.
constexpr uint32_t kFrRangeGiven = 0x01;  // lenFlags: the length came from a range end
constexpr uint32_t kFrAbsolute = 0x02;    // posFlags: the bytes are at `address`
constexpr uint32_t kFrChained = 0x04;     // add the value of the `next` term
constexpr uint32_t kFrValueOf = 0x08;     // posFlags: the operand is a number, not data
constexpr uint32_t kFrNotPositive = 0x20; // a constant below 1 was written
constexpr uint32_t kFrSystemArea = 0x40;  // posFlags: a named system area takes part
constexpr uint32_t kFrNegative = 0x80;    // this term's base is subtracted

// Data types (dataType). 2-7 are the TYPE letters; 1, 5 and 8 come from
// conversion codes.
enum DataType : uint8_t {
  kTypeNone = 0,
  kTypeAscii = 1,
  kTypeBinary = 2,   // B
  kTypeChar = 3,     // C
  kTypePacked = 4,   // P
  kTypeEbcdic = 5,
  kTypeF = 6,        // F
  kTypeZoned = 7,    // Z
  kTypeHex = 8,
};

// Allocate-or-clear: when *ref is null, takes a new FieldRef (tag "FLD") and
// stores it there; in both cases zero-fills the record and returns it. A
// null ref is logicerr(9301). Terms and range end of a cleared record are
// not released (they stay owned by nobody, as in a run they never exist for
// a reused head); use freeFieldTerms first when they must go.
FieldRef* fieldAlloc(FieldRef** ref);

// Takes a new FieldRef (tag "FLD", zero-filled). Every FieldRef comes from
// here, so the process reset can give each back once.
FieldRef* newFieldRef();

// Gives back one FieldRef taken by newFieldRef (null is accepted) and nulls
// f; tag names it in the trace. Its terms stay: see freeFieldTerms.
void freeFieldRef(FieldRef*& f, const char* tag);

// Releases every further term (next chain, tag "fldx") and the range end of
// f, and nulls those links. f itself stays.
void freeFieldTerms(FieldRef* f);

// One-line text of a FieldRef and its terms, for tests and traces:
//   "pos=K:V[@B][/FF] len=K:V[@B][/FF] [type=T] [lit=HEX | cmw+N]
//    [end=(...)] [+(term) ...]"
// (kind:value, @pointer number, /flags in hex), e.g. "pos=1:9 len=1:5".
// A side whose fields are all zero is left out; an all-zero record prints
// "empty", null prints "null".
std::string formatFieldRef(const FieldRef* f);

}  // namespace rsf
