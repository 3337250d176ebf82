// Run-time field resolution: positions and lengths of every kind against the
// current record area, the cut at the end of the area and who counts it as
// a failure, pointer states and the refresh of the default pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compiler/symbols.h"
#include "run_fixture.h"

namespace rsf::test {
namespace {

class Lendisp : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ptrX = pointerNumber("X", 1);
    makePointerTables();
    setRecord(std::string(80, 'r'));
  }
  static uint32_t low32(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
  int32_t ptrX = 0;
};

TEST_F(Lendisp, FieldCutAtTheEndOfTheArea) {
  // P 70 LEN 20 on an 80-byte record: 11 bytes are there.
  struct Case {
    NodeKind kind;
    unsigned char opcode;
    bool returned;
    int fails;
    int rc;
  };
  const Case cases[] = {
      {kKindPlain, kOpPrint, true, 0, 0},  // printing takes what is there
      {kKindPlain, kOpMove, true, 1, 8},   // a data statement counts it
      {kKindIf, 0, false, 0, 0},           // a condition treats it as missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.opcode));
    rsSetBE(kRsRetcd, 0);
    StatementNode* n = node(c.kind, c.opcode);
    program.current = n;
    FieldRef* f = field(70, 20);
    unsigned char* a = lendisp(f);
    EXPECT_EQ(c.returned, a != nullptr);
    EXPECT_EQ(11, resolved.length);
    EXPECT_EQ(20, resolved.requested);
    EXPECT_EQ(70, resolved.position);
    if (c.returned) {
      EXPECT_EQ(record_.data() + 69, a);
    }
    EXPECT_EQ(c.fails, n->failCount);
    EXPECT_EQ(c.rc, retcd());
  }
}

TEST_F(Lendisp, FailuresCountOnce) {
  rsSetBE(kRsRetcd, 0);
  StatementNode* s = stmt(kOpPrint);
  program.current = s;
  EXPECT_EQ(nullptr, lendisp(field(81, 1)));  // starts behind the area
  EXPECT_EQ(-1, resolved.length);
  EXPECT_EQ(0, resolved.position);
  EXPECT_EQ(1, s->failCount);
  EXPECT_EQ(8, retcd());
  // A range whose end lies before its start, and an unset pointer.
  FieldRef* r = field(10, 0);
  r->lenKind = kLenRange;
  r->rangeEnd = field(5, 0);
  EXPECT_EQ(nullptr, lendisp(r));
  FieldRef* p = field(1, 4);
  p->posKind = kPosPtr;
  p->posBase = ptrX;
  p->posValue = 0;
  EXPECT_EQ(nullptr, lendisp(p));
  EXPECT_EQ(3, s->failCount);
  EXPECT_EQ(0, resolveOrFail(p));
}

TEST_F(Lendisp, PositionAndLengthKinds) {
  program.current = stmt(kOpPrint);
  setRecord("ABCDEFGHIJ", 40);
  pointers.values[ptrX] = 4;  // @X is the 4th byte
  pointers.states[ptrX] = '!';
  struct Case {
    const char* what;
    FieldRef* f;
    int32_t pos;  // resolved position
    int32_t len;
  };
  auto ptr = [&](int32_t disp, int32_t len) {
    FieldRef* f = field(1, len);
    f->posKind = kPosPtr;
    f->posBase = ptrX;
    f->posValue = disp;
    return f;
  };
  FieldRef* lastByte = field(1, 1);
  lastByte->posKind = kPosLrecl;
  lastByte->posValue = 0;  // P L: the last byte of the record
  FieldRef* rest = field(3, 0);
  rest->lenKind = kLenToEnd;
  FieldRef* restMax = field(3, 0);
  restMax->lenKind = kLenToEnd;
  restMax->lenValue = 5;
  FieldRef* toPtr = field(2, 0);
  toPtr->lenKind = kLenRange;
  toPtr->rangeEnd = ptr(0, 0);
  FieldRef* recLen = field(1, 0);
  recLen->lenKind = kLenLrecl;
  FieldRef* ptrLen = field(2, 0);
  ptrLen->lenKind = kLenPtr;
  ptrLen->lenBase = ptrX;
  ptrLen->lenValue = 1;  // @X + 1
  const Case cases[] = {
      {"P 3 LEN 2", field(3, 2), 3, 2},
      {"@X", ptr(0, 2), 4, 2},
      {"@X+3", ptr(3, 2), 7, 2},
      {"P L", lastByte, 10, 1},
      {"to the end of the area", rest, 3, 38},
      {"to the end, at most 5", restMax, 3, 5},
      {"range to @X", toPtr, 2, 3},
      {"the record length", recLen, 1, 10},
      {"a pointer as length", ptrLen, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(nullptr, lendisp(c.f));
    EXPECT_EQ(c.pos, resolved.position);
    EXPECT_EQ(c.len, resolved.length);
    EXPECT_EQ(record_.data() + c.pos - 1, resolved.address);
    EXPECT_EQ(c.len, c.f->length);
  }
  EXPECT_EQ(0, program.current->failCount);
}

TEST_F(Lendisp, ValuesLiteralsAndSystemAreas) {
  program.current = stmt(kOpPrint);
  setRecord("ABCDEFGHIJ", 40);
  FieldRef* v = immediate(12345);
  ASSERT_NE(nullptr, lendisp(v));
  EXPECT_EQ(12345, v->lenValue);
  EXPECT_EQ(1, resolved.position);

  FieldRef* len = field(1, 4);
  len->posKind = kPosLreclValue;
  len->posFlags = kFrValueOf;
  len->posValue = 2;  // L+2 as a number
  ASSERT_NE(nullptr, lendisp(len));
  EXPECT_EQ(12, len->lenValue);

  FieldRef* lit = literal("XYZ");
  EXPECT_EQ(lit->address, lendisp(lit));
  EXPECT_EQ(3, resolved.length);
  EXPECT_EQ(-1, resolved.position);

  // DSN and FN without a current file.
  FieldRef* dsn = field(1, 5);
  dsn->posKind = kPosDsn;
  dsn->posValue = 0;
  unsigned char* a = lendisp(dsn);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(0, std::memcmp(a, "noDSN", 5));
  EXPECT_NE(0u, dsn->posFlags & kFrAbsolute);  // no bounds check for an absolute area

  ffc* f = file("INFILE", kOpenInput);
  f->pth = const_cast<char*>("C:\\DATA\\");
  std::strcpy(f->ext, "DAT");
  std::memcpy(f->ddname, "INFILE  ", 8);
  runNative.runFcb->curffc = f;
  dsn->lenValue = 16;
  a = lendisp(dsn);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(0, std::memcmp(a, "C:\\DATA\\INFILE.D", 16));
  FieldRef* fn = field(1, 8);
  fn->posKind = kPosFname;
  fn->posValue = 0;
  a = lendisp(fn);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(0, std::memcmp(a, "INFILE  ", 8));

  // The volume label of the file's drive, read when the run first meets
  // the drive and kept to its end; and the low bytes of the file's size.
  FieldRef* vol = field(1, 31);
  vol->posKind = kPosVolid;
  vol->posValue = 0;
  unsetenv("RSF_LABEL_C");
  runNative.runFcb->vollist = nullptr;  // a run that has not met drive C yet
  a = lendisp(vol);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ("no label" + std::string(23, ' '), std::string(reinterpret_cast<char*>(a), 31));
  setenv("RSF_LABEL_C", "WORK.DISK", 1);
  a = lendisp(vol);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ("no label" + std::string(23, ' '), std::string(reinterpret_cast<char*>(a), 31));
  runNative.runFcb->vollist = nullptr;
  a = lendisp(vol);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ("WORKDISK" + std::string(23, ' '), std::string(reinterpret_cast<char*>(a), 31));
  unsetenv("RSF_LABEL_C");
  f->sizebe[4] = 0x01;
  f->sizebe[7] = 0x02;
  FieldRef* size = field(1, 4);
  size->posKind = kPosFsize;
  size->posValue = 0;
  a = lendisp(size);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(0, std::memcmp(a, "\x01\x00\x00\x02", 4));

  // RC as a position in a condition is the return code itself.
  program.current = node(kKindIf, 0);
  rsSetBE(kRsRetcd, 4);
  FieldRef* rc = field(1, 4);
  rc->posKind = kPosRc;
  rc->posFlags = kFrValueOf;
  ASSERT_NE(nullptr, lendisp(rc));
  EXPECT_EQ(4, rc->lenValue);
}

TEST_F(Lendisp, DefaultPointerFollowsUxatptr) {
  program.current = stmt(kOpPrint);
  setRecord("ABCDEFGHIJ", 40);
  FieldRef* at = field(1, 2);
  at->posKind = kPosPtr0;
  at->posValue = 0;
  EXPECT_EQ(nullptr, lendisp(at));  // not set yet
  EXPECT_EQ(1, program.current->failCount);

  // UXATPTR holds the low 32 bits of the address of the 5th byte.
  rsSetBE(kRsUxatptr, int32_t(low32(record_.data() + 4)));
  ASSERT_EQ(record_.data() + 4, lendisp(at));
  EXPECT_EQ(5, pointers.values[0]);
  EXPECT_EQ('!', pointers.states[0]);
  EXPECT_EQ(low32(record_.data() + 4), runNative.pointerCopy);

  // Pointing outside the record area (here: behind its end, within 2 GiB as
  // the 32-bit rule needs): an absolute term, no bounds check.
  setRecordArea(record_.data(), 10);
  unsigned char* elsewhere = record_.data() + 20;
  rsSetBE(kRsUxatptr, int32_t(low32(elsewhere)));
  unsigned char* a = lendisp(at);
  EXPECT_EQ('#', pointers.states[0]);
  EXPECT_EQ(21, pointers.values[0]);
  EXPECT_EQ(elsewhere, a);
  EXPECT_EQ(2, resolved.length);
  EXPECT_NE(0u, at->posFlags & kFrAbsolute);

  rsSetBE(kRsUxatptr, 0);
  EXPECT_EQ(nullptr, lendisp(at));
  EXPECT_EQ(' ', pointers.states[0]);
}

TEST_F(Lendisp, UnsetPointerValueInACondition) {
  pointers.values[ptrX] = 7;  // stored, but not set
  FieldRef* v = field(1, 4);
  v->posKind = kPosPtrValue;
  v->posBase = ptrX;
  v->posFlags = kFrValueOf;
  v->posValue = 0;
  program.current = node(kKindIf, 0);
  ASSERT_NE(nullptr, lendisp(v));
  EXPECT_EQ(7, v->lenValue);
  StatementNode* s = stmt(kOpPrint);
  program.current = s;
  EXPECT_EQ(nullptr, lendisp(v));
  EXPECT_EQ(1, s->failCount);
}

TEST_F(Lendisp, RecordLengthMirrorsIntoUxlrecl) {
  setRecordLength(1234);
  EXPECT_EQ(1234, recordLength());
  EXPECT_EQ(1234, rsGetBE(kRsUxlrecl));
  unsigned char* base = record_.data();
  EXPECT_EQ(1, recordOffset(base));
  EXPECT_EQ(0, recordOffset(base - 1));
  EXPECT_EQ(81, recordOffset(base + 80));
}

TEST_F(Lendisp, ProgramAreasEndAtTheirBlock) {
  // A length known only at run time (the record length) never carries a
  // field of the program's own areas past the block they lie in.
  program.current = stmt(kOpPrint);
  setRecord(std::string(3000, 'x'), 4000);
  FieldRef* head = field(1, 1);
  head->posKind = kPosAbsolute;
  head->address = cmw + kHeadingLine;
  head->lenKind = kLenLrecl;
  ASSERT_EQ(cmw + kHeadingLine, lendisp(head));
  EXPECT_EQ(kCmwSize - kHeadingLine, resolved.length);

  FieldRef* dsn = field(1, 1);
  dsn->posKind = kPosDsn;
  dsn->posValue = 0;
  dsn->lenKind = kLenLrecl;
  ASSERT_NE(nullptr, lendisp(dsn));
  EXPECT_EQ(256, resolved.length);
  dsn->posValue = 300;  // starts beyond the 256-byte area
  EXPECT_EQ(nullptr, lendisp(dsn));
}

}  // namespace
}  // namespace rsf::test
