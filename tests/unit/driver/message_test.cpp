// Numbered messages: noting, the listing and diagnostic lines of errprint,
// the message file store, the return code and the logic-error exit.
#include "report/message.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/cursor.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "compiler/tokenizer.h"
#include "core/diag.h"
#include "core/logicerr.h"
#include "driver/rundriver.h"
#include "engine/ioexec.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"

namespace rsf {
namespace {

// Binary mode leaves carriage returns in the text. A missing or empty file gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Listing lines without their CR LF; the page header lines are dropped.
std::vector<std::string> listingLines(const std::string& path) {
  std::vector<std::string> out;
  std::string all = slurp(path);
  size_t pos = 0;
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    if (nl == std::string::npos) nl = all.size();
    std::string line = all.substr(pos, nl - pos);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\f')) line.pop_back();
    pos = nl + 1;
    // Any line that contains PAGE counts as a header, so no expected message text may contain that
    // word.
    if (line.find("PAGE") != std::string::npos || line.rfind("-----", 0) == 0) continue;
    out.push_back(line);
  }
  while (!out.empty() && out.front().empty()) out.erase(out.begin());
  // Only leading empty lines are dropped. Empty lines in the middle or at the end stay and have to
  // appear in the expected lists.
  return out;
}

// Gives each test its own temporary directory with a small message file, a listing and a
// diagnostic file. A test usually calls statement, consumes tokens, notes a number with errnote,
// reports it with errprint and closes the listing before reading it back.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this has to be a modifiable array.
    char tmpl[] = "/tmp/rsf_msg_XXXXXX";
    dir_ = mkdtemp(tmpl);
    getcwd(oldCwd_, sizeof oldCwd_);
    // The message file is known only by its bare name, so the tests have to run inside the
    // directory that holds it.
    chdir(dir_.c_str());
    std::ofstream msg("recsift.msg", std::ios::binary);
    // A line is E, three digits, a blank and the text. The odd ones each serve a case: a text cut
    // at its exclamation mark, RV in columns 9 and 10, a line ending in CR LF, and a small f in
    // front of File that is not printed.
    msg << "* test texts\n"
           "E027 Invalid token.\n"
           "E045 Tokens left over!ignored after the mark\n"
           "E046 abcRV hidden\n"
           "E060 A text long enough to run past the seventy-seven columns of the copy\r\n"
           "E501 Selection text.\n"
           "E571 fFile cannot be opened.\n"
           "E901 Condition operand invalid.\n";
    // Closing flushes the texts to disk before anything looks them up.
    msg.close();
    listing_ = dir_ + "/list.lst";
    diagPath_ = dir_ + "/diag.txt";
    diagFile_ = std::fopen(diagPath_.c_str(), "w");
    setDiag(diagFile_);
    startUp(nullptr);
    lstSetName(listing_.c_str());
  }
  void TearDown() override {
    setDiag(nullptr);
    std::fclose(diagFile_);
    // The old directory is entered again before the temporary one is removed, so the process is
    // not left in a directory that no longer exists.
    chdir(oldCwd_);
    std::filesystem::remove_all(dir_);
  }
  std::string diagText() {
    // The file is read through a second stream, which sees only what has been flushed.
    std::fflush(diagFile_);
    return slurp(diagPath_);
  }
  // Sets up a statement as if it had just been read: blanks in the margin, the text in both the
  // line and the statement buffer, then the tokens, with the cursor at the first one.
  void statement(const std::string& s) {
    std::memset(cmw + kLineBuf, ' ', kLineText);
    std::memcpy(cmw + kLineBuf + kLineText, s.c_str(), s.size() + 1);
    std::memcpy(cmw + kStmtBuf, s.c_str(), s.size() + 1);
    // The first number noted stays pending, so one left from an earlier statement would hide the
    // next error.
    errnote(0);
    tokenize(reinterpret_cast<char*>(cmw + kStmtBuf), '!');
    rewind();
  }

  std::string dir_, listing_, diagPath_;
  std::FILE* diagFile_ = nullptr;
  char oldCwd_[1024] = {};
};

TEST_F(Messages, FirstNumberWins) {
  EXPECT_EQ(45, errnote(45));
  // errnote returns its own argument even when an earlier number stays pending.
  EXPECT_EQ(7, errnote(7));
  EXPECT_EQ(45, pendingError());
  // Zero is the exception to the first-wins rule and clears the pending number.
  EXPECT_EQ(0, errnote(0));
  EXPECT_EQ(0, pendingError());
  EXPECT_EQ(0, errprint());  // nothing pending: nothing reported
}

TEST_F(Messages, CompileTimeMessageWithMarker) {
  statement("READ IN BOGUS\n");
  consume();
  consume();
  errnote(45);  // the current token, BOGUS, is the one underlined
  // The result is the running count of messages, so a second report gives 2.
  EXPECT_EQ(1, errprint());
  // The listing is closed first so that its lines are in the file when it is read.
  lstprint(nullptr, kPtClose, 0);
  // The stars start after 17 blanks: 9 for the margin and 8 for READ, IN and the blanks behind
  // them. There is one star for each letter of BOGUS.
  std::vector<std::string> want = {
      "                 *****",
      "*** ERROR 045 ***  Tokens left over",
      "",
  };
  EXPECT_EQ(want, listingLines(listing_));
  // The title goes to the diagnostic stream once, then the first message.
  std::string title(reinterpret_cast<const char*>(cmw + kTitleLine));
  EXPECT_EQ(title + "RECSIFT/OS2 2.08  *** ERROR 045 ***  Tokens left over\n", diagText());
  EXPECT_EQ(0, pendingError());
}

TEST_F(Messages, OnlyTheFirstMessageIsCopiedCutTo77) {
  errnote(60);
  errprint();
  errnote(27);
  EXPECT_EQ(2, errprint());
  std::string d = diagText();
  // The search text includes the stars, so it skips the title in front. Comparing everything from
  // there to the end also shows that the second message was not copied.
  std::string first = d.substr(d.find("RECSIFT/OS2 2.08  ***"));
  std::string want = std::string("RECSIFT/OS2 2.08  *** ERROR 060 ***  ") +
                     "A text long enough to run past the seventy-seven columns of the copy";
  // The part before the text takes 37 characters, so 40 characters of the text remain.
  want = want.substr(0, 77) + "\n";
  EXPECT_EQ(want, first);
}

TEST_F(Messages, TextsFromTheStore) {
  struct Case {
    int n;
    const char* want;
  };
  // The order matters: asking for 27 first loads the compile-time texts, so 501 is not found at
  // the end although the file has it.
  const Case cases[] = {
      {27, "Invalid token."},
      {45, "Tokens left over"},                      // the text ends at '!'
      {46, "Error Number not in recsift.msg file"},  // "RV" in columns 9-10
      {99, "Error Number not in recsift.msg file"},
      {501, "Error Number not in recsift.msg file"},  // loaded with the compile-time class
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    int32_t len = 0;
    const char* t = messageText(c.n, &len);
    // The text is taken by its returned length, without relying on a NUL behind it.
    EXPECT_EQ(c.want, std::string(t, size_t(len)));
  }
}

TEST_F(Messages, SelectionTimeClassLoadsOnlyItsLines) {
  int32_t len = 0;
  // Here 501 is asked for first, so the selection-time texts are loaded and 27 is the one not
  // found.
  const char* t = messageText(501, &len);
  EXPECT_EQ("Selection text.", std::string(t, size_t(len)));
  t = messageText(901, &len);  // the 900s belong to the selection-time class
  EXPECT_EQ("Condition operand invalid.", std::string(t, size_t(len)));
  t = messageText(27, &len);
  EXPECT_EQ("Error Number not in recsift.msg file", std::string(t, size_t(len)));
}

TEST_F(Messages, SelectionTimeLineWithoutCurrentFile) {
  errnote(571);
  errprint();
  lstprint(nullptr, kPtClose, 0);
  // With no current input there is no file name to show, so the F= part is left out.
  std::vector<std::string> want = {
      "                  *** SELECTION TIME ERROR 571 ***   File cannot be opened.",
  };
  EXPECT_EQ(want, listingLines(listing_));
}

TEST_F(Messages, SelectionTimeFileMessageAndInputBlock) {
  ffc in;
  // Nine bytes are the name padded to eight characters and its NUL.
  std::memcpy(in.ddname, "INPUT   ", 9);
  in.status = kStOpen;
  in.opentype = kOpenInput;
  // ABCD appears in a hex dump as 41424344, which is what the check below looks for.
  unsigned char block[8] = {'A', 'B', 'C', 'D', 0x00, 0x01, 0x02, 0x03};
  in.buf = block;
  in.blksize = 8;
  fcb run;
  runNative.runFcb = &run;
  io.currentInput = &in;
  errnote(571);
  errprint();
  // The I/O block's message for the same file takes the place of the text.
  run.curffc = &in;
  run.msg = "read beyond the end";
  errnote(571);
  errprint();
  // Both pointers refer to locals of this test and must not outlive them.
  io.currentInput = nullptr;
  runNative.runFcb = nullptr;
  lstprint(nullptr, kPtClose, 0);
  std::vector<std::string> lines = listingLines(listing_);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ("                  *** SELECTION TIME ERROR 571 ***   F=INPUT    - File cannot be opened.",
            lines[0]);
  EXPECT_EQ("", lines[1]);
  EXPECT_EQ("MOST RECENT INPUT BLOCK (PRINTED FROM I/O BUFFER)....", lines[2]);
  bool dumped = false;
  bool second = false;
  for (const std::string& l : lines) {
    if (l.find("41424344") != std::string::npos) dumped = true;
    if (l == "                  *** SELECTION TIME ERROR 571 ***   F=INPUT    - read beyond the end")
      second = true;
  }
  EXPECT_TRUE(dumped);
  EXPECT_TRUE(second);
  // The diagnostic copy shows the file part too.
  EXPECT_NE(std::string::npos,
            diagText().find("RECSIFT/OS2 2.08  *** SELECTION TIME ERROR 571 ***   F=INPUT    - File cannot"));
}

TEST_F(Messages, NumberTooWideForThePicture) {
  // Four digits do not fit the three places for the number, so the listing shows three stars
  // instead.
  errnote(1000);
  errprint();
  lstprint(nullptr, kPtClose, 0);
  std::vector<std::string> lines = listingLines(listing_);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      "                  *** SELECTION TIME ERROR *** ***   Error Number not in recsift.msg file",
      lines[0]);
}

TEST_F(Messages, StoreNeverOverflows) {
  // The replacement has to be written before the first lookup, because that is when the texts are
  // loaded.
  std::ofstream msg("recsift.msg", std::ios::binary | std::ios::trunc);
  for (int i = 1; i < 450; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "E%03d %s\n", i, "twenty-nine characters of text");
    msg << line;
  }
  msg.close();
  int32_t len = 0;
  const char* t = messageText(1, &len);
  EXPECT_EQ("twenty-nine characters of text", std::string(t, size_t(len)));
  // The length stays below the size, so the closing NUL is still inside the store.
  EXPECT_LT(std::strlen(msgState.store), size_t(kMsgStoreSize));
  // Lines that did not fit were left out whole.
  t = messageText(449, &len);
  EXPECT_EQ("Error Number not in recsift.msg file", std::string(t, size_t(len)));
}

TEST_F(Messages, MissingMessageFile) {
  std::remove("recsift.msg");
  // The value is copied because the pointer from getenv may become invalid once setenv changes the
  // variable.
  std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // A PATH that leads nowhere keeps a copy of the file elsewhere on the machine from being found.
  setenv("PATH", "/nonexistent", 1);
  int32_t len = 0;
  const char* t = messageText(27, &len);
  EXPECT_EQ("Error Number not in recsift.msg file", std::string(t, size_t(len)));
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_NE(std::string::npos, diagText().find("Error: recsift.msg file not found.\n"));
}

TEST_F(Messages, DefaultStatementGetsAWarningMark) {
  statement("MYFILE\n");
  consume();
  // The mark needs no pending number: errprint returns 0 but still draws one dash under each
  // letter of MYFILE, after the 9 blanks of the margin.
  compilerState.defaultStatement = true;
  EXPECT_EQ(0, errprint());
  EXPECT_EQ(0, errprint());  // marked once per statement
  lstprint(nullptr, kPtClose, 0);
  std::vector<std::string> want = {"         ------"};
  EXPECT_EQ(want, listingLines(listing_));
}

TEST_F(Messages, NoWarningMarkUnderNopctl) {
  statement("MYFILE\n");
  consume();
  compilerState.defaultStatement = true;
  compilerState.nopCtl = true;
  EXPECT_EQ(0, errprint());
  lstprint(nullptr, kPtClose, 0);
  // A listing that was never written and an empty one both pass, since both give no lines.
  EXPECT_TRUE(listingLines(listing_).empty());
}

TEST_F(Messages, ReturnCodeOnlyRises) {
  rsSetBE(kRsRetcd, 0);
  EXPECT_EQ(0, rcraise(0));
  EXPECT_EQ(8, rcraise(8));
  // The result is the code now in force, not the argument, so a lower value returns the 8 already
  // set.
  EXPECT_EQ(8, rcraise(4));
  EXPECT_EQ(16, rcraise(16));
  EXPECT_EQ(16, rsGetBE(kRsRetcd));
  // The raw bytes are read because rsGetBE alone could not reveal a wrong byte order.
  const unsigned char* p = cmw + kRunState + kRsRetcd;
  EXPECT_EQ(0, p[0] | p[1] | p[2]);
  EXPECT_EQ(16, p[3]);  // big-endian
}

TEST_F(Messages, LogicErrorEndsTheProcess) {
  setDiag(nullptr);
  // Only the low eight bits of a status reach the parent, so 3202 arrives as 130.
  EXPECT_EXIT(logicerr(3202), ::testing::ExitedWithCode(3202 & 0xFF), "\\*\\* Logic Error=3202");
  // A multiple of 256 would read as success: it exits 255.
  EXPECT_EXIT(logicerr(512), ::testing::ExitedWithCode(255), "Run terminated");
}

}  // namespace
}  // namespace rsf
