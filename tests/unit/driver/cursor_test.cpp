// Token cursor: keyword matching, consuming, stepping back, and the symbol
// marks consumed together with a substituted value.
#include "compiler/cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/options.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "driver/rundriver.h"
#include "model/cmw.h"
#include "report/message.h"

namespace rsf {
namespace {

void statement(const std::string& s) {
  std::memcpy(cmw + kLineBuf + kLineText, s.c_str(), s.size() + 1);
  std::memcpy(cmw + kStmtBuf, s.c_str(), s.size() + 1);
  tokenize(reinterpret_cast<char*>(cmw + kStmtBuf), '!');
  rewind();
}

std::string text(const tk* t) {
  return t == nullptr ? "(none)" : std::string(t->text, size_t(t->len));
}
std::string text(const char* s) { return s == nullptr ? "(none)" : std::string(s); }

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    startUp(nullptr);
    runOptions.noEnvVar = true;
  }
};

TEST_F(Cursor, MatchKeyword) {
  struct Case {
    const char* stmt;
    const char* aliases;
    const char* want;  // matched text, or "(none)"
  };
  const Case cases[] = {
      {"READ IN\n", "RD,READ", "READ"},        {"rd IN\n", "RD,READ", "RD"},
      {"'READ' IN\n", "RD,READ", "(none)"},     // quoted words are no keywords
      {"LENGTH 5\n", "L,LEN,LRECL", "(none)"},  // lengths differ
      {"LEN 5\n", "L,LEN,LRECL", "LEN"},       {"LE 5\n", "L,LEN,LRECL", "(none)"},
      {"READ-1\n", "READ", "(none)"},  // a piece of a split word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    statement(c.stmt);
    int left = tokState.tokensLeft;
    char* got = matchKeyword(c.aliases);
    EXPECT_EQ(c.want, text(got));
    EXPECT_EQ(got == nullptr ? left : left - 1, tokState.tokensLeft);
  }
}

TEST_F(Cursor, MatchMovesOnAndStepBackPutsItBack) {
  statement("READ IN.DAT\n");
  ASSERT_NE(nullptr, matchKeyword("RD,READ"));
  EXPECT_EQ("IN.DAT", text(current()));
  EXPECT_EQ(1, tokState.tokensLeft);
  EXPECT_EQ("READ", text(stepBack()));
  EXPECT_EQ("READ", text(current()));
  EXPECT_EQ(2, tokState.tokensLeft);
  // Another parser can now take it.
  EXPECT_EQ("READ", text(matchKeyword("READ")));
}

TEST_F(Cursor, StepBackWithNothingConsumed) {
  statement("PRINT\n");
  EXPECT_EQ(nullptr, stepBack());
  EXPECT_EQ("PRINT", text(current()));
}

TEST_F(Cursor, FindKeywordAnywhere) {
  statement("PRINT STOPAFT 5 TYPE D\n");
  EXPECT_EQ("5", text(findKeyword("STOPAFT,STOP,S")));
  EXPECT_EQ("5", text(current()));
  EXPECT_EQ(4, tokState.tokensLeft);
  consume();
  EXPECT_EQ("D", text(findKeyword("TYPE")));

  // A keyword that is the last token gives the empty text, not none.
  statement("PRINT STOPAFT\n");
  const char* v = findKeyword("STOPAFT,STOP,S");
  ASSERT_NE(nullptr, v);
  EXPECT_STREQ("", v);
  EXPECT_EQ(nullptr, current());

  // No match: none, and the cursor stays.
  statement("PRINT\n");
  EXPECT_EQ(nullptr, findKeyword("STOPAFT,STOP,S"));
  EXPECT_EQ("PRINT", text(current()));

  // Quoted texts are skipped.
  statement("PRINT 'S' S 3\n");
  EXPECT_EQ("3", text(findKeyword("STOPAFT,STOP,S")));
}

TEST_F(Cursor, RewindAndEndOfStatement) {
  statement("A B\n");
  consume();
  consume();
  EXPECT_EQ(0, tokState.tokensLeft);
  EXPECT_EQ(nullptr, current());
  EXPECT_EQ(nullptr, rewind());
  EXPECT_EQ(nullptr, findKeyword("A"));

  statement("A B C\n");
  consume();
  rewind();
  EXPECT_EQ("B", text(current()));  // the first token not yet consumed
}

TEST_F(Cursor, ConsumeAtTheEndIsALogicError) {
  EXPECT_EXIT(
      {
        statement("A\n");
        consume();
        consume();
      },
      ::testing::ExitedWithCode(3202 & 0xFF), "Logic Error=3202");
}

// A substituted kind-1 value as the statement compiler leaves it: a hidden
// reference, the value tokens, a hidden end mark.
TEST_F(Cursor, ValueIsConsumedWithItsMarks) {
  addSymbol("SYM", 3);
  statement("A R V1 V2 E B\n");
  tk* a = tokState.head;
  tk* r = a->next;
  tk* v1 = r->next;
  tk* v2 = v1->next;
  tk* e = v2->next;
  r->markFlags |= tk::symbolRef;
  e->markFlags |= tk::valueEnd;
  v1->markFlags |= tk::foreign;
  v2->markFlags |= tk::foreign;
  tokState.tokensLeft = 4;  // A, V1, V2, B: the marks do not count
  rewind();
  EXPECT_EQ("A", text(consume()));
  EXPECT_EQ("V1", text(current()));  // the reference is hidden
  consume();
  EXPECT_EQ(0, r->lexFlags & tk::consumed);
  consume();  // V2: the last value token takes both marks with it
  EXPECT_NE(0, r->lexFlags & tk::consumed);
  EXPECT_NE(0, e->lexFlags & tk::consumed);
  EXPECT_EQ("B", text(current()));
  EXPECT_EQ(1, tokState.tokensLeft);
  EXPECT_EQ(v2, tokState.lastConsumed);
}

TEST_F(Cursor, ReadNumber) {
  statement("80\n");
  EXPECT_EQ(80, readNumber());
  EXPECT_EQ(0, pendingError());
  statement("@PTR\n");
  EXPECT_EQ(0, readNumber());
  EXPECT_EQ(7, pendingError());
}

TEST_F(Cursor, ReadWorkLen) {
  statement("READ IN WORKLEN 200\n");
  readWorkLen(100);
  EXPECT_EQ(200, rsGetNative(kRsWorkLen));
  EXPECT_EQ(0, pendingError());
  // Once set, a later WORKLEN is left alone.
  statement("W 300\n");
  readWorkLen(100);
  EXPECT_EQ(200, rsGetNative(kRsWorkLen));

  rsSetNative(kRsWorkLen, 0);
  statement("W=50\n");
  readWorkLen(100);
  EXPECT_EQ(66, pendingError());
}

}  // namespace
}  // namespace rsf
