// Condition evaluation: comparisons with padding and the DIFF pointer,
// numeric comparisons, masks, scans and the missing-field rule.
#include "run_fixture.h"

namespace rsf::test {
namespace {

// These are the operator codes cond() puts into a node. 1 to 6 are the comparisons, 8 to 10 the
// mask tests: all selected bits on, some on and some off, all off.
constexpr unsigned char kEq = 1, kLt = 2, kGt = 3, kNe = 4, kGe = 5, kLe = 6;
constexpr unsigned char kOnes = 8, kMixed = 9, kZeros = 10;

// Two bytes, zeros included.
std::string B(const char* two) { return std::string(two, 2); }

// Gives every test three distinct end nodes, so the outcome of a condition can be read from which
// of them program.current points to afterwards. Tests build a node with cond() and mostly run it
// through eval().
class CondEval : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    makePointerTables();
    rsSetBE(kRsRetcd, 0);  // as the run sets it
    yes_ = stmt(kOpEoj);
    no_ = stmt(kOpEoj);
    alt_ = stmt(kOpEoj);
  }
  // A condition node with the given operands, linked to yes_/no_/alt_.
  StatementNode* cond(unsigned char code, FieldRef* op1, FieldRef* op2) {
    StatementNode* c = node(kKindIf, code);
    c->op1 = op1;
    c->op2 = op2;
    // The step tests overwrite this with their scan step; 1 suits every other condition here.
    c->stopAft = 1;
    c->nextTrue = yes_;
    c->nextFalse = no_;
    c->nextAlt = alt_;
    return c;
  }
  // Runs one node and reports whether it went to yes_. A false result covers both no_ and alt_, so
  // a test that cares which one it was must look at program.current itself. The check inside fails
  // when evaluation left the node current instead of moving on.
  bool eval(StatementNode* c) {
    program.current = c;
    evalCondition();
    EXPECT_TRUE(program.current == yes_ || program.current == no_ || program.current == alt_);
    return program.current == yes_;
  }
  StatementNode* yes_ = nullptr;
  StatementNode* no_ = nullptr;
  StatementNode* alt_ = nullptr;
};

TEST_F(CondEval, CharacterComparisonsWithPadding) {
  struct Case {
    const char* record;
    int32_t pos, len;  // op1; len 0: the literal's length
    unsigned char code;
    const char* lit;
    bool result;
  };
  const Case cases[] = {
      {"xxxxxxxxxABD", 10, 3, kEq, "ABC", false},
      {"xxxxxxxxxABC", 10, 3, kEq, "ABC", true},
      {"AB   ", 1, 5, kEq, "AB", true},   // excess of op1 is all pad
      {"ABC  ", 1, 5, kEq, "AB", false},
      {"ABC  ", 1, 5, kGt, "AB", true},   // op1 longer and not pad: positive
      {"AB", 1, 2, kLt, "AB ", false},    // op2's excess is the pad: equal
      {"AB", 1, 2, kLe, "AB ", true},
      {"AB", 1, 2, kLt, "ABC", true},     // op2 longer: negative
      {"AB", 1, 2, kNe, "ABC", true},
      {"B", 1, 1, kGe, "A", true},
      {"\x80", 1, 1, kGt, "A", true},     // bytes compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " vs " + c.lit + " code " + std::to_string(c.code));
    setRecord(c.record, 80);
    StatementNode* n = cond(c.code, field(c.pos, c.len), literal(c.lit));
    EXPECT_EQ(c.result, eval(n));
    // A comparison that comes out false is a normal outcome and must not raise the return code.
    EXPECT_EQ(0, retcd());
  }
}

TEST_F(CondEval, DiffPointerMarksTheFirstDifference) {
  setRecord("xxxxxxxxxABD", 80);
  EXPECT_FALSE(eval(cond(kEq, field(10, 3), literal("ABC"))));
  // Positions count from 1: the field starts at 10 and its third byte differs, so 10 + 2 = 12,
  // which is offset 11 in record_.
  EXPECT_EQ(12, pointers.values[kPtrDiff]);
  EXPECT_EQ('%', pointers.states[kPtrDiff]);
  // The run area holds four bytes of the address, so both sides are cut to 32 bits before they are
  // compared.
  const uint32_t addr = uint32_t(reinterpret_cast<uintptr_t>(record_.data() + 11));
  EXPECT_EQ(addr, uint32_t(rsGetBE(kRsUxadiff)));

  setRecord("xxxxxxxxxABC", 80);
  EXPECT_TRUE(eval(cond(kEq, field(10, 3), literal("ABC"))));
  // An equal comparison has to clear what the unequal one above left behind, both the state and
  // the address. This half therefore depends on the first having run.
  EXPECT_EQ(' ', pointers.states[kPtrDiff]);
  EXPECT_EQ(0, rsGetBE(kRsUxadiff));
}

TEST_F(CondEval, FieldPastTheRecordIsMissing) {
  setRecord(std::string(80, 'A'));
  // Equal: false, nothing raised, nothing counted.
  StatementNode* eq = cond(kEq, field(75, 10), literal("X"));
  EXPECT_FALSE(eval(eq));
  EXPECT_EQ(0, retcd());
  EXPECT_EQ(0, eq->execCount);
  // Any other operator: return code 6 and the test counted.
  StatementNode* gt = cond(kGt, field(75, 10), literal("X"));
  EXPECT_FALSE(eval(gt));
  EXPECT_EQ(6, retcd());
  EXPECT_EQ(1, gt->execCount);
}

TEST_F(CondEval, SuspendedRunTakesTheRestartSuccessor) {
  setRecord("B", 80);
  runMode = kModeSuspended;
  // 'B' against 'A' would normally go to no_. Reaching alt_ shows that the suspended mode decides,
  // not the operands. eval() is not used because it returns false for either.
  StatementNode* n = cond(kEq, field(1, 1), literal("A"));
  program.current = n;
  evalCondition();
  EXPECT_EQ(alt_, program.current);
}

TEST_F(CondEval, NumericComparisons) {
  struct Case {
    // Raw bytes, most significant first. The cases pass explicit lengths because a zero byte would
    // otherwise end the string early.
    std::string field;
    unsigned char type;
    unsigned char code;
    int32_t value;
    bool result;
  };
  const Case cases[] = {
      {std::string("\x00\x00\x00\x7B", 4), kTypeBinary, kEq, 123, true},
      {std::string("\xFF\xFF\xFF\xFF", 4), kTypeBinary, kLt, 0, true},  // -1
      {std::string("\x01\x00", 2), kTypeBinary, kGt, 255, true},         // 256
      {std::string("\xFF", 1), kTypeBinary, kEq, 255, true},             // one byte: unsigned
      {std::string("\x12\x3D", 2), kTypePacked, kEq, -123, true},
      {std::string("\x12\x3C", 2), kTypePacked, kGt, 122, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    setRecord(c.field, 80);
    FieldRef* f = field(1, int32_t(c.field.size()));
    // The type decides how the same bytes are read: X'123D' as packed is the digits 1, 2, 3 with
    // the negative sign D, hence -123.
    f->dataType = c.type;
    EXPECT_EQ(c.result, eval(cond(c.code, f, immediate(c.value))));
  }
}

TEST_F(CondEval, NumericAgainstCharacterIsError901) {
  setRecord(std::string("\x00\x00\x00\x01", 4), 80);
  FieldRef* f = field(1, 4);
  f->dataType = kTypeBinary;
  // Both sides would be 1 if the characters were converted, yet the result is false and the error
  // is left pending.
  EXPECT_FALSE(eval(cond(kEq, f, literal("0001"))));
  EXPECT_EQ(901, pendingError());
}

TEST_F(CondEval, OneByteMasks) {
  struct Case {
    unsigned char data, mask, code;
    bool result;
  };
  const Case cases[] = {
      {0x3F, 0x0F, kOnes, true},   {0x3F, 0x0F, kMixed, false}, {0x30, 0x0F, kZeros, true},
      {0x30, 0x0F, kOnes, false},  {0x35, 0x0F, kMixed, true},  {0x35, 0x0F, kZeros, false},
      {0x00, 0x00, kZeros, false}, {0xFF, 0x00, kOnes, false},  // a zero mask never matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.data) + "/" + std::to_string(c.mask) + " code " + std::to_string(c.code));
    setRecord(std::string(1, char(c.data)), 80);
    // Built with a count rather than from a C string, so that a zero mask still arrives as one
    // byte.
    EXPECT_EQ(c.result, eval(cond(c.code, field(1, 1), literal(std::string(1, char(c.mask))))));
  }
}

TEST_F(CondEval, LongMasks) {
  struct Case {
    std::string data, mask;
    unsigned char code;
    bool result;
  };
  // Ones needs every mask byte fully on and zeros needs every one fully off; mixed takes what lies
  // between. With mask X'0FF0', data X'0F00' has its first byte on and its second off, so it is
  // mixed although neither byte is mixed by itself.
  const Case cases[] = {
      {B("\x0F\xF0"), B("\x0F\xF0"), kOnes, true},
      {B("\x0F\x00"), B("\x0F\xF0"), kOnes, false},
      {B("\x00\x00"), B("\x0F\xF0"), kZeros, true},
      {B("\x0F\x00"), B("\x0F\xF0"), kMixed, true},  // one byte all on, one none on
      {B("\x01\xF0"), B("\x0F\xF0"), kMixed, true},  // a byte with some of its bits
      {B("\x0F\xF0"), B("\x0F\xF0"), kMixed, false},
      {B("\x0F\x00"), B("\x0F\x00"), kMixed, true},  // a zero mask byte counts as none on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    setRecord(c.data, 80);
    EXPECT_EQ(c.result, eval(cond(c.code, field(1, 2), literal(c.mask))));
  }
}

TEST_F(CondEval, MaskLongerThan256IsCut) {
  setRecord(std::string(300, '\xFF'), 300);
  // All 300 data bytes have the mask bit on, so the test still holds after the cut. Only the
  // counter and return code 6 reveal it.
  EXPECT_TRUE(eval(cond(kOnes, field(1, 300), literal(std::string(300, '\x01')))));
  EXPECT_EQ(1, maskTruncCount);
  EXPECT_EQ(6, retcd());
}

TEST_F(CondEval, ScanAnySetsTheDefaultPointer) {
  std::string rec(80, '.');
  rec.replace(39, 3, "ERR");
  setRecord(rec);
  FieldRef* any = field(1, 0);
  any->lenKind = kLenAny;
  StatementNode* n = cond(kEq, any, literal("ERR"));
  n->cflags = 0x08;
  EXPECT_TRUE(eval(n));
  EXPECT_EQ(40, pointers.values[kPtrDefault]);
  EXPECT_EQ('%', pointers.states[kPtrDefault]);
  const uint32_t addr = uint32_t(reinterpret_cast<uintptr_t>(record_.data() + 39));
  EXPECT_EQ(addr, uint32_t(rsGetBE(kRsUxatptr)));
  EXPECT_EQ(addr, runNative.pointerCopy);

  setRecord(std::string(80, '.'));
  // The same node runs again over a record without a match, which must wipe the pointer the first
  // scan set.
  EXPECT_FALSE(eval(n));
  EXPECT_EQ(' ', pointers.states[kPtrDefault]);
  EXPECT_EQ(0, rsGetBE(kRsUxatptr));
}

TEST_F(CondEval, ScanStepAndReverse) {
  struct Case {
    int at;  // 1-based position of the only 'A', 0 for none
    int32_t step;
    bool reverse;
    int32_t found;  // pointer value after the scan, 0 for none
  };
  // With step 10 the scan looks at 1, 11, 21 and so on up to 91, so an 'A' at 21 is found and one
  // at 5 is passed over.
  const Case cases[] = {
      {21, 10, false, 21}, {5, 10, false, 0}, {91, 10, false, 91},
      {100, 1, false, 100}, {100, 1, true, 100}, {1, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " step " + std::to_string(c.step));
    std::string rec(100, '.');
    if (c.at > 0) rec[size_t(c.at - 1)] = 'A';
    setRecord(rec, 100);
    StatementNode* n = cond(kEq, field(1, 100), literal("A"));
    // 0x10 goes with a step above 1 and 0x20 with a reverse scan. 0x01 is added where the range
    // has an explicit length, unlike the kLenAny scans.
    n->cflags = 0x01 | 0x08 | (c.step > 1 ? 0x10 : 0) | (c.reverse ? 0x20 : 0);
    n->stopAft = c.step;
    EXPECT_EQ(c.found != 0, eval(n));
    // The pointer survives from case to case, so the miss at 5 reads 0 only if the failed scan
    // cleared the 21 found before it.
    EXPECT_EQ(c.found, pointers.values[kPtrDefault]);
  }
}

TEST_F(CondEval, ReverseScanFindsTheLastMatch) {
  setRecord("ABxxAB", 80);
  FieldRef* any = field(1, 0);
  any->lenKind = kLenAny;
  setRecordLength(6);
  StatementNode* n = cond(kEq, any, literal("AB"));
  n->cflags = 0x08 | 0x20;
  EXPECT_TRUE(eval(n));
  // "AB" stands at 1 and at 5; a forward scan would stop at 1.
  EXPECT_EQ(5, pointers.values[kPtrDefault]);
}

TEST_F(CondEval, ScanNeverReadsPastTheArea) {
  // The range reaches the end of the area; a match would need bytes beyond.
  setRecord(std::string(9, '.') + "A", 10);
  StatementNode* n = cond(kEq, field(1, 10), literal("AB"));
  n->cflags = 0x01 | 0x08;
  EXPECT_FALSE(eval(n));
}

TEST_F(CondEval, FileAndPointerTests) {
  ffc* f = file("IN", kOpenInput);
  StatementNode* eof = cond(kCondEof, nullptr, nullptr);
  eof->file = f;
  EXPECT_FALSE(eval(eof));
  f->status |= kStEndOfData;
  EXPECT_TRUE(eval(eof));

  StatementNode* dir = cond(kCondDir, nullptr, nullptr);
  StatementNode* data = cond(kCondData, nullptr, nullptr);
  dir->file = data->file = f;
  EXPECT_FALSE(eval(dir));
  // The end-of-data bit set above is still on here and does not affect the data test.
  EXPECT_TRUE(eval(data));

  int32_t k = pointerNumber("P", 1);
  // The tables made in SetUp predate the name P, so they are made again before index k is used.
  makePointerTables();
  FieldRef* ptr = field(1, 4);
  ptr->posKind = kPosPtrValue;
  ptr->posBase = k;
  EXPECT_TRUE(eval(cond(kCondPtr1, ptr, nullptr)));   // = NULL while unset
  EXPECT_FALSE(eval(cond(kCondPtr2, ptr, nullptr)));
  // Only the state changes, not the value: the NULL test goes by the state alone.
  pointers.states[k] = '!';
  EXPECT_FALSE(eval(cond(kCondPtr1, ptr, nullptr)));
  EXPECT_TRUE(eval(cond(kCondPtr2, ptr, nullptr)));
}

}  // namespace
}  // namespace rsf::test
