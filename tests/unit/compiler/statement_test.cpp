#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fio/ffc.h"
#include "model/fieldref.h"
#include "stmt_helpers.h"

using namespace rsf;
using stmttest::compileText;

namespace {

class Statement : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }

  // Compiles each line; returns the numbers and errors as one text
  // ("1/0 0/17 ...") so a table row states the whole sequence.
  std::string run(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
      stmttest::Compiled c = compileText(l);
      if (!s.empty()) s += ' ';
      s += std::to_string(c.number) + "/" + std::to_string(c.error);
    }
    return s;
  }
};

// Kinds, numbering and the IF-structure order check over small programs.
TEST_F(Statement, StructureOrderAndNumbering) {
  struct Case {
    std::vector<std::string> lines;
    std::string results;  // number/error per line
    std::string kinds;    // kind of every node in list order
  };
  const Case cases[] = {
      {{"IF POS 1 = 'A'", "THEN PRINT", "ELSE WRITE OUT"}, "0/0 1/0 2/0", "423"},
      {{"PRINT", "ELSE PRINT"}, "1/0 2/17", "13"},
      // A THEN after a plain statement is a plain statement.
      {{"PRINT", "THEN PRINT"}, "1/0 2/0", "11"},
      {{"IF P 1 = 'A'", "PRINT"}, "0/0 1/17", "41"},
      {{"AND P 1 = 'A'"}, "0/17", "5"},
      {{"IF P 1 = 'A'", "OR P 2 = 'B'", "THEN EOJ", "ELSE IF P 3 = 'C'", "THEN PRINT"},
       "0/0 0/0 1/0 0/0 2/0",
       "46282"},
      {{"IF P 1 = 'A'", "THENIF P 2 = 'B'", "THEN PRINT"}, "0/0 0/0 1/0", "472"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + " ... " + c.lines.back());
    stmttest::freshCompiler();
    EXPECT_EQ(c.results, run(c.lines));
    std::string kinds;
    for (StatementNode* n = program.head; n != nullptr; n = n->next) {
      if (n->kind != kKindEmpty) kinds += char('0' + int(n->kind));
    }
    EXPECT_EQ(c.kinds, kinds);
  }
}

// A whole small program as the node list prints it.
TEST_F(Statement, ProgramAsText) {
  for (const char* line :
       {"READ IN.DAT", "IF P 1 = 'A'", "THEN PRINT TYPE D STOPAFT 3", "ELSE SPACE 2", "GOTO EOJ"}) {
    EXPECT_EQ(0, compileText(line).error) << line;
  }
  EXPECT_EQ(
      "#1 k1 op18 file op4=(pos=1:0)\n"
      "#-2 k4 op1 stop1 pad' ' op1=(pos=1:0 len=10:0) op2=(pos=19:0/02 len=1:1 type=3 lit=41)\n"
      "#2 k2 op74 sub11 arg31802 stop3 op4=(pos=1:0 len=2:0)\n"
      "#3 k3 op52 sub5 arg2\n"
      "#4 k1 op59\n",
      formatProgram());
}

TEST_F(Statement, ConditionTakesMinusTheNextNumber) {
  run({"PRINT", "IF P 1 = 'A'", "THEN PRINT"});
  StatementNode* cond = program.head->next;
  EXPECT_EQ(kKindIf, cond->kind);
  EXPECT_EQ(-2, cond->selid);
  EXPECT_EQ(2, cond->next->selid);
}

TEST_F(Statement, LabelNamesTheNodeOfTheNextStatement) {
  EXPECT_EQ("0/0 1/0 2/0", run({"LOOP1", "PRINT", "GOTO LOOP1"}));
  ASSERT_NE(nullptr, labelHead);
  EXPECT_STREQ("LOOP1", labelHead->name);
  EXPECT_EQ(program.head, labelHead->node);
  EXPECT_EQ(kOpPrint, program.head->opcode);
  EXPECT_EQ(labelHead, program.head->next->file);
  EXPECT_EQ(nullptr, labelHead->next);  // the reference found the same entry
}

TEST_F(Statement, LabelDefinedTwiceAndReferenceBeforeDefinition) {
  EXPECT_EQ("1/0 0/0 2/0 0/82", run({"GOTO L2", "L2", "PRINT", "L2"}));
  EXPECT_EQ(program.head->next, labelHead->node);
}

TEST_F(Statement, OneWordStatementsAreNoLabels) {
  struct Case {
    const char* text;
    unsigned char opcode;
  };
  const Case cases[] = {{"EOJ", kOpEoj},       {"PRINT", kOpPrint}, {"GG", kOpGotoGet},
                        {"RETURN", kOpReturn}, {"STOP", kOpEoj},    {"LOG", kOpLog}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    EXPECT_EQ(1, compileText(c.text).number);
    EXPECT_EQ(c.opcode, program.head->opcode);
    EXPECT_EQ(nullptr, labelHead);
  }
}

TEST_F(Statement, ListingPrefixAndSpacing) {
  // The label's line takes the spacing character, the statement after a
  // label keeps the blank, and a new group after an IF gets '0' again.
  compileText("LOOP1");
  EXPECT_EQ('0', cmw[kLineBuf]);
  EXPECT_TRUE(compilerState.labelMark);
  compileText("PRINT");
  EXPECT_EQ(' ', cmw[kLineBuf]);
  EXPECT_FALSE(compilerState.labelMark);
  compileText("PRINT");
  EXPECT_EQ(' ', cmw[kLineBuf]);  // same group of plain statements
  compileText("IF P 1 = 'A'");
  compileText("THEN PRINT");
  compileText("PRINT");
  EXPECT_EQ('0', cmw[kLineBuf]);  // plain after THEN starts a group
}

TEST_F(Statement, TimesAndStopaftAnywhere) {
  EXPECT_EQ(1, compileText("READ A STOPAFT 5 TIMES 2").number);
  EXPECT_EQ(5, program.head->stopAft);
  EXPECT_EQ(2, program.head->times);
  EXPECT_EQ(131, compileText("PRINT STOPAFT").error);
}

TEST_F(Statement, LogStopsAfterFiftyUnlessReplyOrStopaft) {
  compileText("LOG 'HELLO'");
  EXPECT_EQ(50, program.current->stopAft);
  compileText("LOG 'HELLO' STOP 3");
  EXPECT_EQ(3, program.current->stopAft);
  compileText("LOG 'ANSWER?' REPLY P 1 LEN 10");
  EXPECT_EQ(0, program.current->stopAft);
  ASSERT_NE(nullptr, program.current->op2);
  EXPECT_TRUE(consoleUsed);
}

TEST_F(Statement, PrintOperandDefaultsToTheRecord) {
  compileText("PRINT");
  ASSERT_NE(nullptr, program.head->op4);
  EXPECT_EQ(kPosConst, program.head->op4->posKind);
  EXPECT_EQ(0, program.head->op4->posValue);
  EXPECT_EQ(kLenLrecl, program.head->op4->lenKind);

  EXPECT_EQ(0, compileText("PRINT FROM 5 LEN 3").error);
  EXPECT_EQ(4, program.current->op4->posValue);
  EXPECT_EQ(kLenConst, program.current->op4->lenKind);
  EXPECT_EQ(3, program.current->op4->lenValue);
  EXPECT_EQ(0, compileText("PRINT FROM 5 20").error);
  EXPECT_EQ(16, program.current->op4->lenValue);

  compileText("PRINT L 20");  // a length alone prints from position 1
  EXPECT_EQ(kPosConst, program.current->op4->posKind);
  EXPECT_EQ(0, program.current->op4->posValue);
  EXPECT_EQ(20, program.current->op4->lenValue);
}

TEST_F(Statement, SystemNeedsItsCommand) {
  EXPECT_EQ(95, compileText("SYSTEM STOPAFT 1").error);
  EXPECT_EQ(0, compileText("SYSTEM 'ls'").error);
  EXPECT_EQ(kOpSystem, program.current->opcode);
  EXPECT_EQ(kPosAbsolute, program.current->op4->posKind);
  EXPECT_EQ(2, program.current->op4->lenValue);
}

// What follows a WRITE's file keywords is the record field, in place of the
// position-1 field the file definition gave it: one field or a quoted literal.
TEST_F(Statement, WriteTailReplacesTheRecordField) {
  struct Case {
    const char* text;
    int error;
    int posKind, posValue;  // posValue zero-based for kPosConst
    int lenKind, lenValue;
  };
  const Case cases[] = {
      {"WRITE OUT.TXT 2", 0, kPosConst, 1, kLenLrecl, 0},
      {"WRITE OUT.TXT 3 AT 2", 0, kPosConst, 1, kLenConst, 3},
      {"WRITE OUT.TXT P 4 LEN 5", 0, kPosConst, 3, kLenConst, 5},
      {"UPDATE OUT.TXT P 4 LEN 5", 0, kPosConst, 3, kLenConst, 5},
      {"WRITE OUT.TXT 'XY'", 0, kPosAbsolute, 0, kLenConst, 2},
      {"WRITE OUT.TXT XY", 42, 0, 0, 0, 0},
      {"WRITE OUT.TXT 2 3", 45, 0, 0, 0, 0},  // two operands, not one field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    ASSERT_EQ(c.error, compileText(c.text).error);
    if (c.error != 0) continue;
    const FieldRef* f = program.head->op4;
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(c.posKind, f->posKind);
    EXPECT_EQ(c.posValue, f->posValue);
    EXPECT_EQ(c.lenKind, f->lenKind);
    EXPECT_EQ(c.lenValue, f->lenValue);
    EXPECT_EQ(nullptr, f->next);
  }
}

TEST_F(Statement, CallParameters) {
  EXPECT_EQ(0, compileText("CALL DUPSTR P 1 LEN 4 'AB'").error);
  StatementNode* n = program.current;
  EXPECT_EQ(kOpCall, n->opcode);
  EXPECT_EQ(2, n->arg);
  ASSERT_NE(nullptr, n->op4);
  ASSERT_NE(nullptr, n->op4->next);  // the second parameter follows the first
  EXPECT_EQ(kPosAbsolute, n->op4->next->posKind);
  EXPECT_NE(nullptr, n->callParms);
  EXPECT_NE(nullptr, n->file);

  // A parameter is a position: P n needs no length, a length written stays
  // with the parameter it follows, and a parameter without one gets 1.
  struct Case {
    const char* text;
    int pos1, len1, pos2, len2;
  };
  const Case cases[] = {
      {"CALL X P 1", 1, 1, 0, 0},
      {"CALL X POS 3 P 7", 3, 1, 7, 1},
      {"CALL X P 2 P 5 LEN 4", 2, 1, 5, 4},
      {"CALL X P 2 LEN 3 POS 5", 2, 3, 5, 1},
      {"CALL X 4 P 9", 4, 1, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(0, compileText(c.text).error);
    FieldRef* p = program.current->op4;
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.pos2 == 0 ? 1 : 2, program.current->arg);
    EXPECT_EQ(kPosConst, p->posKind);
    EXPECT_EQ(c.pos1 - 1, p->posValue);
    EXPECT_EQ(kLenConst, p->lenKind);
    EXPECT_EQ(c.len1, p->lenValue);
    if (c.pos2 == 0) continue;
    ASSERT_NE(nullptr, p->next);
    EXPECT_EQ(c.pos2 - 1, p->next->posValue);
    EXPECT_EQ(kLenConst, p->next->lenKind);
    EXPECT_EQ(c.len2, p->next->lenValue);
  }

  // A length of two record-length terms takes a second term in the chain;
  // the next parameter follows that term.
  ASSERT_EQ(0, compileText("CALL X P 1 LEN L+L P 5").error);
  EXPECT_EQ(2, program.current->arg);
  FieldRef* lenTerm = program.current->op4->next;
  ASSERT_NE(nullptr, lenTerm);
  EXPECT_EQ(kLenLrecl, lenTerm->lenKind);
  ASSERT_NE(nullptr, lenTerm->next);
  EXPECT_EQ(4, lenTerm->next->posValue);

  std::string many = "CALL X";
  for (int i = 1; i <= 16; ++i) many += " " + std::to_string(i);
  EXPECT_EQ(0, compileText(many).error);
  EXPECT_EQ(16, program.current->arg);
  EXPECT_EQ(96, compileText(many + " 17").error);
}

TEST_F(Statement, WordsOfTheWholeStatement) {
  EXPECT_EQ(1, compileText("PRINT NOPTOT").number);
  EXPECT_TRUE(compilerState.nopTot);
  EXPECT_FALSE(compilerState.nopCtl);
  compileText("NOPRINT");
  EXPECT_TRUE(compilerState.nopCtl);
  compileText("PRTCTL");
  EXPECT_FALSE(compilerState.nopCtl);
  compileText("PRINT NOPCTL");
  EXPECT_TRUE(compilerState.nopCtl);
  // Other words beginning with NOP are left alone (here: a bare word where
  // a quoted literal would do).
  compilerState.nopTot = false;
  EXPECT_EQ(42, compileText("PRINT NOPE").error);
  EXPECT_FALSE(compilerState.nopTot);
}

TEST_F(Statement, EndAndCancelEndTheStatements) {
  EXPECT_EQ(0, compileText("END FAIL EOJ").number);
  EXPECT_EQ(kKindEnded, compilerState.prevKind);
  stmttest::freshCompiler();
  EXPECT_EQ(0, compileText("QUIT").number);
  EXPECT_EQ(kKindEnded, compilerState.prevKind);
  EXPECT_TRUE(compilerState.cancelled);
  EXPECT_EQ(999, msgState.reported);
}

TEST_F(Statement, RecognisedButUnsupported) {
  for (const char* text : {"EOF X", "CKPT X", "PDUMP", "EXIT X", "GOTO BOF", "GOTO DUMP", "GOTO PDUMP"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(1, compileText(text).error);
  }
}

TEST_F(Statement, IncludeNeedsAFileThatOpens) {
  EXPECT_EQ(156, compileText("INCLUDE no/such/file.ctl").error);
  EXPECT_FALSE(compilerState.includePending);
}

// EQU values replace later references; symbols refuse to be defined twice
// or to name themselves.
TEST_F(Statement, EquSubstitution) {
  EXPECT_EQ("0/0 1/0", run({"EQU FN MYFILE.DAT", "READ FN"}));
  ffc* f = fileNames.currentFile;
  ASSERT_NE(nullptr, f);
  EXPECT_STREQ("MYFILE", f->name);
  EXPECT_STREQ("DAT", f->ext);

  stmttest::freshCompiler();
  EXPECT_EQ(31, compileText("EQU X X").error);
  EXPECT_EQ(31, compileText("EQU Y").error);
  EXPECT_EQ(0, compileText("EQU Z 1").error);
  EXPECT_EQ(82, compileText("EQU Z 2").error);
  EXPECT_EQ(31, compileText("EQU 'Q' 2").error);
}

TEST_F(Statement, EquInsidePositionExpressions) {
  compileText("EQU OFS 5");
  EXPECT_EQ(0, compileText("PRINT P OFS+2 LEN 3").error);
  EXPECT_EQ(6, program.current->op4->posValue);
  EXPECT_EQ(0, compileText("PRINT P 20-OFS LEN 3").error);
  EXPECT_EQ(14, program.current->op4->posValue);
}

TEST_F(Statement, QuotedReferencesAreLeftForControlFileSymbols) {
  compileText("EQU NAME ABC");
  compileText("LOG 'NAME'");
  FieldRef* f = program.current->op4;
  ASSERT_EQ(kPosAbsolute, f->posKind);
  EXPECT_EQ(std::string("NAME"), std::string(reinterpret_cast<char*>(f->address), size_t(f->length)));
}

// Command-line symbols (%n) join with the rest of the word they stand in.
TEST_F(Statement, PositionalSymbolsJoinTheirWord) {
  drv.positionalCount = 2;
  compileText("EQU %1   IN", true);
  compileText("EQU %2   DAT", true);
  EXPECT_EQ(0, compileText("READ %1.%2").error);
  ffc* f = fileNames.currentFile;
  ASSERT_NE(nullptr, f);
  EXPECT_STREQ("IN", f->name);
  EXPECT_STREQ("DAT", f->ext);

  EXPECT_EQ(152, compileText("PRINT %3").error);
  EXPECT_NE(152, compileText("PRINT %3", true).error);
}

TEST_F(Statement, EnvironmentSymbols) {
  setenv("RSF_STMT_TEST_VAR", "ENVFILE.DAT", 1);
  unsetenv("RSF_STMT_MISSING");
  EXPECT_EQ(0, compileText("READ %RSF_STMT_TEST_VAR%").error);
  EXPECT_STREQ("ENVFILE", fileNames.currentFile->name);

  // A missing variable stays as written under ENVFAIL SAME.
  compileText("LOG '%RSF_STMT_MISSING%'");
  FieldRef* f = program.current->op4;
  EXPECT_EQ("%RSF_STMT_MISSING%", std::string(reinterpret_cast<char*>(f->address), size_t(f->length)));

  compileText("OPTION ENVFAIL 'N/A'");
  compileText("LOG '%RSF_STMT_MISSING%'");
  f = program.current->op4;
  EXPECT_EQ("N/A", std::string(reinterpret_cast<char*>(f->address), size_t(f->length)));
}

// The visible tokens after substitution and joining, with the count of
// tokens left: control-file symbols stand as tokens of their own, command-
// line and environment symbols join the word they stand in.
TEST_F(Statement, SubstitutedTokenLists) {
  drv.positionalCount = 1;
  compileText("EQU %1   IN", true);
  compileText("EQU X DEF");
  compileText("EQU Y 1 2");
  setenv("RSF_STMT_TEST_VAR", "ENV", 1);
  struct Case {
    const char* text;
    const char* tokens;  // visible tokens, each followed by '|'
    int left;
  };
  const Case cases[] = {
      {"PRINT X", "PRINT|DEF|", 2},
      {"PRINT ABC-X", "PRINT|ABC-|DEF|", 3},
      {"PRINT X+1", "PRINT|DEF|+1|", 3},
      {"PRINT Y", "PRINT|1|2|", 3},
      {"PRINT %1.DAT", "PRINT|IN.DAT|", 2},
      {"PRINT A%RSF_STMT_TEST_VAR%B", "PRINT|AENVB|", 2},
      {"PRINT MY-FILE.DAT", "PRINT|MY-FILE.DAT|", 2},
      {"PRINT 'X'", "PRINT|X|", 2},  // quoted: a control-file symbol stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string line = std::string(c.text) + "\n";
    std::memcpy(cmw + kLineBuf + kLineText, line.c_str(), line.size() + 1);
    std::memcpy(cmw + kStmtBuf, line.c_str(), line.size() + 1);
    tokenize(reinterpret_cast<char*>(cmw + kStmtBuf), '!');
    substituteSymbols();
    std::string seen;
    for (tk* t = tokState.head; t != nullptr && (t->markFlags & tk::endOfList) == 0; t = t->next) {
      if (tkHidden(t) || (t->lexFlags & tk::comment) != 0) continue;
      seen += std::string(t->text, size_t(t->len)) + "|";
    }
    EXPECT_EQ(c.tokens, seen);
    EXPECT_EQ(c.left, tokState.tokensLeft);
  }
}

TEST_F(Statement, EquRedefinesAnEnvironmentSymbolOnce) {
  unsetenv("RSF_STMT_MISSING");
  EXPECT_EQ(0, compileText("EQU %RSF_STMT_MISSING% DEFINED.DAT").error);
  EXPECT_EQ(0, compileText("READ %RSF_STMT_MISSING%").error);
  EXPECT_STREQ("DEFINED", fileNames.currentFile->name);
  EXPECT_EQ(82, compileText("EQU %RSF_STMT_MISSING% OTHER").error);
}

TEST_F(Statement, EqualCountChainStopsAfterOne) {
  compileText("READ IN.DAT");
  compileText("IF IN = 5");
  compileText("THEN PRINT");
  EXPECT_EQ(1, program.current->stopAft);
  compileText("PRINT");  // a plain statement ends the chain
  EXPECT_EQ(0, program.current->stopAft);
}

}  // namespace
