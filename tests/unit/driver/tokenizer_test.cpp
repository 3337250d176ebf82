// Tokenizer: statements and the tokens, flags and results they give.
#include "compiler/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/options.h"
#include "compiler/symbols.h"
#include "driver/rundriver.h"
#include "model/cmw.h"
#include "report/message.h"

namespace rsf {
namespace {

// Puts a statement where the driver puts it: the line buffer from byte 10
// and its copy in the statement buffer.
char* place(const std::string& s) {
  std::memcpy(cmw + kLineBuf + kLineText, s.c_str(), s.size() + 1);
  std::memcpy(cmw + kStmtBuf, s.c_str(), s.size() + 1);
  return reinterpret_cast<char*>(cmw + kStmtBuf);
}

std::string flags(const tk* t) {
  std::string f;
  if (t->lexFlags & tk::quoted1) f += '\'';
  if (t->lexFlags & tk::quoted2) f += '"';
  if (t->lexFlags & tk::hex) f += 'x';
  if (t->lexFlags & tk::word) f += 'w';
  if (t->lexFlags & tk::last) f += 'L';
  if (t->lexFlags & tk::bad) f += 'B';
  if (t->lexFlags & tk::comment) f += 'C';
  if (t->markFlags & tk::afterEquals) f += '=';
  if (t->markFlags & tk::afterComma) f += ',';
  if (t->bldFlags & tk::wasSplit) f += 's';
  if (t->bldFlags & tk::continued) f += '+';
  return f;
}

// Every token up to the end marker as "text[flags]", blank-separated;
// bytes outside the printable range as \xHH.
std::string tokens() {
  std::string out;
  for (tk* t = tokState.head; t != nullptr && (t->markFlags & tk::endOfList) == 0; t = t->next) {
    if (!out.empty()) out += ' ';
    for (int32_t i = 0; i < t->len; ++i) {
      unsigned char c = static_cast<unsigned char>(t->text[i]);
      if (c >= 0x20 && c < 0x7F) {
        out += char(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      }
    }
    out += '[' + flags(t) + ']';
  }
  return out;
}

class Tokenizer : public ::testing::Test {
 protected:
  void SetUp() override {
    startUp(nullptr);
    runOptions.noEnvVar = false;
    runOptions.envFail = EnvFail::Same;
  }
};

TEST_F(Tokenizer, StatementsGiveTokensAndFlags) {
  struct Case {
    const char* text;
    char sep;
    const char* want;
    int left;
  };
  const Case cases[] = {
      {"READ FILE=A,LRECL=80\n", '!', "READ[w] FILE[w] A[w=] LRECL[w,] 80[w=]", 5},
      {"read in.dat\n", '!', "READ[w] IN.DAT[w]", 2},
      {"IF P 1 = 'A'\n", '!', "IF[w] P[w] 1[w] A[\'=]", 4},
      {"'It''s'\n", '!', "It's[']", 1},
      {"\"say \"\"hi\"\"\"\n", '!', "say \"hi\"[\"]", 1},
      {"''\n", '!', "[']", 1},
      {"X'C1 C2,C3'\n", '!', "\\xC1\\xC2\\xC3['x]", 1},
      {"X'ABC'\n", '!', "\\x0A\\xBC['x]", 1},
      {"x\"f0\"\n", '!', "\\xF0[\"x]", 1},
      {"C'abc'\n", '!', "C[w] abc[']", 2},
      {"PRINT * note here\n", '!', "PRINT[w] * note here[C]", 1},
      {"PRINT * say 'a!b' here!NEXT\n", '!', "PRINT[w] * say 'a!b' here[LC]", 1},
      {"PRINT * note!NEXT\n", '!', "PRINT[w] * note[LC]", 1},
      {"* note!still note\n", 0, "* note!still note[C]", 0},
      {"*< note!still note\n", '!', "*< note!still note[C]", 0},
      {"ABC%X%+1\n", '!', "ABC[ws+] %X%[w+] +[w+] 1[w]", 1},
      {"P L-9\n", '!', "P[w] L[ws+] -[w+] 9[w]", 2},
      {"'A%1B'\n", '!', "A[\'s+] %1[w+] B[w]", 1},
      {"'A-B'\n", '!', "A-B[']", 1},
      {"A=,B\n", '!', "A[w] B[w=,]", 2},
      {"WRITE B!\n", '!', "WRITE[w] B[wL]", 2},
      {"  \n", '!', "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    runOptions.noEnvVar = true;  // no environment symbols for this table
    tokenize(place(c.text), c.sep);
    EXPECT_EQ(c.want, tokens());
    EXPECT_EQ(c.left, tokState.tokensLeft);
    EXPECT_EQ(c.left, tokState.tokenTotal);
    EXPECT_EQ(0, pendingError());
  }
}

TEST_F(Tokenizer, SeparatorEndsTheStatement) {
  char* text = place("READ A!WRITE B\n");
  char* next = tokenize(text, '!');
  ASSERT_NE(nullptr, next);
  EXPECT_STREQ("WRITE B\n", next);
  EXPECT_EQ("READ[w] A[wL]", tokens());
  // The rest is the next statement.
  EXPECT_EQ(nullptr, tokenize(next, '!'));
  EXPECT_EQ("WRITE[w] B[w]", tokens());

  // A separator after a blank leaves an empty token that is the end marker.
  next = tokenize(place("PRINT !/*\n"), '!');
  ASSERT_NE(nullptr, next);
  EXPECT_STREQ("/*\n", next);
  EXPECT_EQ("PRINT[w]", tokens());
  EXPECT_EQ(1, tokState.tokensLeft);
  EXPECT_NE(0, tokState.cur->markFlags & tk::endOfList);

  // Without a separator character '!' is text.
  EXPECT_EQ(nullptr, tokenize(place("OPTION SEP=!\n"), 0));
  EXPECT_EQ("OPTION[w] SEP[w] ![w=]", tokens());
}

TEST_F(Tokenizer, CommentTokenIsKeptAndNotCounted) {
  tokenize(place("PRINT  *> my print\n"), '!');
  ASSERT_NE(nullptr, tokState.commentToken);
  EXPECT_EQ(std::string("*> my print"),
            std::string(tokState.commentToken->text, size_t(tokState.commentToken->len)));
  EXPECT_NE(0, tokState.commentToken->lexFlags & tk::consumed);
  EXPECT_EQ(1, tokState.tokensLeft);
}

TEST_F(Tokenizer, LinePositionsPointIntoTheLineBuffer) {
  tokenize(place("WRITE 'a''b' OUT\n"), '!');
  const char* line = reinterpret_cast<const char*>(cmw + kLineBuf);
  tk* w = tokState.head;
  tk* q = w->next;
  tk* o = q->next;
  EXPECT_EQ(10, w->linePos - line);
  EXPECT_EQ(17, q->linePos - line);
  // The doubled quote took one byte out of the statement text; the line
  // buffer still has it, so OUT stands one column further right there.
  EXPECT_EQ(23, o->linePos - line);
  EXPECT_EQ(0, std::memcmp(o->linePos, "OUT", 3));
  EXPECT_EQ(1, tokState.squeezed);
}

TEST_F(Tokenizer, LexicalErrorsNote27AndMarkTheToken) {
  struct Case {
    const char* text;
    const char* badText;  // the token marked bad, as far as the line goes
  };
  const Case cases[] = {
      {"PRINT 'abc'd MORE\n", "abc'd MORE"}, {"PRINT 'abc\n", "abc"},
      {"PRINT X'1G' B\n", "X'1G' B"},        {"PRINT X'C1\n", "X'C1"},
      {"PRINT X'C1'Z\n", "\xC1'Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    errnote(0);
    EXPECT_EQ(nullptr, tokenize(place(c.text), '!'));
    EXPECT_EQ(27, pendingError());
    tk* bad = tokState.head->next;
    ASSERT_NE(nullptr, bad);
    EXPECT_NE(0, bad->lexFlags & tk::bad);
    EXPECT_EQ(std::string(c.badText), std::string(bad->text, size_t(bad->len)));
    EXPECT_EQ(bad, tokState.errorToken);
  }
}

TEST_F(Tokenizer, LexicalErrorReplacesAPendingNumber) {
  errnote(45);
  tokenize(place("'open\n"), '!');
  EXPECT_EQ(27, pendingError());
}

TEST_F(Tokenizer, TokenLongerThanContMax) {
  std::string word(517, 'A');
  tokenize(place(word.substr(0, 400) + "\n"), '!');
  EXPECT_EQ(0, pendingError());
  runOptions.contMax = 300;
  tokenize(place(word.substr(0, 301) + " NEXT\n"), '!');
  EXPECT_EQ(27, pendingError());
  // Nothing after the long token is read.
  EXPECT_EQ(word.substr(0, 301) + "[wB]", tokens());
  runOptions.contMax = 516;
}

TEST_F(Tokenizer, EnvironmentSymbolsAreMadeOnce) {
  resetSymbols();
  setenv("RSFTESTVAR", "value1", 1);
  tokenize(place("READ %RSFTESTVAR%\n"), '!');
  SymbolEntry* e = findSymbol("%RSFTESTVAR%", 12);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(kSymEnv, e->kind);
  ASSERT_NE(nullptr, e->value);
  EXPECT_EQ(std::string("value1"), std::string(e->value->text, size_t(e->value->len)));
  EXPECT_EQ(tk::symbolRef | tk::valueEnd | tk::valueToken, e->value->markFlags & 0x0F);
  EXPECT_EQ(0, e->symFlags & kSymUndefined);
  // A later statement finds the same entry; the variable is not read again.
  setenv("RSFTESTVAR", "value2", 1);
  tokenize(place("WRITE %RSFTESTVAR%\n"), '!');
  EXPECT_EQ(e, findSymbol("%RSFTESTVAR%", 12));
  EXPECT_EQ(std::string("value1"), std::string(e->value->text, size_t(e->value->len)));
  unsetenv("RSFTESTVAR");
}

TEST_F(Tokenizer, MissingEnvironmentVariable) {
  resetSymbols();
  unsetenv("RSFNOSUCHVAR");
  tokenize(place("READ %RSFNOSUCHVAR%\n"), '!');
  SymbolEntry* e = findSymbol("%RSFNOSUCHVAR%", 14);
  ASSERT_NE(nullptr, e);
  EXPECT_NE(0, e->symFlags & kSymUndefined);
  EXPECT_EQ(0, e->value->len);
  EXPECT_EQ(0, pendingError());

  resetSymbols();
  runOptions.envFail = EnvFail::Cancel;
  tokenize(place("READ %RSFNOSUCHVAR%\n"), '!');
  EXPECT_EQ(160, pendingError());
  ASSERT_NE(nullptr, tokState.errorToken);
  EXPECT_EQ(0, std::memcmp(tokState.errorToken->text, "%RSFNOSUCHVAR%", 14));

  // With NOENVVAR no symbol is made at all.
  resetSymbols();
  errnote(0);
  runOptions.noEnvVar = true;
  tokenize(place("READ %RSFNOSUCHVAR%\n"), '!');
  EXPECT_EQ(nullptr, findSymbol("%RSFNOSUCHVAR%", 14));
  EXPECT_EQ(0, pendingError());
}

TEST_F(Tokenizer, SlotsAreReusedAndTrimmed) {
  tokenize(place("A B C D E F G H\n"), '!');
  tk* head = tokState.head;
  int slots = 0;
  for (tk* t = head; t != nullptr; t = t->next) ++slots;
  EXPECT_EQ(9, slots);  // eight tokens and the end marker
  tokenize(place("X\n"), '!');
  EXPECT_EQ(head, tokState.head);
  slots = 0;
  for (tk* t = head; t != nullptr; t = t->next) ++slots;
  EXPECT_EQ(2, slots);
  EXPECT_EQ("X[w]", tokens());
}

TEST_F(Tokenizer, CarriageReturnInAComment) {
  // A lone carriage return ends the comment and the statement.
  char* next = tokenize(place("PRINT * note\rREAD A\n"), '!');
  ASSERT_NE(nullptr, next);
  EXPECT_STREQ("READ A\n", next);
  EXPECT_EQ("PRINT[w] * note[LC]", tokens());
  // CR LF is a newline.
  EXPECT_EQ(nullptr, tokenize(place("PRINT * note\r\n"), '!'));
  EXPECT_EQ("PRINT[w] * note[C]", tokens());
}

}  // namespace
}  // namespace rsf
