// Position and length expressions: constants, signs, pointers, the record
// length, system-area names and EQU symbols inside expressions.
#include <gtest/gtest.h>

#include <string>

#include "compiler/expr.h"
#include "operand_helpers.h"

using namespace rsf;
using optest::parse;

namespace {

class Expr : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
};

TEST_F(Expr, PositionTerms) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"10", "pos=1:9"},
      {"10+5-3", "pos=1:11"},
      {"10 +5", "pos=1:14"},
      {"10 -2 +1", "pos=1:8"},
      {"10 '+5'", "pos=1:9 | +5"},
      {"0", "pos=1:-1/20"},
      {"@X+4", "pos=4:4@2"},
      {"4+@X", "pos=4:4@2"},
      {"@", "pos=3:0"},
      {"@+4", "pos=3:4"},
      {"DIFF", "pos=4:0@1"},
      {"L-9", "pos=2:-9"},
      {"LRECL", "pos=2:0"},
      {"-@X", "pos=4:0@2/80"},
      // A position keyword left in place by the caller is passed over.
      {"P 10", "pos=1:9"},
      {"@X+@Y-@Z+2", "pos=4:0@2/04 +(pos=4:0@3/04) +(pos=4:2@4/80)"},
      {"10+-2", "E7 | 10+-2"},
      {"10+", "E7"},
      {"X", "E7 | X"},
      {"10A", "E7 | 10A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    EXPECT_EQ(c.want, parse(c.text, opPositionOnly | opAllowZero));
  }
}

TEST_F(Expr, LengthTerms) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"5", "len=1:5"},
      {"0", "len=1:0/20"},
      {"@END-@START+1", "len=4:0@2/04 +(len=4:1@3/80)"},
      {"L-4", "len=2:-4"},
      // System areas are positions only.
      {"HEAD", "E7 | HEAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    EXPECT_EQ(c.want, parse(c.text, opLengthOnly));
  }
}

// Named areas of cmw alone resolve to their bytes now; with other terms or
// in other areas they stay for run time. Displacements may not leave cmw.
TEST_F(Expr, SystemAreas) {
  struct Case {
    const char* text;
    uint32_t options;
    const char* want;
  };
  const Case cases[] = {
      {"HEAD+20", opPositionOnly, "pos=19:1078/42 cmw+1078"},
      {"RETCD", opPositionOnly, "pos=19:1896/42 cmw+1896"},
      {"DATE", opPositionOnly, "pos=19:1604/42 cmw+1604"},
      {"UXLRECL", opPositionOnly, "pos=19:1872/42 cmw+1872"},
      // The displacement travels with the newest term.
      {"HEAD+@X", opPositionOnly, "pos=10:0/44 +(pos=4:1058@2)"},
      {"DSN", opPositionOnly, "pos=21:0/40"},
      {"FNAME+2", opPositionOnly, "pos=23:2/40"},
      {"UPSI", opPositionOnly, "pos=11:23/40"},
      {"HEAD-2000", opPositionOnly, "E7"},
      {"HEAD+1030", opPositionOnly, "E7"},
      {"POS HEAD+1000 LEN 30", opLengthFirst, "pos=19:2058/42 len=1:30 cmw+2058"},
      {"POS HEAD+1000 LEN 31", opLengthFirst, "E7"},
      // No AT form after a system area: AT is left for the caller.
      {"HEAD AT 5", opAt | opPositionOnly, "pos=19:1058/42 cmw+1058 | AT 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    EXPECT_EQ(c.want, parse(c.text, c.options));
  }
  stmttest::freshCompiler();
  lst.lineCounters = false;
  EXPECT_EQ("pos=19:1924/42 cmw+1924", parse("UXLINEREM", opPositionOnly));
  EXPECT_TRUE(lst.lineCounters);
}

// EQU symbols: replaced at statement level as tokens, or looked up inside a
// written word; a symbol after a minus subtracts every term of its value.
TEST_F(Expr, Symbols) {
  ASSERT_EQ(0, stmttest::compileText("EQU OFS 5").error);
  ASSERT_EQ(0, stmttest::compileText("EQU NEG 3-1").error);
  ASSERT_EQ(0, stmttest::compileText("EQU PTR @A+2").error);
  ASSERT_EQ(0, stmttest::compileText("EQU TWO 5 7").error);
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"OFS", "pos=1:4"},
      {"OFS+2", "pos=1:6"},
      {"20-OFS", "pos=1:14"},
      {"10-NEG", "pos=1:7"},
      {"NEG+10", "pos=1:11"},
      {"OFS 7", "pos=1:4 | 7"},
      {"PTR+1", "pos=4:3@2"},
      {"10-PTR", "pos=4:8@2/80"},
      // A value of two tokens inside a written word leaves the word unfinished.
      {"TWO+1", "E7 | TWO+1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.want, parse(c.text, opPositionOnly));
  }
}

// A symbol whose value names itself nests until the expansion stack is full.
TEST_F(Expr, NestingLimit) {
  optest::place("");
  addSymbol("LOOP", 4);
  SymbolEntry* e = symbols.current;
  e->kind = kSymEqu;
  auto* v = static_cast<tk*>(kelgcore(int32_t(sizeof(tk)), 0, "tk"));
  v->text = const_cast<char*>("LOOP");
  v->len = 4;
  v->lexFlags = tk::word;
  v->markFlags = tk::valueToken | tk::symbolRef | tk::valueEnd;
  e->value = v;
  e->count = 1;
  EXPECT_EQ("E114 | LOOP+1", parse("P LOOP+1", opPositionOnly | opLengthFirst));
  // The stack is empty again: the next expression parses.
  EXPECT_EQ("pos=1:2", parse("3", opPositionOnly));
}

}  // namespace
