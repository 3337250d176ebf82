/*
 * Checks the two byte tables that translate between ASCII and EBCDIC. One test proves them exact
 * inverses, one pins single characters, since two tables can undo each other and still hold wrong
 * codes, and one runs sample records through both and compares them with a text rendering.
 */
#include "core/codetables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rsf {
namespace {

TEST(CodeTables, ExactInversePermutations) {
  std::vector<int> seen(256, 0);
  for (int a = 0; a < 256; ++a) {
    ++seen[kAsciiToEbcdic[a]];
    EXPECT_EQ(a, kEbcdicToAscii[kAsciiToEbcdic[a]]) << a;
    EXPECT_EQ(a, kAsciiToEbcdic[kEbcdicToAscii[a]]) << a;
  }
  // With 256 inputs and 256 possible codes, a count of one everywhere means no code is produced
  // twice and none is left out.
  for (int e = 0; e < 256; ++e) EXPECT_EQ(1, seen[e]) << e;
}

TEST(CodeTables, PrintableCharacters) {
  struct Case {
    char ascii;
    unsigned char ebcdic;
  };
  // EBCDIC code pages differ on '[', ']', '^', '|' and '!', so these rows fix which variant the
  // table follows.
  const Case cases[] = {{' ', 0x40}, {'0', 0xF0}, {'9', 0xF9}, {'A', 0xC1}, {'I', 0xC9},
                        {'J', 0xD1}, {'R', 0xD9}, {'S', 0xE2}, {'Z', 0xE9}, {'a', 0x81},
                        {'z', 0xA9}, {'.', 0x4B}, {'{', 0xC0}, {'}', 0xD0}, {'[', 0xAD},
                        {']', 0xBD}, {'^', 0x5F}, {'|', 0x4F}, {'!', 0x5A}, {'\n', 0x25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ascii);
    EXPECT_EQ(c.ebcdic, kAsciiToEbcdic[static_cast<unsigned char>(c.ascii)]);
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Real EBCDIC records with their text rendering made elsewhere: 300 records
// of 350 bytes, and 300 lines of 350 characters each ended by LF.
TEST(CodeTables, EbcdicSampleTranslatesToItsTextLines) {
  const std::string dir = std::string(RSF_EXTERNAL_DATA) + "/carddemo/";
  const std::string ebcdic = readFile(dir + "AWS.M2.CARDDEMO.DALYTRAN.PS");
  const std::string text = readFile(dir + "dailytran.txt");
  if (ebcdic.empty() || text.empty()) GTEST_SKIP() << "external sample data not present in " << dir;
  constexpr size_t kLrecl = 350;
  ASSERT_EQ(300 * kLrecl, ebcdic.size());
  ASSERT_EQ(300 * (kLrecl + 1), text.size());
  for (size_t r = 0; r < 300; ++r) {
    std::string line(kLrecl, '\0');
    std::string back(kLrecl, '\0');
    for (size_t i = 0; i < kLrecl; ++i) {
      // Where char is signed, a byte such as 0xF0 would be a negative index without the cast.
      line[i] =
          static_cast<char>(kEbcdicToAscii[static_cast<unsigned char>(ebcdic[r * kLrecl + i])]);
      back[i] = static_cast<char>(kAsciiToEbcdic[static_cast<unsigned char>(line[i])]);
    }
    // The strides differ by the LF: record 2 starts at byte 350 of the EBCDIC data but at 351 of
    // the text.
    ASSERT_EQ(text.substr(r * (kLrecl + 1), kLrecl), line) << "record " << r + 1;
    ASSERT_EQ('\n', text[r * (kLrecl + 1) + kLrecl]);
    ASSERT_EQ(ebcdic.substr(r * kLrecl, kLrecl), back) << "record " << r + 1;
  }
}

}  // namespace
}  // namespace rsf
