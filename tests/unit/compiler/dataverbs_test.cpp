#include "compiler/dataverbs.h"

#include <gtest/gtest.h>

#include <string>

#include "model/fieldref.h"
#include "model/node.h"
#include "stmt_helpers.h"

using namespace rsf;
using stmttest::compileText;

namespace {

class DataVerbs : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
  StatementNode* compile(const char* text) {
    stmttest::freshCompiler();
    EXPECT_EQ(0, compileText(text).error) << text;
    return program.head;
  }
};

// Each error of the data statements, and the statement that earns it.
TEST_F(DataVerbs, Errors) {
  struct Case {
    const char* text;
    int error;
  };
  const Case cases[] = {
      {"GEN 4 AT 1 TYPE F RANGE 1 10", 1},  // F is no type of this system
      {"NOW CVDATE", 5},
      {"GEN 4 AT 1 TYPE B RANGE 'AB'", 7},
      {"GEN P 1 LEN 4", 7},                      // LEN is no length of this operand
      {"GEN 4 AT 1 TYPE C RANGE 40 60", 7},      // beyond the 52 built-in characters
      {"LEN = -1", 9},
      {"CVDATE NOW TO DATE", 45},
      {"MOVE P 1 LEN 5", 51},
      {"CVPC P 1 LEN 3", 51},
      {"NOW UPPER", 51},
      {"ADD 1 4 AT 1", 51},                      // ADD needs TO or INTO
      {"CMPRS P 1 LEN 10", 51},                  // CMPRS and EXPAND need a target
      {"SUB 1 4 AT 1", 52},
      {"MOVE TO P 10 LEN 5 P 1", 52},
      {"CVPB P 1 LEN 4 TO P 10", 59},
      {"ADD 5 TO @P1 TYPE B", 59},
      {"RC = 17 AT 1", 62},
      {"DIV 4 AT 1 BY 9 AT 10", 62},
      {"MOVE P 1 TO P 10", 69},
      {"CVCH P 1 TO P 20", 69},
      {"CVPC P 1 TO P 20 LEN 5", 69},            // a conversion reads a known length
      {"ADD 5 TO 7 TYPE B", 78},
      {"ADD 2 AT 1 TO L TYPE B", 78},            // the result would be a number
      {"CVCP P 1 LEN 5 TO P 50 LEN 17", 80},
      {"CVBC P 1 LEN 9 TO P 50 LEN 9", 80},
      {"MULT 4 AT 1 3", 81},
      {"GEN 4 AT 1 TYPE B", 94},
      {"@P1+2 = 7", 127},
      {"TRAN P 1 LEN 4 TAB 10 AT 100", 144},
      {"TRAN P 1 LEN 4 'AB' 'XYZ'", 145},
      {"TRAN P 1 LEN 4", 145},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    EXPECT_EQ(c.error, compileText(c.text).error);
  }
}

TEST_F(DataVerbs, DefaultLengths) {
  // A literal gives the target its length.
  StatementNode* n = compile("MOVE 'ABC' TO P 10");
  EXPECT_EQ(kLenOfOp2, n->op1->lenKind);
  EXPECT_EQ(9, n->op1->posValue);
  // Either order, either operand's length.
  n = compile("MOVE TO P 10 LEN 5 FROM P 1");
  EXPECT_EQ(kLenConst, n->op1->lenKind);
  EXPECT_EQ(kLenOfOp1, n->op2->lenKind);
  EXPECT_EQ(0, n->op2->posValue);
  n = compile("MOVE P 1 LEN 5 TO P 10");
  EXPECT_EQ(kLenOfOp2, n->op1->lenKind);
  EXPECT_EQ(5, n->op2->lenValue);
  // In place over the record.
  n = compile("UPPER P 1");
  EXPECT_EQ(kLenLrecl, n->op2->lenKind);
  EXPECT_EQ(kLenToEnd, n->op1->lenKind);
  EXPECT_EQ(kPosNone, n->op1->posKind);
  // Hex text doubles or halves the source.
  n = compile("CVCH P 1 LEN 4 TO P 20");
  EXPECT_EQ(8, n->op1->lenValue);
  n = compile("CVHC P 1 LEN 5 TO P 20");
  EXPECT_EQ(2, n->op1->lenValue);
  // A format gives its length; z, Z, s and + are read as 0 and S.
  n = compile("CVPC P 1 LEN 3 TO P 10 FMT 'zZ9+'");
  EXPECT_EQ(4, n->op1->lenValue);
  ASSERT_NE(nullptr, n->op4);
  EXPECT_EQ("009S", std::string(reinterpret_cast<char*>(n->op4->address), 4));
  n = compile("CVBC 4 AT 1 TO P 10 INTO 6");
  EXPECT_EQ(6, n->op1->lenValue);
}

TEST_F(DataVerbs, ArithmeticOperands) {
  // The quotient back into 1-4, the remainder into 20-21.
  StatementNode* n = compile("DIV 4 AT 1 BY 3 REM 2 AT 20");
  EXPECT_EQ(nullptr, n->op1);
  EXPECT_EQ(0, n->op4->posValue);
  EXPECT_EQ(4, n->op4->lenValue);
  EXPECT_EQ(kTypePacked, n->op2->dataType);  // the 3 is a packed literal
  EXPECT_EQ(19, n->op3->posValue);
  EXPECT_EQ(2, n->op3->lenValue);
  n = compile("DIV 3 INTO 4 AT 1");
  EXPECT_EQ(4, n->op4->lenValue);
  EXPECT_EQ(kPosAbsolute, n->op2->posKind);
  n = compile("ADD 1 TO 10 13");
  EXPECT_EQ(9, n->op4->posValue);
  EXPECT_EQ(4, n->op4->lenValue);
  n = compile("ADD 5 TO 7");  // both packed literals: no error
  EXPECT_EQ(kPosAbsolute, n->op4->posKind);
  n = compile("MULT 2 AT 1 BY 2 AT 5 INTO 4 AT 9 TYPE B");
  EXPECT_EQ(0x22, n->arg);
  EXPECT_EQ(kTypeBinary, n->op1->dataType);
}

TEST_F(DataVerbs, GenAndTranslateTables) {
  StatementNode* n = compile("GEN 1 AT 1 TYPE C");
  EXPECT_EQ(0x23, n->arg);
  EXPECT_EQ(0, n->op3->posValue);
  EXPECT_EQ(26, n->op3->lenValue);
  // Without BASE the seed mixes the statement number with the clock.
  n = compile("GEN 1 AT 1 TYPE C BASE 'AB'");
  EXPECT_EQ(int32_t(0xC1C24000u), n->op4->posValue);
  n = compile("GEN 1 AT 1 TYPE C BASE X'01020304'");
  EXPECT_EQ(0x01020304, n->op4->posValue);
  n = compile("GEN 1 AT 1 TYPE C BASE ''");
  EXPECT_EQ(int32_t(0x40770000u), n->op4->posValue);

  // The first occurrence of a byte in the from-string wins.
  n = compile("TRAN P 1 LEN 10 'AA' 'XY'");
  ASSERT_NE(nullptr, n->op4);
  EXPECT_EQ('X', n->op4->address['A']);
  EXPECT_EQ('B', n->op4->address['B']);
  n = compile("TRAN P 1 LEN 10 'ab' EBCDIC 'AB'");
  EXPECT_EQ('A', n->op4->address[0x81]);
  EXPECT_EQ(upperTable(), compile("TRAN P 1 LEN 4 UPPER")->op4->address);
  EXPECT_EQ(printTable(), compile("TR P 1 LEN 4 PRINT")->op4->address);
  EXPECT_EQ(256, compile("TRAN P 1 LEN 4 TAB 100")->op4->lenValue);
}

}  // namespace
