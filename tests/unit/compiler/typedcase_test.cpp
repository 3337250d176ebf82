// File names that reach a statement through a symbol keep the letters they
// were typed in, while everything the control language compares (keywords,
// labels, ddnames) still sees the upper-cased words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/statement.h"
#include "fio/ffc.h"
#include "stmt_helpers.h"

namespace {

using namespace rsf;
using stmttest::compileText;
using stmttest::cwdBase;

class TypedCase : public ::testing::Test {
 protected:
  void SetUp() override {
    stmttest::freshCompiler();
    unsetenv("RSF_CASE_UNSET");
    drv.positionalCount = 2;
  }
};

struct Definition {
  const char* text;
  bool commandLine;
};

TEST_F(TypedCase, FileNamesThroughSymbols) {
  struct Case {
    std::vector<Definition> defs;
    const char* use;
    const char* path;  // after the base directory
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {{{"EQU %1   low.dat", true}}, "READ %1", "", "low", "dat"},
      {{{"EQU INF low.dat", false}}, "READ INF", "", "low", "dat"},
      // A value that was a split word on its own line.
      {{{"EQU %1   my-file.dat", true}}, "READ %1", "", "my-file", "dat"},
      // A value defined through another symbol keeps the first definition's letters.
      {{{"EQU A Low.Dat", false}, {"EQU B A", false}}, "READ B", "", "Low", "Dat"},
      {{{"EQU %1   low.dat", true}, {"EQU C %1", false}}, "READ C", "", "low", "dat"},
      // Joined with the written rest of the word: both parts as typed.
      {{{"EQU %1   sub", true}}, "READ %1\\Mixed.Txt", "sub\\", "Mixed", "Txt"},
      {{{"EQU %1   low", true}, {"EQU %2   dat", true}}, "READ %1.%2", "", "low", "dat"},
      // An environment symbol that EQU redefines.
      {{{"EQU %RSF_CASE_UNSET% Env.dat", false}}, "READ %RSF_CASE_UNSET%", "", "Env", "dat"},
      // A DSN-form ddname keeps the letters too; the name is the ddname.
      {{{"EQU DD InDd", false}}, "READ DD DSN 'x.dat'", "", "InDd", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use);
    stmttest::freshCompiler();
    drv.positionalCount = 2;
    for (const Definition& d : c.defs) ASSERT_EQ(0, compileText(d.text, d.commandLine).error) << d.text;
    ASSERT_EQ(0, compileText(c.use).error);
    const ffc* f = fileNames.currentFile;
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ(c.name, f->name);
    EXPECT_STREQ(c.ext, f->ext);
    if (f->dsnfield == nullptr) {
      EXPECT_EQ(cwdBase() + c.path, f->pth);
    }
  }
}

TEST_F(TypedCase, DefaultDirectoryThroughASymbol) {
  ASSERT_EQ(0, compileText("EQU %1   c:\\Data\\In", true).error);
  ASSERT_EQ(0, compileText("OPTION DEFDIR=%1").error);
  ASSERT_NE(nullptr, runOptions.defDir);
  EXPECT_STREQ("c:\\Data\\In", runOptions.defDir);
  ASSERT_EQ(0, compileText("READ low.dat").error);
  EXPECT_STREQ("C:\\Data\\In\\", firstFile()->pth);
}

// Only file names take the typed letters: keywords and labels put in by a
// symbol are the upper-cased words, and a file named again through a
// symbol is matched the way a written name is.
TEST_F(TypedCase, ComparisonsStayUpperCase) {
  ASSERT_EQ(0, compileText("EQU V print").error);
  ASSERT_EQ(0, compileText("EQU LBL loop").error);
  EXPECT_GT(compileText("V").number, 0);
  EXPECT_EQ(kOpPrint, program.current->opcode);
  EXPECT_EQ(0, compileText("LBL").number);
  ASSERT_NE(nullptr, labelHead);
  EXPECT_STREQ("LOOP", labelHead->name);

  ASSERT_EQ(0, compileText("EQU %1   low.dat", true).error);
  ASSERT_EQ(0, compileText("EQU INF low.dat").error);
  ASSERT_EQ(0, compileText("READ %1").error);
  EXPECT_EQ(0, compileText("CLOSE INF").error);  // the same file, the same letters
  EXPECT_EQ(fileNames.currentFile, firstFile());
  EXPECT_EQ(0, compileText("CLOSE low").error);  // by ddname, case ignored
  EXPECT_EQ(fileNames.currentFile, firstFile());
  EXPECT_EQ(158, compileText("CLOSE LOW.DAT").error);
}

// The joined typed text belongs to its token slot and goes with it: reusing
// the slots statement after statement takes no more storage than a name
// written out.
TEST_F(TypedCase, JoinedTypedTextIsReleasedWithItsSlot) {
  ASSERT_EQ(0, compileText("EQU %1   low", true).error);
  auto growth = [](const char* stmt) {
    compileText(stmt);
    compileText(stmt);
    StorageCounts a = storageCounts();
    compileText(stmt);
    StorageCounts b = storageCounts();
    return (b.allocations - b.releases) - (a.allocations - a.releases);
  };
  int written = growth("READ lowx.dat");
  EXPECT_EQ(written, growth("READ %1.dat"));
  EXPECT_EQ(written, growth("READ x%1.dat"));
}

}  // namespace
