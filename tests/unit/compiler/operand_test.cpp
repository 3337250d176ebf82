// The operand parser: positions with lengths, AT/FROM/INTO forms, ranges,
// literals, values and immediates, TYPE, and the undo of tentative parses.
#include <gtest/gtest.h>

#include <string>

#include "compiler/expr.h"
#include "operand_helpers.h"

using namespace rsf;
using optest::parse;

namespace {

class Operand : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
};

// want is the whole text parse() returns, leftover tokens included, so a row also pins which
// tokens were consumed.
struct Case {
  const char* text;
  uint32_t options;
  const char* want;
};

// SetUp runs once per test, not per row, so the compiler is reset again here; otherwise state left
// by one row could reach the next.
void runCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->text);
    stmttest::freshCompiler();
    EXPECT_EQ(c->want, parse(c->text, c->options));
  }
}

// Positions are written from 1 and printed from 0: 10 becomes 9, and a 0 that opAllowZero lets
// through becomes -1. Lengths are not shifted. Repeating a text under other options shows what an
// option changes: RECSIZE 5 gives the length until opNoRecsize leaves it unconsumed and the parse
// ends in E69.
TEST_F(Operand, PositionsLengthsAndAtForms) {
  const Case cases[] = {
      {"POS 10 LEN 5", opLengthFirst, "pos=1:9 len=1:5"},
      {"5 AT 10", opAt, "pos=1:9 len=1:5"},
      // A length keyword cannot open the operand: LEN is then a literal.
      {"LEN 5 AT 10", opAt | opLiteral, "pos=19:0/02 len=1:3 type=3 lit=4c454e | 5 AT 10"},
      {"P 1 L 5", opLengthFirst, "pos=1:0 len=1:5"},
      {"P 1 RECSIZE 5", opLengthFirst, "pos=1:0 len=1:5"},
      {"P 1 RECSIZE 5", opLengthFirst | opNoRecsize, "E69 | RECSIZE 5"},
      // Length keywords are found anywhere unless they must follow here.
      {"POS 3 TYPE P LEN 4", opLengthFirst, "pos=1:2 len=1:4 | TYPE P"},
      {"POS 3 TYPE P LEN 4", opLengthFirst | opLenHere, "E69 | TYPE P LEN 4"},
      {"POS 5", opLengthFirst, "E69"},
      {"0 LEN 5", opLength, "E9 | LEN 5"},
      {"POS 0 LEN 5", opLengthFirst | opAllowZero, "pos=1:-1/20 len=1:5"},
      {"10 FROM 20", opAt | opFrom, "pos=1:19 len=1:10"},
      {"10 FROM 20", opAt, "E7 | FROM 20"},
      {"10 INTO 20", opAt | opInto, "pos=1:19 len=1:10"},
      {"10 X FROM 20", opAt | opFrom | opKeysAnywhere | opPositionOnly, "pos=1:19 len=1:10 | X"},
      {"L AT 5", opAt, "pos=1:4 len=2:0"},
      {"4 AT 0", opAt, "E9"},
      {"4 AT 7 TYPE B", opAt | opType, "pos=1:6 len=1:4 type=2"},
      {"4 AT 7 TYPE PACKED", opAt | opType, "E79 | PACKED"},
      {"4 AT 7 TYPE Q", opAt | opType, "E79 | Q"},
      {"@E-@S+1", opLengthOnly, "len=4:0@2/04 +(len=4:1@3/80)"},
  };
  runCases(std::begin(cases), std::end(cases));
}

// A range names its first and last byte and is kept as a length: 5 to 12 gives 12 - 5 + 1 = 8, and
// L-9 to L gives 0 - (-9) + 1 = 10. An end below its start is E74. For @ to @P1 no constant length
// comes out, so the end is kept as a second field.
TEST_F(Operand, Ranges) {
  const Case cases[] = {
      {"POS 5 12", opLengthFirst | opRange, "pos=1:4 len=1:8/01"},
      {"POS 12 5", opLengthFirst | opRange, "E74"},
      {"POS @ @P1", opLengthFirst | opRange, "pos=3:0 len=5:0/01 end=(pos=4:0@2)"},
      // Record-length terms on both ends: the length is known now.
      {"POS L-9 L", opLengthFirst | opRange, "pos=2:-9 len=1:10/01"},
      // A following P, POS or PTR starts something else.
      {"POS 5 POS 9", opLengthFirst | opRange | opPositionOnly, "pos=1:4 | POS 9"},
      {"POS 5 PTR @X", opLengthFirst | opRange | opPositionOnly, "pos=1:4 | PTR @X"},
      {"POS 5 'AB'", opLengthFirst | opRange | opPositionOnly, "pos=1:4 | AB"},
      {"POS 5 @X", opLengthFirst | opRange | opConstant, "E7"},
  };
  runCases(std::begin(cases), std::end(cases));
}

// lit= shows the literal's bytes in hex. Numbers lose their leading zeros before the length is
// counted: -00012345678901 keeps 11 digits, and its minus shows in the flags, 82 instead of 02,
// not in the digits.
TEST_F(Operand, Literals) {
  const Case cases[] = {
      {"ABC", opLiteral, "pos=19:0/02 len=1:3 type=3 lit=414243"},
      {"ABC", opQuoted, "E42 | ABC"},
      {"'abc'", opPositionOnly, "E7 | abc"},
      {"'abc' EBCDIC", opQuoted, "pos=19:0/02 len=1:3 type=3 lit=818283"},
      {"'abc' EBC", opQuoted, "pos=19:0/02 len=1:3 type=3 lit=818283"},
      {"'abc' ASCII", opQuoted, "pos=19:0/02 len=1:3 type=3 lit=616263"},
      {"X'0D0A'", opQuoted, "pos=19:0/02 len=1:2 type=3 lit=0d0a"},
      {"'' ", opQuoted, "pos=19:0/02 len=1:0 type=3 lit="},
      {"'AB' TYPE C", opQuoted | opType, "pos=19:0/02 len=1:2 type=3 lit=4142"},
      // A number too large for 32 bits where a value may stand: a zoned
      // literal of its digits; elsewhere it is no operand.
      {"99999999999", opValue2, "pos=19:0/02 len=1:11 type=7 lit=3939393939393939393939"},
      {"-00012345678901", opValue2, "pos=19:0/82 len=1:11 type=7 lit=3132333435363738393031"},
      {"99999999999", opValue, "E7 | 99999999999"},
      {"P 12345678901", opLengthFirst | opValue2, "pos=19:0/02 len=1:11 type=7 lit=3132333435363738393031"},
  };
  runCases(std::begin(cases), std::end(cases));
}

// A value keeps the number as written, so 0 is valid, whereas 0 read as a position is E9, or -1
// with opAllowZero.
TEST_F(Operand, ValuesAndImmediates) {
  const Case cases[] = {
      {"5", opValue, "pos=20:5/08 len=1:4 type=2"},
      {"0", opValue, "pos=20:0/08 len=1:4 type=2"},
      {"-3", opValue, "pos=20:-3/08 len=1:4 type=2"},
      {"0", opPositionOnly, "E9"},
      {"0", opLiteral | opAt, "pos=19:0/02 len=1:1 type=3 lit=30"},
      {"0", opPositionOnly | opAllowZero, "pos=1:-1/20"},
      {"@X", opValue, "pos=7:0@2/08 len=1:4 type=2"},
      {"@", opValue, "pos=6:0/08 len=1:4 type=2"},
      {"L-4", opValue, "pos=5:-4/08 len=1:4 type=2"},
      {"@X+L", opValue, "pos=7:0@2/0c len=1:4 type=2 +(pos=5:0/08)"},
      {"HEAD", opValue, "E137"},
      {"@X", opPositionOnly | opConstant, "E7"},
  };
  runCases(std::begin(cases), std::end(cases));
}

// Arithmetic takes decimal numbers unless the statement says TYPE B; a
// record-address read takes them packed too.
TEST_F(Operand, NumbersOfDecimalStatements) {
  // The result depends on the current node as well as the text, so a row also carries the opcode
  // and flags to put there.
  struct OpCase {
    const char* text;
    unsigned char opcode;
    unsigned char rflags;
    const char* want;
  };
  // Packed digits take a half-byte each, plus one for the sign, with a 0 in front where needed to
  // fill whole bytes: -12 gives 012d, and eleven nines with their sign fill six bytes. TYPE B
  // switches to a binary immediate yet stays unconsumed, as opType is not among the options.
  const OpCase cases[] = {
      {"5", kOpAdd, 0, "pos=19:0/02 len=1:1 type=4 lit=5c"},
      {"-12", kOpSub, 0, "pos=19:0/82 len=1:2 type=4 lit=012d"},
      {"123", kOpMult, 0, "pos=19:0/02 len=1:2 type=4 lit=123c"},
      {"5 TYPE B", kOpAdd, 0, "pos=20:5/08 len=1:4 type=2 | TYPE B"},
      {"7", kOpRead, kRfRba, "pos=19:0/02 len=1:1 type=4 lit=7c"},
      {"99999999999", kOpAdd, 0, "pos=19:0/02 len=1:6 type=4 lit=99999999999c"},
      {"0", kOpDiv, 0, "pos=19:0/02 len=1:1 type=4 lit=0c"},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    // place() creates the node, and rflags must be set on it before the parser runs, so parse(),
    // which does both in one call, cannot be used.
    optest::place(c.text, c.opcode);
    program.current->rflags = c.rflags;
    FieldRef* f = nullptr;
    ASSERT_EQ(0, parseOperand(&f, opRange | opAt | opValue2));
    EXPECT_EQ(c.want, formatFieldRef(f) + (optest::rest().empty() ? "" : " | " + optest::rest()));
  }
}

// Contradictory options are refused with E2 before a token is consumed, as the leftover 5 shows;
// an empty statement under a valid option is E5.
TEST_F(Operand, OptionConflictsAndMissingOperands) {
  const Case cases[] = {
      {"5", opLength | opLengthFirst, "E2 | 5"},
      {"5", opValue | opRange, "E2 | 5"},
      {"5", opLengthOnly | opAt, "E2 | 5"},
      {"", opLength, "E5"},
  };
  runCases(std::begin(cases), std::end(cases));

  // A literal into a record that already has a position.
  optest::place("ABC");
  // The field gets a position beforehand, so the parser receives one already in use and answers 2,
  // the same code as for conflicting options.
  FieldRef* f = nullptr;
  fieldAlloc(&f)->posKind = kPosConst;
  EXPECT_EQ(2, parseOperand(&f, opLiteral));
}

// A failed tentative parse gives back every token, keywords found further
// on included, and leaves no error pending; a plain failure keeps its error.
TEST_F(Operand, TentativeParseIsUndone) {
  optest::place("POS 5 LEN X TYPE C");
  // Count and cursor are compared separately, since rest() shows which tokens are back but not
  // where the parser stands.
  int32_t left = tokState.tokensLeft;
  tk* cursor = current();
  FieldRef* f = nullptr;
  EXPECT_EQ(7, parseOperand(&f, opTentative | opLengthFirst | opType));
  EXPECT_EQ(0, pendingError());
  EXPECT_EQ(left, tokState.tokensLeft);
  EXPECT_EQ(cursor, current());
  EXPECT_EQ("POS 5 LEN X TYPE C", optest::rest());
  EXPECT_EQ("empty", formatFieldRef(f));

  // Without opTentative the same code 7 is returned but also stays pending.
  optest::place("POS 5 LEN X");
  f = nullptr;
  EXPECT_EQ(7, parseOperand(&f, opLengthFirst));
  EXPECT_EQ(7, pendingError());
  // An error already pending is returned without parsing.
  EXPECT_EQ(7, parseOperand(&f, opLengthFirst));
  errnote(0);
}

// TYPE alone looks for the keyword anywhere and leaves the cursor alone.
TEST_F(Operand, TypeOnlyAndLastDataType) {
  // X stands before TYPE, so the keyword is found past the cursor. The position set beforehand
  // must survive, as only the data type is to be written.
  optest::place("X TYPE Z");
  FieldRef* f = nullptr;
  fieldAlloc(&f)->posKind = kPosConst;
  ASSERT_EQ(0, parseOperand(&f, opType));
  EXPECT_EQ(kTypeZoned, f->dataType);
  EXPECT_EQ(kPosConst, f->posKind);
  EXPECT_EQ(kTypeZoned, lastDataType);
  EXPECT_EQ("X", optest::rest());
  EXPECT_EQ("X", std::string(current()->text));

  optest::place("5 AT 1");
  f = nullptr;
  ASSERT_EQ(0, parseOperand(&f, opAt | opType));
  EXPECT_EQ(kTypePacked, lastDataType);  // TYPE allowed but not written
  optest::place("'A'");
  f = nullptr;
  ASSERT_EQ(0, parseOperand(&f, opQuoted));
  EXPECT_EQ(kTypeChar, lastDataType);
}

// There are three outcomes: 1 for a usable numeric type, 0 with no error for character or no type,
// and 0 with an error pending. Binary passes with a constant length of 4, while 5 or a record
// length gives 133.
TEST_F(Operand, NumericTest) {
  struct NumCase {
    uint8_t type;
    uint8_t lenKind;
    int32_t len;
    int want;
    int error;
  };
  const NumCase cases[] = {
      {kTypeNone, kLenConst, 4, 0, 0}, {kTypeChar, kLenConst, 4, 0, 0}, {kTypePacked, kLenNone, 0, 1, 0},
      {kTypeZoned, kLenConst, 9, 1, 0}, {kTypeBinary, kLenConst, 4, 1, 0}, {kTypeBinary, kLenConst, 5, 0, 133},
      {kTypeBinary, kLenLrecl, 0, 0, 133}, {kTypeF, kLenConst, 4, 0, 135}, {kTypeHex, kLenConst, 4, 0, 135},
  };
  for (const NumCase& c : cases) {
    SCOPED_TRACE(int(c.type) * 100 + c.len);
    FieldRef f{};
    f.dataType = c.type;
    f.lenKind = c.lenKind;
    f.lenValue = c.len;
    // Clears the error of the row before, which would otherwise be read as this row's.
    errnote(0);
    EXPECT_EQ(c.want, numericOperand(&f));
    EXPECT_EQ(c.error, pendingError());
  }
  errnote(0);
}

// Zero keeps one digit, so +000 becomes 0c. Four digits and a sign make five half-bytes, so 1234
// is padded to 01234c. Zoned output has one byte per digit, so -0042 becomes 3432, with the minus
// only in the flags.
TEST_F(Operand, DecimalLiteralPacking) {
  struct DecCase {
    const char* number;
    bool packed;
    const char* want;
  };
  const DecCase cases[] = {
      {"123", true, "pos=19:0/02 len=1:2 type=4 lit=123c"},
      {"-12", true, "pos=19:0/82 len=1:2 type=4 lit=012d"},
      {"0", true, "pos=19:0/02 len=1:1 type=4 lit=0c"},
      {"+000", true, "pos=19:0/02 len=1:1 type=4 lit=0c"},
      {"1234", true, "pos=19:0/02 len=1:3 type=4 lit=01234c"},
      {"-0042", false, "pos=19:0/82 len=1:2 type=7 lit=3432"},
  };
  for (const DecCase& c : cases) {
    SCOPED_TRACE(c.number);
    FieldRef* f = nullptr;
    buildDecimalLiteral(fieldAlloc(&f), c.number, c.packed);
    EXPECT_EQ(c.want, formatFieldRef(f));
  }
}

}  // namespace
