// The data statements compiled from their text and run over one record:
// the bytes they leave, the return code and the failures they count.
#include "engine/dataops.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/stmt_helpers.h"
#include "core/numeric.h"
#include "core/storage.h"
#include "engine/actions.h"
#include "engine/arith.h"
#include "engine/lendisp.h"
#include "model/cmw.h"
#include "model/node.h"

using namespace rsf;

namespace {

using Bytes = std::vector<unsigned char>;

// Hex text ("01 2D", blanks ignored) to bytes.
Bytes hex(const std::string& h) {
  Bytes b;
  int hi = -1;
  for (char c : h) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      b.push_back(static_cast<unsigned char>(hi * 16 + v));
      hi = -1;
    }
  }
  return b;
}

class DataStatement : public ::testing::Test {
 protected:
  // Compiles text (its error is returned) and, when it compiled, runs it
  // over record in an area of areaLen bytes.
  int run(const std::string& text, const Bytes& record, int32_t areaLen = 40) {
    stmttest::freshCompiler();
    stmttest::Compiled c = stmttest::compileText(text);
    if (c.error != 0) return c.error;
    area_.assign(size_t(areaLen), 0x40);
    std::copy(record.begin(), record.end(), area_.begin());
    setRecordArea(area_.data(), areaLen);
    setRecordLength(int32_t(record.size()));
    // The pointer tables as resolution makes them (the reset gives them back).
    const int32_t names = pointerNames.count;
    pointers.count = names;
    pointers.values = static_cast<int32_t*>(kelgcore((names + 1) * 4, 0, "ptv"));
    pointers.states = static_cast<unsigned char*>(kelgcore(names + 1, ' ', "ptw"));
    rsSetBE(kRsRetcd, 0);
    node_ = program.head;
    program.current = node_;
    actionExecute();
    return 0;
  }
  Bytes bytes(int32_t pos, int32_t len) const { return Bytes(area_.begin() + pos - 1, area_.begin() + pos - 1 + len); }
  std::string chars(int32_t pos, int32_t len) const { return std::string(area_.begin() + pos - 1, area_.begin() + pos - 1 + len); }
  int failures() const { return node_->failCount; }

  Bytes area_;
  StatementNode* node_ = nullptr;
};

// Arithmetic: the bytes of the result field, the return code, the count.
TEST_F(DataStatement, Arithmetic) {
  struct Case {
    const char* text;
    const char* record;  // hex
    int pos, len;        // where the result is looked at
    const char* result;  // hex
    int rc;
  };
  const Case cases[] = {
      {"ADD 1 TO 3 AT 1", "99 99 9C", 1, 3, "00 00 0C", 8},  // digits lost
      {"SUB 5 FROM 2 AT 1", "00 3C", 1, 2, "00 2D", 0},
      {"ADD 5 TO 2 AT 1", "00 5D", 1, 2, "00 0C", 0},  // -5 + 5 is a positive zero
      {"ADD 1 TO 2 AT 1", "00 0F", 1, 2, "00 1C", 0},  // sign F is positive, written C
      {"ADD 1 TO 2 AT 1", "1A 0C", 1, 2, "1A 0C", 8},  // invalid data: nothing stored
      {"ADD 2 AT 4 TO 3 AT 1 INTO 4 AT 7", "00 12 3C 45 6D", 7, 4, "00 00 33 3D", 0},
      // A value such as LRECL (here 5) is a number, also beside a packed amount.
      {"ADD 1 TO LRECL INTO 3 AT 1", "00 00 00 00 00", 1, 3, "00 00 6C", 0},
      {"SUB 7 FROM LRECL INTO 2 AT 1", "00 00 00 00 00", 1, 2, "00 2D", 0},
      {"ADD LRECL TO 2 AT 1", "00 3C 00 00 00", 1, 2, "00 8C", 0},
      {"DIV 4 AT 1 BY 3 REM 2 AT 20 TYPE B", "FF FF FF F9", 1, 4, "FF FF FF FE", 0},
      {"DIV 4 AT 1 BY 3 REM 2 AT 20 TYPE B", "FF FF FF F9", 20, 2, "FF FF", 0},
      {"DIV 3 INTO 4 AT 1 TYPE B", "00 00 00 0C", 1, 4, "00 00 00 04", 0},
      {"DIV 2 AT 1 BY 2 AT 3", "01 2C 00 0C", 1, 2, "01 2C", 8},  // by zero: nothing changes
      {"ADD 1 TO 4 AT 1 TYPE B", "7F FF FF FF", 1, 4, "80 00 00 00", 8},  // wrapped, counted
      {"MULT 2 AT 1 BY 2 AT 3 TYPE B", "00 07 FF FA", 1, 2, "FF D6", 0},
      {"MULT 1 AT 1 BY 1 AT 2 TYPE B", "10 10", 1, 1, "00", 8},  // 256 in one byte
      // Beyond 32 bits the long method computes exactly.
      {"MULT 8 AT 1 BY 8 AT 9 INTO 12 AT 17", "00 00 09 99 99 99 99 9C 00 00 09 99 99 99 99 9C", 17, 12,
       "00 09 99 99 99 99 80 00 00 00 00 1C", 0},  // 20 digits
      {"MULT 6 AT 1 BY 6 AT 7 INTO 3 AT 13", "00 09 99 99 99 9C 00 09 99 99 99 9C", 13, 3, "00 00 1C", 8},
      {"DIV 8 AT 1 BY 2 AT 9 REM 2 AT 11", "09 99 99 99 99 99 99 9C 00 7D", 1, 8, "01 42 85 71 42 85 71 4D", 0},
      {"DIV 8 AT 1 BY 2 AT 9 REM 2 AT 11", "09 99 99 99 99 99 99 9C 00 7D", 11, 2, "00 1C", 0},
      // Zoned: ADD does not load it; MULT and DIV write zoned digits.
      {"ADD 1 TO 3 AT 1 TYPE Z", "31 32 33", 1, 3, "31 32 33", 8},
      {"MULT 3 AT 1 BY 2 AT 4 TYPE Z", "30 31 32 31 4A", 1, 3, "31 33 4B", 0},  // 12 x -11 = -132
      {"DIV 3 AT 1 BY 1 AT 4 REM 1 AT 5 TYPE Z", "31 32 35 32", 1, 3, "30 36 32", 0},
      {"DIV 3 AT 1 BY 1 AT 4 REM 1 AT 5 TYPE Z", "31 32 35 32", 5, 1, "31", 0},
      {"MULT 3 AT 1 BY 1 AT 4 TYPE Z", "31 32 33 30", 1, 3, "30 30 30", 0},  // zero is unsigned
      {"MULT 3 AT 1 BY 1 AT 4 TYPE Z", "31 32 58 30", 1, 3, "31 32 58", 8},  // not zoned data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(0, run(c.text, hex(c.record)));
    EXPECT_EQ(::testing::PrintToString(hex(c.result)), ::testing::PrintToString(bytes(c.pos, c.len)));
    EXPECT_EQ(c.rc, rsGetBE(kRsRetcd));
    EXPECT_EQ(c.rc == 8 ? 1 : 0, failures());
  }
}

TEST_F(DataStatement, MoveModifyTranslate) {
  struct Case {
    const char* text;
    const char* record;
    const char* after;  // the first bytes of the area
  };
  const Case cases[] = {
      {"MOVE 'AB' TO P 1 LEN 5 FILL '*'", "xxxxxxx", "AB***xx"},
      {"MOVE P 1 LEN 10 TO P 2", "ABCDEFGHIJK", "AAAAAAAAAAA"},  // the leading byte repeats
      {"MOVE P 2 LEN 5 TO P 1", "ABCDEF", "BCDEFF"},
      {"MOVE TO P 5 LEN 2 FROM P 1", "ABCDEF", "ABCDAB"},
      {"LET P 1 LEN 3 XOR P 1", "ABC", "\0\0\0"},
      {"P 1 LEN 4 OR '  '", "abcd", "abcd"},
      {"P 1 LEN 2 AND X'DF'", "ab", "A "},  // the rest with the blank pad
      {"UPPER P 1 LEN 3", "abcd", "ABCd"},
      {"LOWER P 1", "ABCD", "abcd"},
      {"TRAN P 1 LEN 6 'AA' 'XY'", "BANANA", "BXNXNX"},
      {"TRAN P 1 LEN 4 'AB' 'XY'", "ABBA", "XYYX"},
      {"TRAN P 1 LEN 4 PRINT", "A\x01\x7F\x80", "A..\x80"},
      {"UPPER P 1 LEN 3 TO P 5", "abc_xyz", "abc_ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string rec = c.record;
    ASSERT_EQ(0, run(c.text, Bytes(rec.begin(), rec.end())));
    const std::string want(c.after, std::string(c.after).empty() ? 3 : rec.size());
    EXPECT_EQ(want, chars(1, int32_t(want.size())));
    EXPECT_EQ(0, rsGetBE(kRsRetcd));
  }
  // Character sets: EBCDIC letters and digits to ASCII and back.
  ASSERT_EQ(0, run("CVEA P 1 LEN 4", hex("C1 F1 40 81")));
  EXPECT_EQ("A1 a", chars(1, 4));
  ASSERT_EQ(0, run("CVAE P 1 LEN 4", Bytes{'A', '1', ' ', 'a'}));
  EXPECT_EQ(::testing::PrintToString(hex("C1 F1 40 81")), ::testing::PrintToString(bytes(1, 4)));
}

TEST_F(DataStatement, FieldOutsideTheRecordIsACountedFailure) {
  // The area is 40 bytes: a target reaching past it is not written at all.
  for (const char* text : {"MOVE 'ABCDEFGH' TO P 36", "ADD 1 TO 4 AT 39", "CVCH P 1 LEN 4 TO P 35",
                           "UPPER P 38 LEN 5", "P 39 LEN 4 XOR P 1"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(0, run(text, Bytes(40, 'a')));
    EXPECT_EQ(std::string(40, 'a'), chars(1, 40));
    EXPECT_EQ(8, rsGetBE(kRsRetcd));
    EXPECT_EQ(1, failures());
  }
}

TEST_F(DataStatement, Assignments) {
  ASSERT_EQ(0, run("LEN = 3", Bytes(10, 'a')));
  EXPECT_EQ(3, recordLength());
  EXPECT_EQ(3, rsGetBE(kRsUxlrecl));
  ASSERT_EQ(0, run("LEN = 2 AT 1 TYPE C", Bytes{'1', '2', 'x'}));
  EXPECT_EQ(12, recordLength());
  ASSERT_EQ(0, run("LEN = 41", Bytes(10, 'a')));  // beyond the 40-byte area
  EXPECT_EQ(10, recordLength());
  EXPECT_EQ(8, rsGetBE(kRsRetcd));
  ASSERT_EQ(0, run("NOW L = 0", Bytes(10, 'a')));
  EXPECT_EQ(0, recordLength());
  EXPECT_EQ(9, run("LEN = -1", Bytes(10, 'a')));

  // RC may lower the return code.
  ASSERT_EQ(0, run("RC = 2 AT 1", hex("00 4C")));
  EXPECT_EQ(4, rsGetBE(kRsRetcd));
  ASSERT_EQ(0, run("RETCD = 0", Bytes(4, 'a')));
  EXPECT_EQ(0, rsGetBE(kRsRetcd));

  // A pointer takes a value; pointer 0 shows in UXATPTR.
  ASSERT_EQ(0, run("@ = 7", Bytes(10, 'a')));
  EXPECT_EQ(7, pointers.values[0]);
  EXPECT_EQ('!', pointers.states[0]);
  EXPECT_EQ(uint32_t(uintptr_t(area_.data()) + 6), uint32_t(rsGetBE(kRsUxatptr)));
  EXPECT_EQ(127, run("@P1+2 = 7", Bytes(10, 'a')));
}

TEST_F(DataStatement, GenerateIsRepeatable) {
  ASSERT_EQ(0, run("GEN 10 AT 1 TYPE C BASE 'ABCD'", Bytes(10, ' ')));
  const std::string first = chars(1, 10);
  for (char c : first) EXPECT_TRUE(c >= 'A' && c <= 'Z') << first;
  int32_t last = 0;
  ASSERT_EQ(0, binload(&last, reinterpret_cast<unsigned char*>(&node_->op2->posValue), 4));
  EXPECT_GE(last, 1);
  EXPECT_LE(last, 26);
  ASSERT_EQ(0, run("GEN 10 AT 1 TYPE C BASE 'ABCD'", Bytes(10, ' ')));
  EXPECT_EQ(first, chars(1, 10));
  ASSERT_EQ(0, run("GEN 2 AT 1 TYPE P RANGE 1 9 BASE X'00001234'", Bytes(2, ' ')));
  const Bytes p = bytes(1, 2);
  EXPECT_EQ(0x00, p[0]);
  EXPECT_GE(p[1] >> 4, 1);
  EXPECT_LE(p[1] >> 4, 9);
  EXPECT_EQ(0x0C, p[1] & 0x0F);
}

TEST(Generator, SeedsThatWouldNeverLeaveTheDraw) {
  // A high half of 0 or 0x8000 stays 0 under the generator's step: it is
  // replaced by a fixed one, so those seeds draw as that one does.
  for (uint32_t bad : {0x00001234u, 0x80001234u}) {
    uint32_t a = bad, b = (kSeedHighFix << 16) | 0x1234u;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(drawRandom(&b, 26), drawRandom(&a, 26));
  }
  // Worked draw: seed 0x00010001 steps h 1 -> 2309 -> 23065 (at least
  // 8192), l 1 -> 1 -> 1; the word 23065 * 65536 + 1 modulo 31 (26 with
  // its low bits set) is 3.
  uint32_t s = 0x00010001;
  EXPECT_EQ(3, drawRandom(&s, 26));
  EXPECT_EQ(uint32_t(23065) * 65536u + 1u, s);
}

TEST(Compressed, Format) {
  struct Case {
    std::string in;
    const char* out;  // hex
  };
  const Case cases[] = {
      {std::string(100, ' '), "60 63 FE"},
      {"AAB", "02 41 41 42 FE"},
      {"AAAB", "C2 41 00 42 FE"},
      {std::string("A\0\0B", 4), "00 41 81 00 42 FE"},
      {"", "FE"},
      {std::string(5000, 'x'), "F3 00 13 87 78 FE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const auto* in = reinterpret_cast<const unsigned char*>(c.in.data());
    const int32_t n = int32_t(c.in.size());
    const Bytes want = hex(c.out);
    EXPECT_EQ(int64_t(want.size()), compressBytes(in, n, nullptr, 0));
    Bytes got(want.size() + 4, 0xEE);
    ASSERT_EQ(int64_t(want.size()), compressBytes(in, n, got.data(), int64_t(want.size())));
    got.resize(want.size());
    EXPECT_EQ(::testing::PrintToString(want), ::testing::PrintToString(got));
    Bytes back(size_t(n) + 1, 0);
    ASSERT_EQ(n, expandBytes(got.data(), int32_t(got.size()), back.data(), n));
    EXPECT_EQ(c.in, std::string(back.begin(), back.begin() + n));
  }
  // A target too short for the compressed form gets nothing.
  Bytes small(2, 0xEE);
  EXPECT_EQ(5, compressBytes(reinterpret_cast<const unsigned char*>("AAB"), 3, small.data(), 2));
  EXPECT_EQ(::testing::PrintToString(Bytes(2, 0xEE)), ::testing::PrintToString(small));
  // Malformed forms are refused before anything is written.
  for (const char* bad : {"02 41 42", "FE 00 FE", "05 41 FE", "30 FE", "C2", "61"}) {
    SCOPED_TRACE(bad);
    Bytes src = hex(bad), dst(8, 0xEE);
    EXPECT_EQ(-1, expandBytes(src.data(), int32_t(src.size()), dst.data(), 8));
    EXPECT_EQ(::testing::PrintToString(Bytes(8, 0xEE)), ::testing::PrintToString(dst));
  }
  Bytes tooMuch = hex("4F FE"), dst(8, 0xEE);  // 16 blanks into 8 bytes
  EXPECT_EQ(-1, expandBytes(tooMuch.data(), 2, dst.data(), 8));
}

TEST_F(DataStatement, CompressAndExpandStatements) {
  Bytes rec(40, 'Z');
  std::fill(rec.begin(), rec.begin() + 20, ' ');
  ASSERT_EQ(0, run("CMPRS P 1 LEN 20 TO P 21", rec));
  EXPECT_EQ(2, recordLength());
  EXPECT_EQ(::testing::PrintToString(hex("53 FE")), ::testing::PrintToString(bytes(21, 2)));
  // Malformed data: counted, the target left as it was.
  ASSERT_EQ(0, run("EXPAND P 1 LEN 3 TO P 11 LEN 10", Bytes{0x02, 'A', 'B'}));
  EXPECT_EQ(8, rsGetBE(kRsRetcd));
  EXPECT_EQ(1, failures());
  EXPECT_EQ(std::string(10, '\x40'), chars(11, 10));
  ASSERT_EQ(0, run("EXPAND P 1 LEN 4 TO P 11 LEN 10", Bytes{0xC3, 'Q', 0x40, 0xFE}));
  EXPECT_EQ("QQQQ ", chars(11, 5));
  EXPECT_EQ(5, recordLength());
  EXPECT_EQ(0, rsGetBE(kRsRetcd));
}

// The bytes CMPRS writes become the record: a target outside the record
// area (a system area after it) is a counted failure, not a record longer
// than its area.
TEST_F(DataStatement, CompressTargetOutsideTheRecordArea) {
  ASSERT_EQ(0, run("CMPRS P 1 LEN 10 TO P 21 LEN 10", Bytes(10, ' ')));
  Bytes block(100, 0xEE);
  setRecordArea(block.data(), 50);
  setRecordLength(10);
  FieldRef* t = node_->op1;
  t->posKind = kPosAbsolute;
  t->posFlags = kFrAbsolute;
  t->address = block.data() + 60;
  rsSetBE(kRsRetcd, 0);
  program.current = node_;
  actionExecute();
  EXPECT_EQ(8, rsGetBE(kRsRetcd));
  EXPECT_EQ(10, recordLength());
  EXPECT_EQ(::testing::PrintToString(Bytes(10, 0xEE)),
            ::testing::PrintToString(Bytes(block.begin() + 60, block.begin() + 70)));
}

// CVDATE fills the date area again from the clock (RSF_NOW in the tests).
TEST_F(DataStatement, CvdateRefreshesTheDateArea) {
  ASSERT_EQ(0, run("CVDATE NOW TO DATECB", Bytes(4, ' ')));
  EXPECT_EQ("12/22/26", std::string(reinterpret_cast<char*>(cmw + kDateAreaOff + 16), 8));
  EXPECT_EQ(45, run("CVDATE NOW", Bytes(4, ' ')));
}

TEST(TouchTime, Parse) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"2026/12/22 10:30:15", true}, {"20261222103015", true}, {"2026-12-22 10:30", true},
                        {"1969/12/31", false},         {"2100/01/01", false},    {"2026/13/01", false},
                        {"2026/12/22 10:30:15 1", false}, {"2026/12/22T10", false}, {"26/12/22", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t e = 0;
    EXPECT_EQ(c.ok, parseTouchTime(c.text, int32_t(std::string(c.text).size()), &e));
  }
  int64_t a = 0, b = 0;
  ASSERT_TRUE(parseTouchTime("2026/12/22 10:30", 16, &a));
  ASSERT_TRUE(parseTouchTime("2026.12.22,10:30:00", 19, &b));
  EXPECT_EQ(a, b);  // places left over are 0
}

}  // namespace
