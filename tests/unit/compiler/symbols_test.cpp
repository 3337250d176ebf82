// The symbol table, the pointer-name table and the system-area names.
#include <gtest/gtest.h>

#include <string>

#include "compiler/symbols.h"
#include "operand_helpers.h"

using namespace rsf;
using optest::parse;

namespace {

class Symbols : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
};

// Pointer numbers: @ is 0, DIFF 1, statement pointers from 2 in order of
// first use, the same name always the same number.
TEST_F(Symbols, PointerNames) {
  EXPECT_EQ(0, pointerNumber("", 0));
  EXPECT_EQ(2, pointerNumber("A", 1));
  EXPECT_EQ(3, pointerNumber("B", 1));
  EXPECT_EQ(2, pointerNumber("A", 1));
  EXPECT_EQ("pos=4:0@3", parse("@B", opPositionOnly));
  EXPECT_EQ("pos=4:0@4", parse("@C", opPositionOnly));
  const char diff[] = {char(0xD1), char(0xFF)};
  EXPECT_EQ(1, pointerNumber(diff, 2));
  EXPECT_EQ(5, pointerNames.count);
  releasePointerNames();
  EXPECT_EQ(nullptr, pointerNames.head);
  EXPECT_EQ(5, pointerNames.count);
}

TEST_F(Symbols, SymbolTable) {
  EXPECT_EQ(nullptr, findSymbol("A", 1));
  char* name = addSymbol("ALPHA", 5);
  EXPECT_STREQ("ALPHA", name);
  SymbolEntry* a = symbols.current;
  addSymbol("BETA", 4);
  EXPECT_EQ(a, findSymbol("ALPHA", 5));
  EXPECT_EQ(a, symbols.current);
  EXPECT_EQ(nullptr, findSymbol("ALPH", 4));
  EXPECT_EQ(nullptr, findSymbol("alpha", 5));
  EXPECT_EQ(nullptr, findSymbol("", 0));
  addSymbol("+", 1);
  EXPECT_EQ(nullptr, findSymbol("+", 1));  // a lone sign is never a symbol
  EXPECT_EQ(symbols.tail, symbols.current);

  SystemArea area{};
  EXPECT_TRUE(findSystemArea("PAGECOUNT", &area));
  EXPECT_EQ(kPosCmw, area.kind);
  EXPECT_EQ(kRunState + kRsUxpgno, area.offset);
  EXPECT_TRUE(findSystemArea("RETSYS", &area));
  EXPECT_EQ(kRunState + kRsRetcms, area.offset);
  EXPECT_TRUE(findSystemArea("UXDW", &area));
  EXPECT_EQ(kRunState + kRsUxdw, area.offset);
  EXPECT_TRUE(findSystemArea("FT", &area));
  EXPECT_EQ(kPosPtr0Value, area.kind);
  EXPECT_FALSE(findSystemArea("UXLIN", &area));
  EXPECT_FALSE(findSystemArea("diff", &area));
}

}  // namespace
