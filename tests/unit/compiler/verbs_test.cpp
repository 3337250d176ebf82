/*
 * Compiles control statements one at a time with compileText and checks the StatementNode each one
 * leaves in the program list, or the error number noted for it. The fixture resets the process
 * state before each test; the table of statements and the LOG REPLY table reset it again for each
 * row, so that program.head is that row's own node. The tests of context compile several
 * statements on one state and look at program.current, so the order of their lines is part of what
 * they check: an OPTION, REPORT, IF or READ changes what a later statement becomes.
 */
#include <gtest/gtest.h>

#include <string>

#include "fio/ffc.h"
#include "model/fieldref.h"
#include "stmt_helpers.h"

using namespace rsf;
using stmttest::compileText;

namespace {

class Verbs : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
};

// One statement each: the opcode, subcode and argument it compiles to, or
// the error it is refused with.
TEST_F(Verbs, Table) {
  struct Case {
    const char* text;
    int opcode;
    int subcode;
    // What the argument holds depends on the verb. For SLEEP it is the time in seconds, so 2 MIN
    // is 120. For a PRINT or LOG with TYPE it is the two DUMPENC characters packed into one
    // number, the first in the high byte: '#$' gives 0x23 and 0x24, hence 0x2324, and a single X
    // replaces just the high byte, 0x7C3A becoming 0x583A.
    int arg;
    // The pending error after the statement, 0 for none. A refused statement still leaves a node,
    // so its row also states the opcode and what the fields hold then: SPACE -5 keeps subcode 5
    // and argument 0 beside error 7.
    int error;
  };
  // The PACK family shares its codes with the two-letter CV words: PACK is 52 like CVCD, PACKB 50
  // like CVCB, UNPK 67 like CVDC and UNPKB 35 like CVBC. CVA and CVE compile to kOpTranslate and
  // not to kOpConvert, with their conversion code still in the argument.
  const Case cases[] = {
      // Special GOTO targets take no label.
      {"GOTO EOJ", kOpEoj, 0, 0, 0},
      {"GOTO GET", kOpGotoGet, 0, 0, 0},
      {"GOTO CANCEL", kOpCancel, 0, 0, 0},
      {"GO TO EOJ", kOpEoj, 0, 0, 0},
      {"GO EOJ", kOpGoto, 0, 0, 18},
      {"GG", kOpGotoGet, 0, 0, 0},
      {"RET", kOpReturn, 0, 0, 0},
      {"STOP", kOpEoj, 0, 0, 0},
      {"NOW START", kOpStart, 0, 0, 0},
      {"NOW SUSP", kOpSusp, 0, 0, 0},
      // FLAG and SIGNAL need their event.
      {"FLAG EOM", kOpFlag, 1, 0, 0},
      {"SIGNAL EODISK", kOpFlag, 2, 0, 0},
      {"FLAG EOX", kOpFlag, 0, 0, 121},
      // SPACE and LINE: more than the page depth (86) or 256 is LINE 1.
      {"SPACE", kOpSpace, 5, 1, 0},
      {"SPACE 3", kOpSpace, 5, 3, 0},
      {"SPACE 86", kOpSpace, 5, 86, 0},
      {"SPACE 87", kOpLine, 6, 1, 0},
      {"SPACE 300", kOpLine, 6, 1, 0},
      {"LINE 10", kOpLine, 6, 10, 0},
      {"SPACE -5", kOpSpace, 5, 0, 7},
      {"NOW LINE", kOpLine, 6, 1, 0},
      // SLEEP counts seconds.
      {"SLEEP 3", kOpSleep, 0, 3, 0},
      {"SLEEP 5 SECS", kOpSleep, 0, 5, 0},
      {"SLEEP 2 MIN", kOpSleep, 0, 120, 0},
      {"SLEEP 1 HRS", kOpSleep, 0, 3600, 0},
      {"SLEEP 999999 HOURS", kOpSleep, 0, 0, 7},
      // Print types.
      {"PRINT", kOpPrint, 17, 0, 0},
      {"PRINT TYPE D", kOpPrint, 11, 0x7C3A, 0},
      {"PR TY H", kOpPrint, 18, 0x7C3A, 0},
      {"PRT TYPE MP", kOpPrint, 20, 0x7C3A, 0},
      {"SYSPRINT TYPE B", kOpPrint, 19, 0x7C3A, 0},
      {"PLOG TYPE DX", kOpPlog, 12, 0x7C3A, 0},
      {"LOG", kOpLog, 8, 0, 0},
      {"WTO TYPE N", kOpLog, 16, 0x7C3A, 0},
      {"TERM TYPE DE", kOpLog, 14, 0x7C3A, 0},
      {"SYSLOG TYPE DA", kOpLog, 13, 0x7C3A, 0},
      {"PRINT TYPE X", kOpPrint, 17, 0x7C3A, 22},
      {"PRINT TYPE D DUMPENC=X", kOpPrint, 11, 0x583A, 0},
      {"PRINT TYPE D DUMPENC '#$'", kOpPrint, 11, 0x2324, 0},
      {"PRINT DUMPENC 'ABC'", kOpPrint, 17, 0, 167},
      // The system command verbs.
      {"SYS 'ls'", kOpSystem, 0, 0, 0},
      {"CMS 'ls'", kOpSystem, 0, 0, 0},
      {"DOS 'ls'", kOpSystem, 0, 0, 0},
      {"UNIX 'ls'", kOpSystem, 0, 0, 0},
      // File verbs.
      {"RD A.DAT", kOpRead, 0, 0, 0},
      {"GET A.DAT", kOpRead, 0, 0, 0},
      {"INPUT FILE A.DAT", kOpRead, 0, 0, 0},
      {"REWRITE A.DAT", kOpUpdate, 0, 0, 0},
      {"OPEN A.DAT", kOpOpen, 0, 0, 0},
      {"CLOSE A.DAT", kOpClose, 0, 0, 0},
      {"OUT B.DAT", kOpWrite, 0, 0, 0},
      {"FILE B.DAT", kOpWrite, 0, 0, 0},
      {"MYFILE LRECL 80", kOpWrite, 0, 0, 0},
      // Mainframe verbs this system does not support.
      {"CHKP 1", kOpRead, 0, 0, 1},
      {"GHNP 1", kOpRead, 0, 0, 1},
      {"XRST 1", kOpRead, 0, 0, 1},
      {"EXIT 1", kOpUnsupported, 0, 0, 1},
      {"EXECV X", kOpExv, 0, 0, 1},
      {"CP 'Q'", kOpCp, 0, 0, 1},
      {"LOAD X", kOpLoad, 0, 0, 1},
      {"MARC X", kOpMarc, 0, 0, 1},
      {"SORT X", kOpSort, 0, 0, 1},
      {"STACK 'X'", kOpStack, 0, 0, 1},
      {"JECL 'X'", kOpJecl, 0, 0, 1},
      // Not supported yet: INSERT and DELETE.
      {"INSERT K.DAT", kOpInsert, 0, 0, 1},
      {"DELETE K.DAT", kOpDelete, 0, 0, 1},
      // The data statements and their codes: the operand type in arg,
      // the operator in subcode; F is no type of this system.
      {"MOVE P 1 LEN 2 TO P 5", kOpMove, 0, 0, 0},
      {"ADD 1 TO 4 AT 1", kOpAdd, 0, 0x44, 0},
      {"ADD 1 TO 4 AT 1 TYPE B", kOpAdd, 0, 0x22, 0},
      {"MULT 4 AT 1 BY 3 TYPE Z", kOpMult, 0, 0x77, 0},
      {"LRECL 80", kOpLrecl, 0, 0, 0},
      {"LEN = 2 AT 1 TYPE C", kOpLrecl, 0, 0x32, 0},
      {"RC = 4 AT 1 TYPE B", kOpRc, 0, 0x22, 0},
      {"@P1 = 5", kOpPtrAssign, 0, 0, 0},
      {"TRAN P 1 LEN 4 UPPER", kOpTranslate, 0, 0, 0},
      {"UPPER P 1 LEN 4", kOpTranslate, 0, 0, 0},
      {"LET P 1 LEN 2 XOR 'AB'", kOpAssign, 4, 0, 0},
      {"P 1 LEN 2 AND X'0F0F'", kOpAssign, 2, 0, 0},
      {"TOUCH 'A.DAT' '2026/01/01'", kOpTouch, 0, 0, 0},
      {"GEN 4 AT 1 TYPE B RANGE 1 10", kOpGen, 0, 0x22, 0},
      {"CVPZ P 1 LEN 4 TO P 10 LEN 7", kOpConvert, 0, 71, 0},
      {"CVB P 1 LEN 4 TO P 10 LEN 4", kOpConvert, 0, 66, 0},
      {"CVA P 1 LEN 4", kOpTranslate, 0, 81, 0},
      {"CVE P 1 LEN 4", kOpTranslate, 0, 21, 0},
      {"PACK P 1 LEN 4 TO P 10 LEN 3", kOpConvert, 0, 52, 0},
      {"PACKB P 1 LEN 4 TO P 10 LEN 4", kOpConvert, 0, 50, 0},
      {"UNPK P 1 LEN 4 TO P 10 LEN 7", kOpConvert, 0, 67, 0},
      {"UNPKB P 1 LEN 4 TO P 10 LEN 7", kOpConvert, 0, 35, 0},
      {"CVCF P 1 LEN 4 TO P 10 LEN 4", kOpConvert, 0, 54, 1},
      {"CVFC P 1 LEN 4 TO P 10 LEN 4", kOpConvert, 0, 99, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without the reset, program.head would stay at the first row's node, and labels, files and
    // options of earlier rows could change how this row compiles.
    stmttest::freshCompiler();
    stmttest::Compiled r = compileText(c.text);
    EXPECT_EQ(c.error, r.error);
    StatementNode* n = program.head;
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(c.opcode, n->opcode);
    EXPECT_EQ(c.subcode, n->subcode);
    EXPECT_EQ(c.arg, n->arg);
  }
}

// conversionCode is called with the bare word here, so these rows need no statement. A result of 0
// says that the word names no conversion.
TEST_F(Verbs, ConversionCodes) {
  struct Case {
    const char* word;
    int code;
  };
  // The codes follow 16 * from + to + 17, with A 0, B 1, C 2, D and P 3, E 4, Z 6 and H 7. CVPZ is
  // 16 * 3 + 6 + 17 = 71, and CVZP turns the two round to 116. A word with one letter implies the
  // other side: CVB has the code of D to B, 16 * 3 + 1 + 17 = 66, and CVH that of C to H, 56.
  const Case cases[] = {{"CVA", 81},
                        {"CVB", 66},
                        {"CVD", 36},
                        {"CVE", 21},
                        {"CVH", 56},
                        {"CVCD", 52},
                        {"CVCB", 50},
                        {"CVDC", 67},
                        {"CVBC", 35},
                        {"CVEA", 81},
                        {"CVAE", 21},
                        {"CVPZ", 71},
                        {"CVZP", 16 * 6 + 3 + 17},
                        {"CVHH", 16 * 7 + 7 + 17},
                        {"CVC", 0},
                        {"CVI", 0},
                        {"CVAI", 0},
                        {"CV", 0},
                        {"CVABC", 0},
                        {"CALL", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(c.code, conversionCode(c.word));
  }
}

TEST_F(Verbs, GotoAndGosubReferToLabels) {
  compileText("GOTO XYZ");
  StatementNode* n = program.current;
  EXPECT_EQ(kOpGoto, n->opcode);
  // For a jump the node's file field points to a LabelEntry, not to an ffc as it does for READ.
  // The reference itself makes the entry, and its node stays null because no statement labelled
  // XYZ has been compiled.
  ASSERT_NE(nullptr, n->file);
  EXPECT_STREQ("XYZ", static_cast<LabelEntry*>(n->file)->name);
  EXPECT_EQ(nullptr, static_cast<LabelEntry*>(n->file)->node);
  for (const char* text : {"DO XYZ", "GOSUB XYZ", "PERFORM XYZ", "GO TO XYZ"}) {
    SCOPED_TRACE(text);
    compileText(text);
    EXPECT_EQ(labelHead, program.current->file);
  }
  // The IF has to come first so that the THEN line has a condition to belong to. A GOTO with no
  // target is then refused with error 5.
  compileText("IF P 1 = 'A'");
  EXPECT_EQ(5, compileText("THEN GOTO").error);
}

TEST_F(Verbs, PageDepthDecidesWhenSpaceBecomesLine) {
  compileText("OPTION PD 300");
  compileText("SPACE 255");
  EXPECT_EQ(kOpSpace, program.current->opcode);
  EXPECT_EQ(255, program.current->arg);
  compileText("SPACE 256");
  EXPECT_EQ(kOpLine, program.current->opcode);
  EXPECT_EQ(1, program.current->arg);
}

TEST_F(Verbs, PrintUnderReportAndDumpAll) {
  compileText("PRINT TYPE D DUMPALL");
  EXPECT_EQ(kRfDumpAll, program.current->rflags);
  EXPECT_FALSE(lst.dumpAll);  // the statement's own setting only
  // The option works as a default for later PRINT statements, so the next one gets the flag
  // without naming DUMPALL, and DUMPALL NO on a statement overrides it.
  compileText("OPTION DUMPALL");
  compileText("PRINT TYPE D");
  EXPECT_EQ(kRfDumpAll, program.current->rflags);
  compileText("PRINT TYPE D DUMPALL NO");
  EXPECT_EQ(0, program.current->rflags);
  // After REPORT the print type gives way: TYPE D, subcode 11 in the table above, and a plain LOG,
  // subcode 8 there, both compile to kPrintReport.
  compileText("REPORT");
  compileText("PRINT TYPE D");
  EXPECT_EQ(kPrintReport, program.current->subcode);
  compileText("LOG");
  EXPECT_EQ(kPrintReport, program.current->subcode);
}

TEST_F(Verbs, LogClear) {
  compileText("LOG CLEAR");
  // The test is for equality and not for a single bit, so it also fails when LOG CLEAR sets a
  // further flag on the node.
  EXPECT_EQ(kNfLogClear, program.current->flags);
  EXPECT_TRUE(consoleUsed);
}

// The reply field and the shown field each keep their own length wherever
// REPLY stands: a length keyword belongs to the field it follows.
TEST_F(Verbs, LogReplyFieldKeepsItsOwnLength) {
  struct Case {
    const char* text;
    int replyPos, replyLen;  // op2, position as written
    int shownPos, shownLen;  // op4
  };
  const Case cases[] = {
      {"LOG P 1 L 15 REPLY P 1 L 6", 1, 6, 1, 15},
      {"LOG REPLY P 1 L 6 P 3 LEN 15", 1, 6, 3, 15},
      {"LOG P 20 LEN 9 REPLY P 40 LEN 4", 40, 4, 20, 9},
      {"LOG 'QUESTION?' REPLY P 1 L 6", 1, 6, 1, 9},
      {"LOG P 2 L 15 REPLY 6", 1, 6, 2, 15},  // a length alone answers at position 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    ASSERT_EQ(0, compileText(c.text).error) << formatNode(program.head);
    StatementNode* n = program.head;
    ASSERT_NE(nullptr, n->op2);
    ASSERT_NE(nullptr, n->op4);
    EXPECT_EQ(kPosConst, n->op2->posKind);
    // Positions are written from 1 and stored from 0, so P 40 is held as 39. Lengths are stored as
    // written.
    EXPECT_EQ(c.replyPos - 1, n->op2->posValue);
    EXPECT_EQ(kLenConst, n->op2->lenKind);
    EXPECT_EQ(c.replyLen, n->op2->lenValue);
    // A literal has no constant position to compare, so the 'QUESTION?' row checks only its
    // length, the 9 characters between the quotes.
    if (n->op4->posKind == kPosConst) {
      EXPECT_EQ(c.shownPos - 1, n->op4->posValue);
    }
    EXPECT_EQ(kLenConst, n->op4->lenKind);
    EXPECT_EQ(c.shownLen, n->op4->lenValue);
  }
}

TEST_F(Verbs, StartAndSuspAreRecorded) {
  // Alone on a line both words would be labels.
  compileText("NOW SUSP");
  EXPECT_TRUE(compilerState.suspUsed);
  EXPECT_FALSE(compilerState.startUsed);
  compileText("NOW START");
  EXPECT_TRUE(compilerState.startUsed);
}

TEST_F(Verbs, StatementWithoutVerbIsADefaultWrite) {
  compileText("MYFILE LRECL 80");
  EXPECT_EQ(kOpWrite, program.current->opcode);
  // The mark describes the latest statement only: the WRITE with its verb written out clears it
  // again.
  EXPECT_TRUE(compilerState.defaultStatement);
  compileText("WRITE MYFILE");
  EXPECT_FALSE(compilerState.defaultStatement);
  // A single word is a label, not a file.
  compileText("OTHER");
  EXPECT_STREQ("OTHER", labelHead->name);
}

TEST_F(Verbs, CancelInsideAnIfIsTheCancelVerb) {
  compileText("IF P 1 = 'A'");
  // The THEN line is statement 1 although an IF line was compiled before it. CANCEL becomes a node
  // to be run, and compilerState.cancelled stays false.
  EXPECT_EQ(1, compileText("THEN CANCEL").number);
  EXPECT_EQ(kOpCancel, program.current->opcode);
  EXPECT_FALSE(compilerState.cancelled);
}

TEST_F(Verbs, CatContinuesTheReadBeforeIt) {
  compileText("READ A.DAT");
  // The READ node and its file are kept here because CAT moves both program.current and
  // fileNames.currentFile on.
  StatementNode* read = program.current;
  ffc* first = fileNames.currentFile;
  // CAT returns statement number 0 and marks two places instead: kNfCat on the READ's node and
  // kRoCat on the file it adds. The PRINT below therefore gets number 2, right after the READ.
  EXPECT_EQ(0, compileText("CAT B.DAT").error);
  EXPECT_EQ(kNfCat, read->flags & kNfCat);
  EXPECT_TRUE(compilerState.catMark);
  ffc* second = fileNames.currentFile;
  ASSERT_NE(first, second);
  EXPECT_EQ(kRoCat, second->rdwopts & kRoCat);
  EXPECT_EQ(first, read->file);         // the READ still starts with its first file
  EXPECT_EQ(kKindEmpty, program.current->kind);  // CAT itself takes no node

  EXPECT_EQ(2, compileText("PRINT").number);
  // The PRINT now stands between the READ and this CAT, so there is no read directly before it to
  // continue, and error 86 is noted.
  EXPECT_EQ(86, compileText("CAT C.DAT").error);
}

}  // namespace
