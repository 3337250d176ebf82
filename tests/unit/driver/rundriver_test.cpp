// Run driver: the start-up layout of cmw, reading control lines, the file
// search and opening include levels.
#include "compiler/ctlinput.h"
#include "driver/rundriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/diag.h"
#include "model/cmw.h"
#include "report/message.h"

namespace rsf {
namespace {

// These tests drive the real start-up, line reader, file search and include opener and check the
// bytes and records they leave. The functions share global state: cmw holds the work area and the
// line buffer, and drv holds the include chain and the line count. Each test therefore goes
// through startUp first, directly or in the fixture's SetUp. The pending error number is global
// too, so tests that check it clear it with errnote(0) before the call under test.
TEST(StartUp, LaysOutTheCommonWorkArea) {
  startUp(nullptr);
  // RETCD at 1896: 52, big-endian.
  const unsigned char retcd[4] = {0, 0, 0, 52};
  // Comparing raw bytes pins the stored order on any host; the accessor check alone would also
  // pass if writer and reader shared a wrong order.
  EXPECT_EQ(0, std::memcmp(cmw + 1896, retcd, 4));
  EXPECT_EQ(52, rsGetBE(kRsRetcd));
  // The heading text after its two control bytes, then blanks to 56.
  EXPECT_EQ(0, std::memcmp(cmw + 1058, "RECSIFT/OS2 2.08", 16));
  EXPECT_EQ(std::string(40, ' '), std::string(reinterpret_cast<char*>(cmw + 1074), 40));
  EXPECT_EQ(std::string(20, '-'), std::string(reinterpret_cast<char*>(cmw + 1216), 20));
  EXPECT_EQ(' ', cmw[1236]);
  // The title: heading, five blanks, the run's date and time, a newline.
  std::string title(reinterpret_cast<char*>(cmw + 1696));
  // 56 heading bytes and 5 blanks put the date at offset 61; its 16 bytes end at 77, where the
  // newline makes 78. The date is compared with the one in cmw, not with the clock, so a minute
  // passing cannot fail the test.
  EXPECT_EQ(78u, title.size());
  EXPECT_EQ(0, title.compare(0, 16, "RECSIFT/OS2 2.08"));
  EXPECT_EQ(std::string(cmw + kDateAreaOff + 34, cmw + kDateAreaOff + 50), title.substr(61, 16));
  EXPECT_EQ('\n', title.back());
  // Run state.
  EXPECT_EQ(' ', rsByte(kRsWorkFill));
  EXPECT_EQ(' ', rsByte(kRsDefaultFill));
  EXPECT_EQ(kBannerOn, rsByte(kRsBannerFlags));
  EXPECT_EQ(kDefaultNoRdw, rsByte(kRsFileDefaults));
  EXPECT_EQ(2048, rsGetNative(kRsDefaultBlksize));
  EXPECT_EQ(0, rsGetNative(kRsWorkLen));
  EXPECT_EQ(0, rsGetBE(kRsUxlrecl));
  // The reserved area stays blank; the run I/O block is zero.
  EXPECT_EQ(std::string(192, ' '), std::string(reinterpret_cast<char*>(cmw + 1376), 192));
  for (int i = kRunFcb; i < kCmwSize; ++i) ASSERT_EQ(0, cmw[i]) << i;
  // The reading loop must not see an end of input.
  EXPECT_EQ(0, cmw[kLineBuf + kLineEofFlag]);
}

// Reads the lines of text through a level as the driver does.
std::vector<std::string> controlLines(const std::string& text) {
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  ii level{};
  level.stream = f;
  std::vector<std::string> out;
  // Every call reuses the one line buffer in cmw, so the text is copied out before the next read.
  // A negative result ends the input.
  while (readControlLine(&level) >= 0)
    out.emplace_back(reinterpret_cast<char*>(cmw + kLineBuf + kLineText));
  std::fclose(f);
  return out;
}

TEST(ControlLines, ReadAsTheDriverTakesThem) {
  startUp(nullptr);
  struct Case {
    std::string in;
    std::vector<std::string> want;
  };
  // A backslash before the line end joins the next line without the break, even when no line
  // follows. CR LF becomes a plain newline, a last line lacking one gains it, and 0x1A or 0x1C
  // ends the input.
  const Case cases[] = {
      {"READ A\nPRINT\n", {"READ A\n", "PRINT\n"}},
      {"READ A\r\nPRINT\r\n", {"READ A\n", "PRINT\n"}},
      {"READ \\\nA\nPRINT", {"READ A\n", "PRINT\n"}},
      {"READ \\\r\nA \\\nB\n", {"READ A B\n"}},
      {"PRINT\n\x1A", {"PRINT\n"}},
      {"\x1C", {}},
      {"PRINT\r", {"PRINT\n"}},
      {"\n\n", {"\n", "\n"}},
      {"LAST \\\n", {"LAST \n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(c.want, controlLines(c.in));
  }
}

TEST(ControlLines, CountedWithTheirContinuations) {
  startUp(nullptr);
  controlLines("A \\\nB\nC\n");
  // Physical lines are counted, not joined ones: "A \" and "B" give one statement but count two,
  // and "C" makes three.
  EXPECT_EQ(3, drv.controlLineCount);
}

TEST(ControlLines, LongLineIsCutAtTheBufferAndReadToItsEnd) {
  startUp(nullptr);
  std::string longLine(700, 'A');
  std::vector<std::string> got = controlLines(longLine + "\nNEXT\n");
  ASSERT_EQ(2u, got.size());
  // 515 characters plus the newline are kept. The other 185 must be consumed as well, or they
  // would come back as a line before NEXT.
  EXPECT_EQ(std::string(515, 'A') + "\n", got[0]);
  EXPECT_EQ("NEXT\n", got[1]);
  // Nothing beyond the text area: its terminating zero is the last byte used.
  EXPECT_EQ(0, cmw[kLineBuf + kLineEofFlag]);
}

// Gives each test its own directory and a diagnostic file. The working directory and PATH belong
// to the whole process, so both are saved here and put back for later tests.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array.
    char tmpl[] = "/tmp/rsf_srch_XXXXXX";
    dir_ = mkdtemp(tmpl);
    getcwd(oldCwd_, sizeof oldCwd_);
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    diagPath_ = dir_ + "/diag.txt";
    diag_ = std::fopen(diagPath_.c_str(), "w");
    setDiag(diag_);
    startUp(nullptr);
  }
  void TearDown() override {
    // Detach the diagnostic stream before closing it, so that nothing can write to a closed file.
    setDiag(nullptr);
    std::fclose(diag_);
    setenv("PATH", oldPath_.c_str(), 1);
    chdir(oldCwd_);
    std::filesystem::remove_all(dir_);
  }
  std::string diagText() {
    // The file is read back through a second stream, which sees only what has been flushed.
    std::fflush(diag_);
    std::ifstream in(diagPath_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }
  // Takes over the stream and closes it after reading a line; a search that found nothing shows as
  // "(none)".
  std::string firstLine(std::FILE* f) {
    char buf[64] = {};
    if (f == nullptr || std::fgets(buf, sizeof buf, f) == nullptr) return "(none)";
    std::fclose(f);
    return buf;
  }
  std::string dir_, oldPath_, diagPath_;
  std::FILE* diag_ = nullptr;
  char oldCwd_[1024] = {};
};

TEST_F(Search, CurrentDirectoryThenPath) {
  write(dir_ + "/cwd/rsf_probe.txt", "cwd\n");
  write(dir_ + "/p1/rsf_probe.txt", "p1\n");
  write(dir_ + "/p2/rsf_probe.txt", "p2\n");
  chdir((dir_ + "/cwd").c_str());
  // Two empty entries, a missing directory, one entry with a trailing slash and one without.
  // Removing each copy once found makes the next search go one place further.
  std::string path = "::" + dir_ + "/none:" + dir_ + "/p1/:" + dir_ + "/p2";
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ("cwd\n", firstLine(searchFile("rsf_probe.txt")));
  std::filesystem::remove(dir_ + "/cwd/rsf_probe.txt");
  EXPECT_EQ("p1\n", firstLine(searchFile("rsf_probe.txt")));
  std::filesystem::remove(dir_ + "/p1/rsf_probe.txt");
  EXPECT_EQ("p2\n", firstLine(searchFile("rsf_probe.txt")));
  EXPECT_EQ("", diagText());
}

TEST_F(Search, LongPathEntryIsIgnoredAndAMissingFileReported) {
  chdir(dir_.c_str());
  std::string longEntry = "/" + std::string(250, 'x');
  setenv("PATH", longEntry.c_str(), 1);
  EXPECT_EQ(nullptr, searchFile("rsf_absent.txt"));
  // The entry has 251 characters, over the limit of 243. The message quotes its first 244 and adds
  // no newline, so the error text follows directly.
  EXPECT_EQ("\n       Path entry > 243 bytes has been ignored: " + longEntry.substr(0, 244) +
                "Error: rsf_absent.txt file not found.\n",
            diagText());
}

TEST_F(Search, IncludeLevels) {
  chdir(dir_.c_str());
  write(dir_ + "/sub/inc.ctl", "PRINT\n");
  errnote(0);
  // The length 13 covers the 11-character name and its CR LF, which must not end up in the stored
  // name.
  ii* lvl = openIncludeLevel("sub/inc.ctl\r\n", 13);
  EXPECT_EQ(0, pendingError());
  ASSERT_NE(nullptr, lvl);
  EXPECT_STREQ("sub\\inc.ctl", lvl->fileName);  // kept in the program's own form
  EXPECT_NE(nullptr, lvl->stream);
  // Opening links the new level under the current one but leaves currentLevel where it is, so the
  // next open happens at the same depth.
  EXPECT_EQ(drv.currentLevel, lvl->outer);
  EXPECT_EQ(lvl, drv.currentLevel->inner);
  // The next INCLUDE at this depth reuses the record.
  EXPECT_EQ(lvl, openIncludeLevel("missing.ctl", 11));
  EXPECT_EQ(156, pendingError());
  EXPECT_EQ(nullptr, lvl->stream);
  // Without this reset the 156 from the missing file would satisfy the next check.
  errnote(0);
  openIncludeLevel("", 0);
  EXPECT_EQ(156, pendingError());
  // A directory is no control file.
  errnote(0);
  openIncludeLevel("sub", 3);
  EXPECT_EQ(156, pendingError());
}

TEST_F(Search, IncludeNestingHasALimit) {
  chdir(dir_.c_str());
  write(dir_ + "/self.ctl", "INCLUDE self.ctl\n");
  errnote(0);
  // Nothing reads the file here; the depth grows only because each opened level is made current.
  // 32 levels open, and the 33rd gives a null pointer and error 171.
  for (int depth = 1; depth <= 32; ++depth) {
    ii* lvl = openIncludeLevel("self.ctl", 8);
    ASSERT_NE(nullptr, lvl) << depth;
    ASSERT_EQ(0, pendingError()) << depth;
    drv.currentLevel = lvl;  // as the reading loop does after the INCLUDE
  }
  EXPECT_EQ(nullptr, openIncludeLevel("self.ctl", 8));
  EXPECT_EQ(171, pendingError());
  // Walk outwards and close what the loop opened. The outermost level did not come from the loop,
  // so its stream is only cleared.
  for (ii* l = drv.currentLevel; l != nullptr; l = l->outer) {
    if (l->stream != nullptr && l->outer != nullptr) std::fclose(l->stream);
    l->stream = nullptr;
  }
}

}  // namespace
}  // namespace rsf
