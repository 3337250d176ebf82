/*
 * Exercises block allocation, release and checking, the switches that control them, and the hex
 * formatter c2h. kelgcore hands out a block, kelgfree gives it back and nulls the caller's
 * pointer, and kelgcorv checks the chain of guarded blocks. Switches and counters are
 * process-wide, so tests restore the switches and measure counts from a starting value. Trace
 * output is captured in a temporary file and read back as text, while fatal outcomes run in child
 * processes whose exit status and error output are matched.
 */
#include "core/storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/diag.h"

namespace rsf {
namespace {

// Runs each test with its own switches and a captured diagnostic stream, and
// puts the process-wide settings back afterwards. Every block a test takes
// is given back before the switches are restored, so gcorelst is empty again.
class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = storageSwitches;
    storageSwitches = StorageSwitches{};
    capture_ = std::tmpfile();
    ASSERT_NE(capture_, nullptr);
    setDiag(capture_);
  }
  void TearDown() override {
    // The stream is detached before it is closed, so no later diagnostic can go to a closed file.
    setDiag(nullptr);
    std::fclose(capture_);
    storageSwitches = saved_;
  }
  // Everything written to the diagnostic stream so far.
  std::string diagText() {
    // The same stream is written by the code under test and read here, and C requires a flush or a
    // reposition between the two. Reading on to the end of the file leaves the position there, so
    // later trace lines are appended.
    std::fflush(capture_);
    std::rewind(capture_);
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, capture_)) > 0) text.append(buf, n);
    return text;
  }
  // Splits the captured text at line feeds. A final line feed adds no empty entry, and a last line
  // without one still counts.
  std::vector<std::string> diagLines() {
    std::vector<std::string> lines;
    std::string text = diagText();
    size_t at = 0;
    while (at < text.size()) {
      size_t nl = text.find('\n', at);
      if (nl == std::string::npos) nl = text.size();
      lines.push_back(text.substr(at, nl - at));
      at = nl + 1;
    }
    return lines;
  }
  StorageSwitches saved_;
  std::FILE* capture_ = nullptr;
};

TEST(StorageSwitch, Parse) {
  struct Case {
    const char* arg;
    int result;
    const char* rest;  // null: nothing left
    bool got, rel, guards, keep;
    int32_t toggle1;
  };
  // Matching is case-sensitive, and an argument that does not match gives 0 with nothing left. TR
  // collects digits and skips equals signs, so =3=4 gives 34. One call takes one switch: in
  // -corM1M2 only M1 is used and M2 is handed back. A4 is accepted without changing any of the
  // checked settings.
  const Case cases[] = {
      {"-corM1", 1, nullptr, true, false, false, false, 0},
      {"-corM2", 1, nullptr, false, true, false, false, 0},
      {"-corA4", 1, nullptr, false, false, false, false, 0},
      {"-corHT", 1, nullptr, false, false, true, false, 0},
      {"-corNR", 1, nullptr, false, false, false, true, 0},
      {"-corTR12", 1, nullptr, false, false, false, false, 12},
      {"-corTR=3=4", 1, nullptr, false, false, false, false, 34},
      {"-corTR5-corM1", 1, "-corM1", false, false, false, false, 5},
      {"-corM1M2", 1, "M2", true, false, false, false, 0},
      {"-corHT -lst x", 1, " -lst x", false, false, true, false, 0},
      {"-corXX", 0, nullptr, false, false, false, false, 0},
      {"-corm1", 0, nullptr, false, false, false, false, 0},
      {"-CORM1", 0, nullptr, false, false, false, false, 0},
      {"-corM", 0, nullptr, false, false, false, false, 0},
      {"-cor", 0, nullptr, false, false, false, false, 0},
      {"-ctl", 0, nullptr, false, false, false, false, 0},
      {"M1", 0, nullptr, false, false, false, false, 0},
  };
  const StorageSwitches saved = storageSwitches;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    storageSwitches = StorageSwitches{};
    // The marker text shows that the parser must set rest in every case, even when it rejects the
    // argument.
    const char* rest = "untouched";
    EXPECT_EQ(c.result, parseStorageSwitch(c.arg, &rest));
    if (c.rest == nullptr) {
      EXPECT_EQ(nullptr, rest);
    } else {
      ASSERT_NE(nullptr, rest);
      EXPECT_STREQ(c.rest, rest);
    }
    EXPECT_EQ(c.got, storageSwitches.traceGot);
    EXPECT_EQ(c.rel, storageSwitches.traceRel);
    EXPECT_EQ(c.guards, storageSwitches.guards);
    EXPECT_EQ(c.keep, storageSwitches.keep);
    EXPECT_EQ(c.toggle1, storageSwitches.toggle1);
  }
  storageSwitches = saved;
}

// The first TR sets toggle1 and clears toggle2; each later one replaces toggle2. After 3, 5 and 7
// the points are therefore 3 and 7.
TEST(StorageSwitch, SwitchesAccumulateAndTogglePointsFollowTheirOrder) {
  const StorageSwitches saved = storageSwitches;
  storageSwitches = StorageSwitches{};
  storageSwitches.toggle2 = 99;  // the first TR clears a second point
  // A null second argument is allowed when the caller does not want the remaining text.
  EXPECT_EQ(1, parseStorageSwitch("-corM1", nullptr));
  EXPECT_EQ(1, parseStorageSwitch("-corM2", nullptr));
  EXPECT_EQ(1, parseStorageSwitch("-corTR3", nullptr));
  EXPECT_EQ(3, storageSwitches.toggle1);
  EXPECT_EQ(0, storageSwitches.toggle2);
  EXPECT_EQ(1, parseStorageSwitch("-corTR5", nullptr));
  EXPECT_EQ(1, parseStorageSwitch("-corTR7", nullptr));
  EXPECT_TRUE(storageSwitches.traceGot && storageSwitches.traceRel);
  EXPECT_EQ(3, storageSwitches.toggle1);
  EXPECT_EQ(7, storageSwitches.toggle2);
  storageSwitches = saved;
}

TEST(C2h, Layout) {
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<unsigned char>(i);
  // A byte with letters in its hex form shows that the digits come out in lower case.
  bytes[3] = 0xAB;
  struct Case {
    int len;
    int size;
    const char* text;
  };
  // A blank follows every four bytes and any shorter last group, and a line feed comes after 16
  // bytes. Eight bytes need 16 digits, 2 blanks and a NUL, 19 in all, so a size of 18 is refused.
  const Case cases[] = {
      {8, 19, "000102ab 04050607 "},
      {1, 4, "00 "},
      {16, 37, "000102ab 04050607 08090a0b 0c0d0e0f "},
      {17, 41, "000102ab 04050607 08090a0b 0c0d0e0f \n10 "},
      {8, 18, "c2h: Destn too small for source."},
      {17, 40, "c2h: Destn too small for source."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    // The buffer has exactly the stated size, so a write past it is one that a memory checker can
    // see.
    std::vector<char> dst(static_cast<size_t>(c.size), 'x');
    // The returned pointer is compared, not dst: the refusal text with its NUL takes 33 bytes and
    // could not fit a destination of 18.
    EXPECT_STREQ(c.text, c2h(dst.data(), c.size, bytes, c.len));
  }
}

TEST(C2h, WithoutSourceGivesBlanksOfTheSameWidth) {
  char dst[48];
  EXPECT_STREQ("                  ", c2h(dst, sizeof dst, nullptr, 8));
  char small[8] = "xxxxxxx";
  EXPECT_STREQ("c2h: Destn too small for source.", c2h(small, sizeof small, nullptr, 8));
  EXPECT_STREQ("       ", small);  // left blank, NUL in its last byte
}

TEST_F(Storage, BlocksAreFilledAndRoundedInTheTrace) {
  storageSwitches.traceGot = true;
  struct Case {
    bool guards;
    int32_t length;
    const char* size;  // total as the Got line shows it
  };
  // Totals up to 64000 (0xfa00) are rounded up to a multiple of 8, and larger ones stay as they
  // are. Guard areas add 256 bytes before the rounding: 1 + 256 = 257 becomes 264, shown as
  // 0x0108, while 63745 + 256 = 64001 is left unrounded.
  const Case cases[] = {
      {false, 1, "L=0x0008"},     {false, 8, "L=0x0008"},     {false, 9, "L=0x0010"},
      {false, 63999, "L=0xfa00"}, {false, 64001, "L=0xfa01"}, {true, 1, "L=0x0108"},
      {true, 63744, "L=0xfa00"},  {true, 63745, "L=0xfa01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    storageSwitches.guards = c.guards;
    // The counter runs on across tests in the same process, so the expected sequence number is
    // worked out from its present value.
    const int32_t before = storageCounts().allocations;
    unsigned char* p = static_cast<unsigned char*>(kelgcore(c.length, 0x5A, "tst"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(before + 1, storageCounts().allocations);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 8);
    for (int32_t i = 0; i < c.length; ++i) ASSERT_EQ(0x5A, p[i]);
    // The capture file keeps the lines of earlier cases, so only the newest one is looked at.
    const std::string line = diagLines().back();
    char seq[16];
    std::snprintf(seq, sizeof seq, "%04d", static_cast<int>(before + 1));
    EXPECT_EQ(0u, line.find(std::string("Got ") + seq + ": pfx=")) << line;
    EXPECT_NE(std::string::npos, line.find(std::string(" ") + c.size + "    adr=")) << line;
    // The tag has to stand at the very end of the line, with one blank after it.
    EXPECT_EQ(line.size() - std::strlen("  id=tst "), line.find("  id=tst ")) << line;
    kelgfree(p, "tst");
    EXPECT_EQ(nullptr, p);
  }
}

TEST_F(Storage, TagIsCutTo31CharactersAndNoTagReadsNoDesc) {
  storageSwitches.traceGot = true;
  storageSwitches.guards = true;
  void* a = kelgcore(16, -1, "0123456789012345678901234567890123456789");
  void* b = kelgcore(16, -1, nullptr);
  const std::vector<std::string> lines = diagLines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find(" id=0123456789012345678901234567890 "));
  EXPECT_NE(std::string::npos, lines[1].find(" id=NoDesc "));
  // The head in front of the caller's area holds the tag as its last field.
  EXPECT_STREQ("NoDesc", static_cast<const char*>(b) - 32);
  kelgfree(a, "t");
  kelgfree(b, "t");
  EXPECT_EQ(1, kelgcorv(nullptr, "t"));
}

TEST_F(Storage, ReleaseOfNullIsCountedAndTraced) {
  storageSwitches.traceRel = true;
  char* p = nullptr;
  // Releasing null is not an error: it returns 1, takes a number in the release count and leaves
  // one trace line.
  const int32_t before = storageCounts().releases;
  EXPECT_EQ(1, kelgfree(p, nullptr));
  EXPECT_EQ(before + 1, storageCounts().releases);
  char want[128];
  std::snprintf(want, sizeof want,
                "Rel %04d: pfx=                    NULL ptr   adr=00000000  id=NoDesc ",
                static_cast<int>(before + 1));
  // Comparing the whole list also proves that no second line was written.
  EXPECT_EQ(std::vector<std::string>{want}, diagLines());
}

TEST_F(Storage, ReleaseTraceNamesTheTag) {
  storageSwitches.traceRel = true;
  void* p = kelgcore(10, -1, "buf");
  kelgfree(p, "bufrel");
  const std::string line = diagLines().back();
  EXPECT_NE(std::string::npos, line.find("            adr=")) << line;  // empty status, padded
  EXPECT_EQ(line.size() - std::strlen(" id=bufrel "), line.find(" id=bufrel ")) << line;
}

TEST_F(Storage, KeepTogglePointsKeepReleasesBetweenThem) {
  storageSwitches.traceRel = true;
  // With base releases done so far, the six below are numbered base+1 to base+6. Keeping starts
  // with base+3 and ends with base+5, which is itself freed again, so the blocks at index 2 and 3
  // are kept.
  const int32_t base = storageCounts().releases;
  storageSwitches.toggle1 = base + 3;
  storageSwitches.toggle2 = base + 5;
  void* blocks[6];
  void* copies[6];
  // kelgfree nulls the pointers in blocks, so the copies are the only way left to reach the kept
  // memory.
  for (int i = 0; i < 6; ++i) copies[i] = blocks[i] = kelgcore(24, 0, "tgl");
  for (int i = 0; i < 6; ++i) {
    kelgfree(blocks[i], "tgl");
    EXPECT_EQ(nullptr, blocks[i]);
  }
  const std::vector<std::string> lines = diagLines();
  ASSERT_EQ(6u, lines.size());
  for (int i = 0; i < 6; ++i) {
    const bool kept = i == 2 || i == 3;
    EXPECT_EQ(kept, lines[i].find(" (Kept)") != std::string::npos) << lines[i];
  }
  EXPECT_FALSE(storageSwitches.keep);
  // The kept blocks stay allocated; give them back so leak checks stay quiet.
  std::free(copies[2]);
  std::free(copies[3]);
}

TEST_F(Storage, GuardedListStaysSoundAcrossReleasesInAnyOrder) {
  storageSwitches.guards = true;
  void* p[5];
  for (int i = 0; i < 5; ++i) {
    p[i] = kelgcore(8 * (i + 1), -1, "lst");
    // Filling the area up to its last byte must not touch the head or the tail, or the checks
    // below would end the process.
    std::memset(p[i], 0xEE, static_cast<size_t>(8 * (i + 1)));  // the whole caller's area
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(1, kelgcorv(p[i], "chk"));
  // Taking out a middle, a first and a last block covers the three ways of relinking the chain.
  // Blocks 1 and 3 must still be found afterwards.
  kelgfree(p[2], "lst");  // middle
  kelgfree(p[0], "lst");  // first
  kelgfree(p[4], "lst");  // last
  EXPECT_EQ(1, kelgcorv(p[1], "chk"));
  EXPECT_EQ(1, kelgcorv(p[3], "chk"));
  kelgfree(p[3], "lst");
  kelgfree(p[1], "lst");
  // With a null address only the chain is checked, and an empty chain passes.
  EXPECT_EQ(1, kelgcorv(nullptr, "chk"));
  EXPECT_EQ("", diagText());
}

TEST_F(Storage, PhaseMarkersOnlyWhileTracing) {
  storagePhase("eon");
  EXPECT_EQ("", diagText());
  storageSwitches.traceRel = true;
  storagePhase("AA");
  EXPECT_EQ("\n** AA **\n", diagText());
}

// Exits. The child processes write to standard error.
using StorageDeath = Storage;

TEST_F(StorageDeath, LengthNotPositiveEndsWithStatus1) {
  // EXPECT_EXIT matches its pattern against the child's standard error, so diagnostics must no
  // longer go to the capture file.
  setDiag(nullptr);
  EXPECT_EXIT(kelgcore(0, -1, "cmw"), ::testing::ExitedWithCode(1),
              "kelgcore err: lenreqd=0  \"cmw\" ");
  EXPECT_EXIT(kelgcore(-5, -1, nullptr), ::testing::ExitedWithCode(1),
              "kelgcore err: lenreqd=-5  \"NoDesc\" ");
}

TEST_F(StorageDeath, ExhaustionWithTagEndsWithoutTagReturnsNull) {
  setDiag(nullptr);
  // With guard areas the total cannot be described in 32 bits, so no heap
  // is asked and the outcome does not depend on the machine's memory.
  storageSwitches.guards = true;
  // Without a tag the caller gets null and can carry on; with one, the same request ends the
  // process.
  EXPECT_EQ(nullptr, kelgcore(INT32_MAX, -1, nullptr));
  // The failed request must not have left an entry in the chain.
  EXPECT_EQ(1, kelgcorv(nullptr, "t"));
  EXPECT_EXIT(kelgcore(INT32_MAX, -1, "big"), ::testing::ExitedWithCode(1),
              "kelgcore err: lenreqd=2147483647  \"big\" ");
}

TEST_F(StorageDeath, WriteIntoTheTailIsCaughtByTheNextCall) {
  setDiag(nullptr);
  storageSwitches.guards = true;
  // The damage happens in a child process, so the chain of the parent stays intact. The third
  // kelgcore checks the chain first and finds the second block broken, which makes the first one
  // the last good entry. An exit status keeps only the low eight bits, so 8301 arrives as 109.
  EXPECT_EXIT(
      {
        kelgcore(16, -1, "first");
        char* p = static_cast<char*>(kelgcore(16, -1, "second"));
        p[16] = 'x';  // one byte past the caller's area
        kelgcore(8, -1, "third");
      },
      ::testing::ExitedWithCode(8301 & 0xFF),
      "\\*\\* kelgcorv: g1: Head and Tail differ\\. \n"
      "             Last good = Got:[0-9]{3}  id=first \n");
  // Damage to the head is found as well, this time by the check that kelgfree makes before
  // releasing.
  EXPECT_EXIT(
      {
        char* p = static_cast<char*>(kelgcore(8, -1, "only"));
        p[-1] = 'x';  // the last byte of the head
        kelgfree(p, "only");
      },
      ::testing::ExitedWithCode(8301 & 0xFF), "kelgcorv: r1: Head and Tail differ\\.");
}

TEST_F(StorageDeath, KeptBlockLeavesTheListAndASecondReleaseIsCaught) {
  setDiag(nullptr);
  storageSwitches.guards = true;
  storageSwitches.keep = true;
  // Keeping leaves the memory allocated but takes the block out of the chain, so the second
  // release walks past b without finding it. The condition lets that release run only if the first
  // one nulled a and left b valid; otherwise the child would not exit and the test would fail.
  EXPECT_EXIT(
      {
        void* a = kelgcore(8, -1, "a");
        void* b = kelgcore(8, -1, "b");
        void* copy = a;
        kelgfree(a, "a");
        if (a == nullptr && kelgcorv(b, "ok") == 1) kelgfree(copy, "again");
      },
      ::testing::ExitedWithCode(8301 & 0xFF),
      "kelgcorv: r1: Tail not found\\. \n             Last good = Got:[0-9]{3}  id=b \n");
}

}  // namespace
}  // namespace rsf
