/*
 * Checks the routines that turn numbers into text under an edit mask, and a few small text
 * helpers. The same mask rules are reached from 32-bit and 64-bit integers, digit strings and
 * packed decimal fields. A return of 0 means edited; on the error codes 1, 5 and 9 the field is
 * filled with asterisks. A mask can also be worked out once into an EditPlan, and a long
 * comparison holds that path to the same bytes and results as the mask itself.
 */
#include "core/edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rsf {
namespace {

TEST(Edit, Number32) {
  struct Case {
    int32_t value;
    const char* mask;
    int rc;
    const char* out;
  };
  // Leading zeros under '0', and the commas among them, turn blank; from the first '9' on
  // everything is shown, so 5 under "9,999" gives "0,005". Ten or more digit positions without a
  // sign position take the value as unsigned: -42 becomes 4294967296 - 42. INT32_MIN reads
  // 2147483648 either way. A value that needs more positions than the mask has returns 9.
  const Case cases[] = {
      {1234, "000,000,000,009", 0, "          1,234"},
      {0, "000,000,000,009", 0, "              0"},
      {123456, "0,000,000,009", 0, "      123,456"},
      {-42, "0,000,000,009", 0, "4,294,967,254"},  // long mask: unsigned text
      {7, "9999", 0, "0007"},
      {12345, "9999", 9, "****"},
      {5, "99", 0, "05"},
      {0, "999", 0, "000"},
      {-42, "S00009", 0, "-   42"},
      {1234, "S0,009", 0, "+1,234"},
      {-5, "00009-", 0, "    5-"},
      {5, "00009-", 0, "    5 "},
      {12, "000009.  ", 0, "    12   "},
      {-42, "00009", 0, "   42"},  // no sign position: the sign is lost
      {5, "9,999", 0, "0,005"},
      {12345, "-0009", 0, "12345"},  // "-" floats into a digit, no sign needed
      {-12345, "-0009", 9, "*****"},
      {12345, "S0009", 9, "*****"},
      {-1, "S0,000,000,009", 0, "-            1"},  // S: signed even when long
      {INT32_MIN, "000,000,000,009", 0, "  2,147,483,648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " " << c.mask);
    const size_t m = std::strlen(c.mask);
    // Four guard bytes follow the field. They must survive, which also shows that exactly the
    // mask's length is written, with no terminating NUL.
    std::string field(m + 4, '#');
    EXPECT_EQ(c.rc, editnum(field.data(), c.value, c.mask));
    EXPECT_EQ(c.out, field.substr(0, m));
    EXPECT_EQ("####", field.substr(m));
  }
}

TEST(Edit, DigitText) {
  struct Case {
    const char* digits;
    const char* mask;
    int rc;
    const char* out;
  };
  // Digits come as text with an optional leading '-'. Empty text counts as zero, and a '+'
  // position shows the actual sign, so -7 gives '-' there.
  const Case cases[] = {
      {"0012", "00009", 0, "   12"}, {"-0", "S0009", 0, "-   0"},  // a negative zero keeps its sign
      {"", "999", 0, "000"},         {"123", "00", 9, "**"},
      {"-7", "+0009", 0, "-   7"},   {"7", "+0009", 0, "+   7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.digits << " " << c.mask);
    std::string field(std::strlen(c.mask), '#');
    EXPECT_EQ(c.rc, editmask(field.data(), c.digits, c.mask));
    EXPECT_EQ(c.out, field);
  }
}

TEST(Edit, Number64) {
  char field[32];
  // The magnitude of INT64_MIN does not fit in int64_t, so plain negation would overflow. Note
  // that the mask comes before the value here, unlike in editnum.
  ASSERT_EQ(0, editnum64(field, "S0000000000000000000009", INT64_MIN));
  EXPECT_EQ("-   9223372036854775808", std::string(field, 23));
  ASSERT_EQ(0, editnum64(field, "000,009", 4294967296LL / 1000000));
  EXPECT_EQ("  4,294", std::string(field, 7));
  // The low 32 bits of this value are all zero; cut down to 32 bits it would edit as "0000" and
  // return 0.
  EXPECT_EQ(9, editnum64(field, "9999", 4294967296LL));
  EXPECT_EQ("****", std::string(field, 4));
}

TEST(Edit, Packed) {
  struct Case {
    std::vector<unsigned char> in;
    const char* mask;
    int rc;
    const char* out;
  };
  // Two digits per byte, with the sign in the last low nibble: D is minus, C and F are plus.
  // Leading zeros do not count against the mask, so five of them fit "0009", while 12345 under
  // "999" returns 9.
  const Case cases[] = {
      {{0x12, 0x3D}, "9999", 0, "0123"},     {{0x12, 0x3D}, "S0009", 0, "- 123"},
      {{0x12, 0x3F}, "S0009", 0, "+ 123"},   {{0x12, 0x34}, "9999", 5, "****"},  // no sign nibble
      {{0x1A, 0x3C}, "9999", 1, "****"},                                         // bad digit
      {{0xA1, 0x3C}, "9999", 1, "****"},     {{0x00, 0x00, 0x0C}, "0009", 0, "   0"},
      {{0x12, 0x34, 0x5C}, "999", 9, "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    std::string field(std::strlen(c.mask), '#');
    EXPECT_EQ(c.rc, editpacked(field.data(), c.in.data(), static_cast<int>(c.in.size()), c.mask));
    EXPECT_EQ(c.out, field);
  }
}

// A worked-out mask must edit every packed field exactly as its mask does:
// the same bytes and the same result, for masks of each kind of position
// and fields of every length, digit count, sign and kind of bad nibble.
TEST(Edit, PackedThroughPlanEqualsMask) {
  const char* masks[] = {
      "-000,000,000,000,009", "9999", "S0009", "0009", "00009-", "S0,000,000,009", "-0009",
      "999", "9", "0", "S", "-", "--", "S9", "9S", "0S", "-9-", "09-0", "9-9", "000009.  ",
      "$0,000.99CR", "S000000000000000009", "0000000000000000000000000000000000000009",
      "9999999999999999", "S999999999999999", "---,---,--9", "S-0-9", "X", "9,9,9,9,9,9,9,9"};
  // Packed fields: the cases the rules turn on, then pseudo-random ones.
  std::vector<std::vector<unsigned char>> fields = {
      {0x0C}, {0x0D}, {0x1C}, {0x9D}, {0x0F}, {0x1B}, {0x1A}, {0x1E}, {0x12}, {0xA1},
      {0x00, 0x0C}, {0x00, 0x0D}, {0x12, 0x3D}, {0x1A, 0x3C}, {0x10, 0x0A},
      {0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9D}, {0, 0, 0, 0, 0, 0, 0, 0x0C},
      {0, 0, 0, 0, 0, 0, 0x01, 0x0D}, {0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x4C},
      {0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x2F, 0x4C}, {0xF0, 0, 0, 0, 0, 0, 0, 0x0C},
      {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x7C}};
  // A fixed seed gives the same fields on each run, so a failure can be repeated. The generator
  // relies on unsigned wraparound, and the shift keeps the high bits, which vary better than the
  // low ones.
  uint64_t seed = 20261225;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return unsigned(seed >> 33);
  };
  for (int i = 0; i < 3000; ++i) {
    // One to nine bytes, thus up to 17 digits, of which up to seven leading bytes are zero to
    // exercise blanking.
    std::vector<unsigned char> f(1 + next() % 9);
    const unsigned zeros = next() % 8;
    for (size_t j = 0; j < f.size(); ++j) {
      const unsigned r = next();
      // About one byte in fifty is arbitrary and may hold a bad digit; the others get two decimal
      // digits.
      f[j] = j < zeros ? 0 : (r % 50 == 0 ? static_cast<unsigned char>(r >> 8)
                                          : static_cast<unsigned char>(((r >> 8) % 10) << 4 | (r >> 12) % 10));
    }
    // The last low nibble becomes a sign, 0xA to 0xF.
    f.back() = static_cast<unsigned char>((f.back() & 0xF0) | (10 + next() % 6));
    // Clearing two bits turns that sign into a digit from 0 to 3, for example 0xC into 0, which
    // makes a field without a sign.
    if (next() % 40 == 0) f.back() = static_cast<unsigned char>(f.back() & 0xF3);
    fields.push_back(f);
  }
  for (const char* mask : masks) {
    SCOPED_TRACE(mask);
    const int m = static_cast<int>(std::strlen(mask));
    // One plan serves all the fields of its mask, so an edit must leave nothing behind that
    // changes the next.
    EditPlan plan;
    ASSERT_TRUE(editplan(&plan, mask, m));
    for (const auto& f : fields) {
      SCOPED_TRACE(::testing::PrintToString(f));
      std::string viaMask(size_t(m), '#'), viaPlan(size_t(m), '#');
      const int n = static_cast<int>(f.size());
      EXPECT_EQ(editpacked(viaMask.data(), f.data(), n, mask), editpacked(viaPlan.data(), f.data(), n, plan));
      EXPECT_EQ(viaMask, viaPlan);
    }
  }
  // An empty mask and one longer than kPlanMaskMax cannot be planned; editplan reports this by
  // returning false.
  EditPlan plan;
  EXPECT_FALSE(editplan(&plan, "", 0));
  const std::string tooLong(kPlanMaskMax + 1, '0');
  EXPECT_FALSE(editplan(&plan, tooLong.c_str(), kPlanMaskMax + 1));
}

TEST(NumText, RightAlignedWithSign) {
  char buf[24];
  char* p = numtext(buf, sizeof buf, INT64_MIN);
  ASSERT_NE(nullptr, p);
  EXPECT_STREQ("-9223372036854775808", p);
  // The text sits at the end of the buffer: 20 characters and the NUL make 21. Callers must use
  // the returned pointer, not buf.
  EXPECT_EQ(buf + sizeof buf - 21, p);
  EXPECT_STREQ("+0", numtext(buf, sizeof buf, 0));
  EXPECT_STREQ("+42", numtext(buf, 4, 42));  // exactly fits
  EXPECT_EQ(nullptr, numtext(buf, 3, 42));   // no room for the sign
  EXPECT_EQ(nullptr, numtext(buf, 2, 123));
}

TEST(CopyText, ReturnsTheEnd) {
  char buf[16] = "abc";
  // A null source leaves the target as it is and returns the end of the text already there.
  EXPECT_EQ(buf + 3, copytext(buf, nullptr));
  char* end = copytext(buf, "hello");
  EXPECT_EQ(buf + 5, end);
  EXPECT_STREQ("hello", buf);
  // The returned end points at the NUL, so the next copy overwrites it and the pieces join: 5 + 3
  // = 8.
  EXPECT_EQ(buf + 8, copytext(end, "abc"));
  EXPECT_STREQ("helloabc", buf);
  EXPECT_EQ(nullptr, copytext(nullptr, "x"));
}

TEST(Translate, Replacements) {
  struct Case {
    const char* in;
    int length;
    const char* from;
    const char* to;
    const char* out;
    int count;
  };
  // Characters of from and to pair up by position. A length of zero or below means up to the NUL;
  // a positive one limits the walk. The count is of replacements, so one character changed twice
  // counts as 2.
  const Case cases[] = {
      {"A/B/C", 0, "/", "\\", "A\\B\\C", 2},
      {"A", 0, "AB", "BC", "C", 2},  // carries on with the replaced character
      {"AAAAA", 3, "A", "b", "bbbAA", 3},
      {"AAAAA", -1, "A", "b", "bbbbb", 5},
      {"ABC", 0, "AB", "x", "xBC", 1},  // no counterpart for B: left alone
      {"", 5, "A", "B", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char buf[16];
    // The text is changed in place, so the literal must first be copied into a writable buffer.
    std::strcpy(buf, c.in);
    EXPECT_EQ(c.count, translate(buf, c.length, c.from, c.to));
    EXPECT_STREQ(c.out, buf);
  }
  char stop[] = {'a', '\0', 'a', '\0'};
  EXPECT_EQ(1, translate(stop, 3, "a", "b"));  // a NUL ends the walk
  EXPECT_EQ('a', stop[2]);
}

}  // namespace
}  // namespace rsf
