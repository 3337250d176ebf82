/*
 * Compiles option statements one at a time and checks the settings they leave in global state: run
 * options, listing layout, fill characters and print heading. Each test starts from a fresh
 * compiler, but statements within a test build on each other, so their order matters. Table rows
 * and cases that need the defaults reset the compiler again first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stmt_helpers.h"

using namespace rsf;
using stmttest::compileText;

namespace {

class Options : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }

  // The heading text is read from two bytes into its line, the underline from the very start of
  // its own.
  std::string heading() { return std::string(reinterpret_cast<char*>(cmw + kHeadingLine + 2), 56); }
  std::string underline() { return std::string(reinterpret_cast<char*>(cmw + kUnderlineLine), 56); }
};

// The option leaves the current node empty, so the PRINT after it becomes statement 1 in that same
// node, still the head of the list.
TEST_F(Options, TakeNoNodeAndNoNumber) {
  EXPECT_EQ(0, compileText("OPTION TABSIN 4 TABSOUT=8").number);
  EXPECT_EQ(4, runOptions.tabsIn);
  EXPECT_EQ(8, runOptions.tabsOut);
  EXPECT_EQ(kKindEmpty, program.current->kind);
  EXPECT_EQ(1, compileText("PRINT").number);  // fills the same node
  EXPECT_EQ(program.head, program.current);
}

TEST_F(Options, Separator) {
  compileText("OPTION SEP=;");
  EXPECT_EQ(';', optSeparator());
  compileText("OPT SEP NO");
  EXPECT_EQ(0, optSeparator());
  EXPECT_TRUE(runOptions.separatorGiven);
  EXPECT_EQ(117, compileText("OPTIONS SEP ABC").error);
  compileText("OPTION SEP");  // no value: unchanged
  EXPECT_EQ(0, optSeparator());
}

// Each row checks all four settings, so a change that spills into another column is caught;
// untouched ones show 132, 100, 86 and 8. A value too small is error 6 but may still change the
// setting: PW=50 ends at 66 and DW 5 at 60.
TEST_F(Options, ListingLayout) {
  struct Case {
    const char* text;
    int error;
    int pageWidth;
    int dataWidth;
    int pageDepth;
    int recLen;
  };
  const Case cases[] = {
      {"OPTION PW=50", 6, 66, 100, 86, 8},
      {"OPTION PAGEWIDTH 100", 0, 100, 100, 86, 8},
      {"OPTION DW 5", 6, 132, 60, 86, 8},
      {"OPTION DATAWIDTH 80", 0, 132, 80, 86, 8},
      {"OPTION PD 5", 6, 132, 100, 86, 8},
      {"OPTION PAGEDEPTH 60", 0, 132, 100, 60, 8},
      {"OPTION PRRECLEN NO", 0, 132, 100, 86, 0},
      {"OPTION PRRECLEN YES", 0, 132, 100, 86, 8},
      {"OPTION PW 100 PW 120", 45, 100, 100, 86, 8},  // a keyword is taken once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    stmttest::freshCompiler();
    EXPECT_EQ(c.error, compileText(c.text).error);
    EXPECT_EQ(c.pageWidth, lst.pageWidth);
    EXPECT_EQ(c.dataWidth, lst.dataWidth);
    EXPECT_EQ(c.pageDepth, lst.pageDepth);
    EXPECT_EQ(c.recLen, lst.recLenDisplay);
  }
}

TEST_F(Options, DumpCharactersAndDumpAll) {
  compileText("OPTION DUMPENC=X");
  // Both characters share one 16-bit value, the first in the high byte: X is 58 and the colon 3A.
  EXPECT_EQ(0x583A, lst.dumpChars);  // the second character stays ':'
  compileText("OPTION DUMPENC '#$' DUMPALL");
  EXPECT_EQ(0x2324, lst.dumpChars);
  EXPECT_TRUE(lst.dumpAll);
  compileText("OPTION DUMPALL OFF");
  EXPECT_FALSE(lst.dumpAll);
  // A missing value and one of three characters are both refused, and the pair set earlier must
  // survive.
  EXPECT_EQ(167, compileText("OPTION DUMPENC").error);
  EXPECT_EQ(167, compileText("OPTION DUMPENC 'ABC'").error);
  EXPECT_EQ(0x2324, lst.dumpChars);
}

// 300 is below the 516 in force and changes nothing; 600 is above it and is taken.
TEST_F(Options, ContmaxOnlyRises) {
  compileText("OPTION CONTMAX=300");
  EXPECT_EQ(516, runOptions.contMax);
  compileText("OPTION CONTMAX 600");
  EXPECT_EQ(600, runOptions.contMax);
}

// ENVFAIL with a text also cancels the earlier NOENVVAR, and ENVVAR puts the failure mode back to
// Same after CANCEL.
TEST_F(Options, EnvironmentHandling) {
  compileText("OPTION NOENVVAR");
  EXPECT_TRUE(runOptions.noEnvVar);
  compileText("OPTION ENVFAIL 'N/A'");
  EXPECT_FALSE(runOptions.noEnvVar);
  EXPECT_EQ(EnvFail::Text, runOptions.envFail);
  EXPECT_STREQ("N/A", runOptions.envFailText);
  compileText("OPTION ENVFAIL NULL");
  EXPECT_EQ(EnvFail::Null, runOptions.envFail);
  compileText("OPTION ENVFAIL CANCEL");
  EXPECT_EQ(EnvFail::Cancel, runOptions.envFail);
  compileText("OPTION ENVVAR");
  EXPECT_EQ(EnvFail::Same, runOptions.envFail);
  EXPECT_EQ(161, compileText("OPTION ENVFAIL FOO").error);
  EXPECT_EQ(161, compileText("OPTION ENVFAIL").error);
}

TEST_F(Options, RunStateOptions) {
  compileText("OPTION W 100 RC_KEYNF 4 RDW NOBANNER");
  EXPECT_EQ(100, rsGetNative(kRsWorkLen));
  EXPECT_EQ(4, optRcKeyNotFound());
  EXPECT_FALSE(optNoRdw());
  EXPECT_FALSE(optBanner());
  compileText("OPTION NORDW BANNER");
  EXPECT_TRUE(optNoRdw());
  EXPECT_TRUE(optBanner());
  stmttest::freshCompiler();
  EXPECT_EQ(66, compileText("OPTION WORKLEN 10").error);
}

// In an ordinary statement the option sets the work fill and leaves the default fill blank. With
// argCount 0 it is the other way round, and fileFill records that a fill was given.
TEST_F(Options, FillDependsOnWhereTheOptionStands) {
  compileText("OPTION FILL='*'");
  EXPECT_EQ('*', optWorkFill());
  EXPECT_EQ(' ', optDefaultFill());
  EXPECT_FALSE(runOptions.fileFill);

  stmttest::freshCompiler();
  drv.argCount = 0;  // reading the installation options file
  compileText("OPTION PAD '*'");
  EXPECT_EQ(' ', optWorkFill());
  EXPECT_EQ('*', optDefaultFill());
  EXPECT_TRUE(runOptions.fileFill);
  compileText("OPTION NOFILL");
  EXPECT_FALSE(runOptions.fileFill);
  EXPECT_EQ(46, compileText("OPTION FILL 'AB'").error);
}

// The underline is as long as the heading: 11 dashes and 45 blanks for MONTHLY RUN. A heading of
// 60 characters is cut to 56.
TEST_F(Options, Heading) {
  compileText("OPTION HEAD='MONTHLY RUN'");
  EXPECT_EQ("MONTHLY RUN" + std::string(45, ' '), heading());
  EXPECT_EQ(std::string(11, '-') + std::string(45, ' '), underline());
  compileText("OPTION HEAD NO");
  EXPECT_EQ(std::string(56, ' '), heading());
  EXPECT_EQ(std::string(56, ' '), underline());
  compileText("OPTION H '" + std::string(60, 'X') + "'");
  EXPECT_EQ(std::string(56, 'X'), heading());

  // The installation options file does not know HEAD.
  stmttest::freshCompiler();
  drv.argCount = 0;
  EXPECT_EQ(45, compileText("OPTION HEAD 'X'").error);
}

TEST_F(Options, DefaultDirectory) {
  compileText("OPTION DEFDIR=c:\\Data");
  ASSERT_NE(nullptr, runOptions.defDir);
  EXPECT_STREQ("c:\\Data", runOptions.defDir);  // the case as typed
  compileText("READ IN.DAT");
  // Once a READ has named a file, a new directory is refused and the first one stays.
  EXPECT_EQ(169, compileText("OPTION DEFDIR=C:\\OTHER").error);
  EXPECT_STREQ("c:\\Data", runOptions.defDir);
}

TEST_F(Options, ReportAndIgnoredKeywords) {
  compileText("REPORT");
  EXPECT_TRUE(compilerState.report);
  stmttest::freshCompiler();
  EXPECT_EQ(0, compileText("OPTION R ABTRAP OFF Y4 EOF 'AB' PRTCTL").error);
  EXPECT_TRUE(compilerState.report);
  // ASA0, NOASA0, Y2 and Y4 spell one keyword, which is taken once.
  for (const char* twice : {"OPTION Y2 Y2", "OPTION Y2 Y4 ASA0", "OPTION NOASA0 ASA0"}) {
    // No reset is needed between these rows: a keyword is taken once per statement, and the
    // Separator test repeats SEP across statements freely.
    SCOPED_TRACE(twice);
    EXPECT_EQ(45, compileText(twice).error);
  }
  // EOF takes two characters, as 'AB' above; one or none is 67.
  EXPECT_EQ(67, compileText("OPTION EOF 'A'").error);
  EXPECT_EQ(67, compileText("OPTION EOF").error);
}

TEST_F(Options, DirectoryDefaults) {
  compileText("OPTION SORT N SUB 2");
  EXPECT_EQ('N', runOptions.dirSort);
  EXPECT_EQ(2, runOptions.dirDepth);
  EXPECT_EQ(166, compileText("OPTION SORT X").error);
}

}  // namespace
