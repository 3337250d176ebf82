// Conditions: the nodes IF, AND, OR, THEN IF and ELSE IF statements compile
// to, as formatNode prints them, and the errors of the condition parser.
#include <gtest/gtest.h>

#include <string>

#include "compiler/condition.h"
#include "fio/ffc.h"
#include "stmt_helpers.h"

using namespace rsf;
using stmttest::compileText;

namespace {

class Condition : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }

  // Compiles one condition statement; the nodes it made, or "E<n>".
  static std::string compile(const std::string& text) {
    stmttest::freshCompiler();
    stmttest::Compiled r = compileText(text);
    if (r.error != 0) return "E" + std::to_string(r.error);
    std::string s = formatProgram();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
};

struct Case {
  const char* text;
  const char* want;
};

void runCases(const Case* begin, const Case* end, std::string (*compile)(const std::string&)) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->text);
    EXPECT_EQ(c->want, compile(c->text));
  }
}

const char kLitABC[] = "op2=(pos=19:0/02 len=1:3 type=3 lit=414243)";

TEST_F(Condition, ComparisonsAndScans) {
  const std::string abc = kLitABC;
  const Case cases[] = {
      // No operator means equal; the length comes from the literal.
      {"IF P 10 'ABC'", ""},
      {"IF P 1 100 = 'ABC' PTR @X", ""},
      {"IF P ANY 'ERROR'", "#-1 k4 op1 cf08 stop1 pad' ' op1=(pos=1:0 len=6:0) "
                           "op2=(pos=19:0/02 len=1:5 type=3 lit=4552524f52)"},
      // A number against a field without a length: its characters.
      {"IF P 1 = 123", "#-1 k4 op1 stop1 pad' ' op1=(pos=1:0 len=10:0) "
                       "op2=(pos=19:0/02 len=1:3 type=3 lit=313233)"},
      {"IF 4 AT 1 TYPE B = 123", "#-1 k4 op1 cf02 stop1 pad' ' op1=(pos=1:0 len=1:4 type=2) "
                                 "op2=(pos=20:123/08 len=1:4 type=2)"},
      // "L" in a condition is the record length: a range to the record's end.
      {"IF P 1 L 1", "#-1 k4 op1 cf09 stop1 pad' ' op1=(pos=1:0 len=5:0/01 end=(pos=2:0)) "
                     "op2=(pos=19:0/02 len=1:1 type=3 lit=31)"},
      {"IF P 1 100 = 'A' STEP 10", "#-1 k4 op1 cf19 stop10 pad' ' op1=(pos=1:0 len=1:100/01) "
                                   "op2=(pos=19:0/02 len=1:1 type=3 lit=41)"},
      {"IF P ANY 'A' REV", "#-1 k4 op1 cf28 stop1 pad' ' op1=(pos=1:0 len=6:0) "
                           "op2=(pos=19:0/02 len=1:1 type=3 lit=41)"},
      {"IF P 1 LEN 3 = 'A' FILL X", "#-1 k4 op1 cf06 stop1 pad'X' op1=(pos=1:0 len=1:3) "
                                    "op2=(pos=19:0/02 len=1:1 type=3 lit=41)"},
      {"IF P 1 LEN 3 = 'A' PAD", "#-1 k4 op1 cf06 stop1 pad' ' op1=(pos=1:0 len=1:3) "
                                 "op2=(pos=19:0/02 len=1:1 type=3 lit=41)"},
      {"IF P 1 LEN 2 = P 5", "#-1 k4 op1 cf02 stop1 pad' ' op1=(pos=1:0 len=1:2) op2=(pos=1:4 len=8:0)"},
      {"IF P 1 LEN 2 = P 5 9", "#-1 k4 op1 cf02 stop1 pad' ' op1=(pos=1:0 len=1:2) "
                               "op2=(pos=1:4 len=1:5/01)"},
      {"IF 'AB' = P 5 LEN 2", "#-1 k4 op1 cf02 stop1 pad' ' op1=(pos=19:0/02 len=1:2 type=3 lit=4142) "
                              "op2=(pos=1:4 len=1:2)"},
      {"IF @P = NULL", "#-1 k4 op15 cf02 op1=(pos=7:0@2/08 len=1:4 type=2) op2=(empty)"},
      {"IF @P NE NUL", "#-1 k4 op16 cf02 op1=(pos=7:0@2/08 len=1:4 type=2) op2=(empty)"},
      // A named area as a field; as a value it would be no operand at all.
      {"IF P UXLRECL LEN 4 = X'00000050'", "#-1 k4 op1 cf02 stop1 pad' ' op1=(pos=19:1872/42 len=1:4 cmw+1872) "
                                           "op2=(pos=19:0/02 len=1:4 type=3 lit=00000050)"},
      {"IF UXLRECL TYPE B GT 80", "E8"},
  };
  std::string first = "#-1 k4 op1 stop1 pad' ' op1=(pos=1:9 len=10:0) " + abc;
  std::string second = "#-1 k4 op1 cf09 stop1 ptr2 pad' ' op1=(pos=1:0 len=1:100/01) " + abc;
  EXPECT_EQ(first, compile(cases[0].text));
  EXPECT_EQ(second, compile(cases[1].text));
  runCases(cases + 2, std::end(cases), compile);
}

// Every spelling of the operator table, and words that are no operator.
TEST_F(Condition, OperatorTable) {
  struct Op {
    const char* text;
    unsigned char code;
  };
  const Op ops[] = {
      {"EQ", 1},     {"EX", 1},    {"EXACT", 1}, {"LT", 2},      {"<", 2},     {"GT", 3},
      {">", 3},      {"NE", 4},    {"<>", 4},    {"NOT", 4},     {"\xAA", 4},  {"GE", 5},
      {">=", 5},     {"=>", 5},    {"NLT", 5},   {"\xAA<", 5},   {"LOW", 5},   {"LO", 5},
      {"LE", 6},     {"<=", 6},    {"=<", 6},    {"NGT", 6},     {"\xAA>", 6}, {"HIGH", 6},
      {"HI", 6},     {"\xC2\xAC", 4}, {"\xC2\xAC<", 5}, {"\xC2\xAC>", 6}, {"ONES", 8},  {"MIXED", 9}, {"ZEROS", 10},  {"ZEROES", 10},
      {"NOTEQUAL", 0}, {"E", 0},   {"EXAC", 0},  {"=", 0},       {"", 0},      {"\x02", 0},
      {"LT,GT", 0},  {"ZEROESX", 0},
  };
  for (const Op& o : ops) {
    SCOPED_TRACE(o.text);
    EXPECT_EQ(o.code, operatorCode(o.text));
  }
  // Written in statements: '=' is a delimiter, so "=<" and ">=" arrive as
  // one character with the '=' beside it.
  const Case cases[] = {
      {"IF P 1 LEN 2 >= 'AB'", "#-1 k4 op5"},
      {"IF P 1 LEN 2 =< 'AB'", "#-1 k4 op6"},
      {"IF P 1 LEN 2 < 'AB'", "#-1 k4 op2"},
      {"IF P 1 LEN 2 \xAA< 'AB'", "#-1 k4 op5"},
      {"IF P 1 LEN 2 \xAA 'AB'", "#-1 k4 op4"},
      {"IF P 1 LEN 2 \xC2\xAC= 'AB'", "#-1 k4 op4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string got = compile(c.text);
    EXPECT_EQ(c.want, got.substr(0, std::string(c.want).size()));
  }
  // An operator word longer than six characters is an operand.
  EXPECT_EQ("E45", compile("IF P 1 LEN 2 NOTEQUAL 'AB'"));
}

TEST_F(Condition, StatusAndFileTests) {
  const Case cases[] = {
      {"IF RC GT 4", "#-1 k4 op3 stop1 pad' ' op1=(pos=18:0/08 len=1:4 type=2) "
                     "op2=(pos=20:4/08 len=1:4 type=2)"},
      {"IF RETCD GT 4", "#-1 k4 op3 stop1 pad' ' op1=(pos=18:0/08 len=1:4 type=2) "
                        "op2=(pos=20:4/08 len=1:4 type=2)"},
      {"IF LINE GE 50", "#-1 k4 op5 stop1 pad' ' op1=(pos=13:0/08 len=1:4 type=2) "
                        "op2=(pos=20:50/08 len=1:4 type=2)"},
      {"IF EOF", "#-1 k4 op14 op1=(empty)"},
      {"IF DATA", "#-1 k4 op13 op1=(empty)"},
      {"IF EOF FILE INDATA", "#-1 k4 op14 file op1=(empty)"},
      {"IF EOF INDATA", "#-1 k4 op14 file op1=(empty)"},
      {"IF IN FILE INDATA GT 5", "#-1 k4 op3 stop1 pad' ' file op1=(pos=8:0/08 len=1:4 type=2) "
                                 "op2=(pos=20:5/08 len=1:4 type=2)"},
      // FILE at the end is given back: the file definitions take it as the name.
      {"IF EOF FILE", "#-1 k4 op14 file op1=(empty)"},
      {"IF X = 'A'", "E8"},
  };
  runCases(std::begin(cases), std::end(cases), compile);
}

// The keywords after the file name of a file test describe that file.
TEST_F(Condition, FileAttributesOfATest) {
  ASSERT_EQ(0, compileText("IF EOF FILE INDATA RECFM F LRECL 80").error);
  auto* f = static_cast<ffc*>(program.current->file);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, f->recfm);
  EXPECT_EQ(80, f->lrecl);
  EXPECT_STREQ("INDATA  ", f->ddname);
}

// A first operand followed by more operator-operand pairs: AND nodes on the
// same op1 (and file); the first nodes carry minus the number minus 1000.
TEST_F(Condition, AndContinuations) {
  stmttest::freshCompiler();
  ASSERT_EQ(0, compileText("IF P 1 LEN 1 GE 'A' LE 'Z'").error);
  StatementNode* a = program.head;
  ASSERT_NE(nullptr, a->next);
  StatementNode* b = a->next;
  EXPECT_EQ("#-1001 k4 op5 cf02 stop1 pad' ' op1=(pos=1:0 len=1:1) op2=(pos=19:0/02 len=1:1 type=3 lit=41)",
            formatNode(a));
  EXPECT_EQ("#-1 k5 op6 stop1 pad' ' op1=(pos=1:0 len=1:1) op2=(pos=19:0/02 len=1:1 type=3 lit=5a)",
            formatNode(b));
  EXPECT_EQ(a->op1, b->op1);

  stmttest::freshCompiler();
  ASSERT_EQ(0, compileText("IF IN FILE X GT 5 LT 10").error);
  ASSERT_NE(nullptr, program.head->next);
  EXPECT_NE(nullptr, program.head->file);
  EXPECT_EQ(program.head->file, program.head->next->file);

  // Scans and equal tests take no continuation: what is left is left over.
  EXPECT_EQ("E45", compile("IF P 1 LEN 1 = 'A' 'B'"));
  // One token is no continuation; a continuation must say how it compares.
  EXPECT_EQ("E45", compile("IF P 1 LEN 1 GT 'A' = 'Z'"));
  EXPECT_EQ("E8", compile("IF P 1 LEN 1 GT 'A' 'Z' 'Y'"));
  EXPECT_EQ("E8", compile("IF P 1 LEN 1 GT 'A' EQ 'Z'"));
}

// A field named by an EQU symbol: its value stands in for it, marks and all.
TEST_F(Condition, FieldFromASymbol) {
  ASSERT_EQ(0, compileText("EQU FLD P 1 LEN 3").error);
  ASSERT_EQ(0, compileText("EQU D +2").error);
  ASSERT_EQ(0, compileText("IF FLD = 'ABC'").error);
  EXPECT_EQ("#-1 k4 op1 cf02 stop1 pad' ' op1=(pos=1:0 len=1:3) " + std::string(kLitABC),
            formatNode(program.current));
  ASSERT_EQ(0, compileText("THEN PRINT").error);
  ASSERT_EQ(0, compileText("IF P 10 D LEN 3 = 'ABC'").error);
  EXPECT_EQ("#-2 k4 op1 cf02 stop1 pad' ' op1=(pos=1:11 len=1:3) " + std::string(kLitABC),
            formatNode(program.current));
}

// An equal test of the input count makes later statements stop after one
// execution unless the chain has OR.
TEST_F(Condition, CountEqualAndOrMarks) {
  ASSERT_EQ(0, compileText("IF IN = 5").error);
  EXPECT_TRUE(compilerState.countEqual);
  EXPECT_FALSE(compilerState.containsOr);
  ASSERT_EQ(0, compileText("OR P 1 LEN 1 = 'A'").error);
  EXPECT_TRUE(compilerState.containsOr);
  ASSERT_EQ(0, compileText("THEN PRINT").error);
  ASSERT_EQ(0, compileText("IF P 1 LEN 1 = 'A'").error);
  EXPECT_FALSE(compilerState.countEqual);
  EXPECT_FALSE(compilerState.containsOr);
}

TEST_F(Condition, Errors) {
  const Case cases[] = {
      {"IF P 1 100 = 'ABC' PTR @X FILL", "E130"},
      {"IF P 1 LEN 3 = 123", "E134"},
      {"IF @P GT NULL", "E157"},
      {"IF P 1 100 = 'A' STEP 0", "E9"},
      {"IF P 1 100 = 'A' PTR X", "E128"},
      {"IF P 1 100 = 'A' PTR @X+1", "E128"},
      {"IF P 1 LEN 3 = 'A' FILL XY", "E46"},
      {"IF P 10 'ABC' PTR @X", "E129"},
      {"IF P 1 = 'A' FILL", "E129"},
      {"IF P 1 = P 5", "E69"},
      {"IF 4 AT 1 TYPE P = 5 AT 9 TYPE Z", "E136"},
      {"IF 8 AT 1 TYPE B = 5", "E133"},
      {"IF 4 AT 1 TYPE F = 5", "E135"},
      {"IF P", "E5"},
  };
  runCases(std::begin(cases), std::end(cases), compile);
}

TEST_F(Condition, KindOrder) {
  struct Order {
    int prev;
    NodeKind kind;
    int error;
  };
  const Order orders[] = {
      {0, kKindIf, 0},      {5, kKindIf, 17},     {1, kKindPlain, 0},  {4, kKindPlain, 17},
      {4, kKindThen, 0},    {1, kKindThen, 17},   {0, kKindThenIf, 17}, {3, kKindThenIf, 0},
      {2, kKindElse, 0},    {3, kKindElseIf, 0},  {4, kKindElse, 17},  {1, kKindElseIf, 17},
      {8, kKindAnd, 0},     {3, kKindOr, 17},     {0, kKindAnd, 17},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.prev * 10 + int(o.kind));
    stmttest::freshCompiler();
    newStatementNode()->kind = o.kind;
    compilerState.prevKind = NodeKind(o.prev);
    EXPECT_EQ(o.error, kindOrderCheck());
    EXPECT_EQ(o.kind, compilerState.prevKind);
    errnote(0);
  }
}

}  // namespace

namespace {

// Statements made of operand words in random order must only ever end in an
// error number: no logic error, no overrun (the sanitizer build checks the
// latter). The generator is seeded, so a failure repeats.
TEST(ConditionRobustness, RandomStatementsEndInErrorsOnly) {
  static const char* const kWords[] = {
      "P",     "POS",   "LEN",  "L",      "LRECL", "AT",    "FROM",  "INTO",   "TYPE", "B",
      "Z",     "C",     "'A'",  "'ABC'",  "X'00'", "''",    "10",    "0",      "-1",   "+",
      "-",     "@X",    "@",    "@X+1",   "HEAD",  "UXLINE", "DIFF", "=",      "<",    ">",
      "\xAA",  "EQ",    "GT",   "NULL",   "PTR",   "STEP",  "REV",   "FILL",   "ANY",  "EOF",
      "FILE",  "IN",    "RC",   "LINE",   "OFS",   "OFS+1", "10-OFS", "99999999999", "EBCDIC",
      "10+-2", "HEAD+2000", "4",  "DATA",   "DIR",   "PAD",   "NUL",   "F",      "ONES", "=<",
  };
  static const char* const kHeads[] = {"IF", "IF P", "IF P 1", "THEN PRINT", "PRINT", "AND", "OR",
                                       "ELSE IF", "WRITE X", "LOG"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  stmttest::freshCompiler();
  ASSERT_EQ(0, compileText("EQU OFS 5").error);
  for (int i = 0; i < 3000; ++i) {
    if (i % 40 == 0) {
      stmttest::freshCompiler();
      compileText("EQU OFS 5");
    }
    std::string s = kHeads[next(std::size(kHeads))];
    int n = int(next(9));
    for (int k = 0; k < n; ++k) {
      s += ' ';
      s += kWords[next(std::size(kWords))];
    }
    SCOPED_TRACE(s);
    stmttest::Compiled r = compileText(s);
    EXPECT_GE(r.error, 0);
    EXPECT_LT(r.error, 500);
  }
}

}  // namespace
