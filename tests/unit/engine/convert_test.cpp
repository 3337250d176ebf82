#include "engine/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rsf;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Case {
  int code;
  Bytes src;
  int targetLen;
  const char* mask;  // null: none
  int status;
  Bytes out;  // the whole target afterwards (prefilled with '.')
};

void run(const Case& c, bool toEnd = false) {
  Bytes t(size_t(c.targetLen), '.');
  SCOPED_TRACE(::testing::PrintToString(c.src));
  EXPECT_EQ(c.status,
            convertField(c.code, c.src.data(), int32_t(c.src.size()), t.data(), c.targetLen, c.mask, toEnd));
  if (!c.out.empty()) {
    EXPECT_EQ(::testing::PrintToString(c.out), ::testing::PrintToString(t));
  }
}

TEST(Convert, BinaryToBinary) {
  const Case cases[] = {
      {kCvBinBin, {0xFF}, 4, nullptr, 0, {0x00, 0x00, 0x00, 0xFF}},  // 1 byte is unsigned
      {kCvBinBin, {0xFF, 0xFE}, 4, nullptr, 0, {0xFF, 0xFF, 0xFF, 0xFE}},
      {kCvBinBin, {0x00, 0x00, 0x01, 0x00}, 1, nullptr, 1, {}},
      {kCvBinBin, {0x00, 0x00, 0x00, 0x80}, 1, nullptr, 1, {}},  // would turn the sign bit on
      {kCvBinBin, {0x00, 0x00, 0x00, 0x7F}, 1, nullptr, 0, {0x7F}},
      {kCvBinBin, {0xFF, 0xFF, 0xFF, 0x85}, 2, nullptr, 0, {0xFF, 0x85}},
  };
  for (const Case& c : cases) run(c);
}

TEST(Convert, CharacterToNumbers) {
  const Case cases[] = {
      {kCvCharPacked, text("  -12"), 2, nullptr, 0, {0x01, 0x2D}},
      {kCvCharPacked, text("12J"), 2, nullptr, 0, {0x12, 0x1D}},
      {kCvCharPacked, text("12345"), 2, nullptr, 1, {}},  // a digit before the first byte
      {kCvCharBin, text("99999999999"), 4, nullptr, 1, {}},
      {kCvCharBin, text("99999999999"), 8, nullptr, 0, {0, 0, 0, 0x17, 0x48, 0x76, 0xE7, 0xFF}},
      {kCvCharBin, text("2147483647"), 4, nullptr, 0, {0x7F, 0xFF, 0xFF, 0xFF}},
      {kCvCharBin, text("2147483648"), 4, nullptr, 1, {}},  // the 32-bit range, not a long's
      {kCvCharBin, text("-2147483648"), 4, nullptr, 0, {0x80, 0x00, 0x00, 0x00}},
      {kCvCharBin, text("-0"), 2, nullptr, 0, {0x00, 0x00}},
      {kCvCharBin, text("300"), 1, nullptr, 1, {}},
  };
  for (const Case& c : cases) run(c);
}

TEST(Convert, NumbersToText) {
  const Case cases[] = {
      {kCvPackedChar, {0x12, 0x3D}, 4, nullptr, 0, text("012L")},  // -123, overpunched
      {kCvPackedChar, {0x10, 0x0D}, 4, nullptr, 0, text("010}")},
      {kCvPackedChar, {0x12, 0x34}, 4, nullptr, 1, text("****")},  // no sign nibble
      {kCvPackedZoned, {0x00, 0x5C}, 3, nullptr, 0, text("005")},
      {kCvBinChar, {0xFF, 0xF6}, 3, nullptr, 0, text("01}")},  // -10
      {kCvBinChar, {0x30, 0x39}, 3, nullptr, 1, text("***")},  // 12345 does not fit
      // An edit mask shows a negative value as negative, long masks too.
      {kCvBinChar, {0xFF, 0xFF, 0xFF, 0xD6}, 13, "0,000,000,009", 0, text("           42")},
      {kCvBinChar, {0xFF, 0xFF, 0xFF, 0xD6}, 14, "S0,000,000,009", 0, text("-           42")},
      {kCvPackedChar, {0x01, 0x23, 0x4C}, 6, "S99999", 0, text("+01234")},
  };
  for (const Case& c : cases) run(c);
  // A trailing sign place shows the minus.
  unsigned char t[8];
  const unsigned char p[] = {0x12, 0x34, 0x5D};
  ASSERT_EQ(0, convertField(kCvPackedChar, p, 3, t, 8, "000,009-", false));
  EXPECT_EQ(" 12,345-", std::string(reinterpret_cast<char*>(t), 8));
}

TEST(Convert, HexText) {
  const Case cases[] = {
      {kCvCharHex, text("AB"), 4, nullptr, 0, text("4142")},
      {kCvCharHex, text("AB"), 3, nullptr, 1, text("...")},  // target too short
      {kCvCharHex, text("AB"), 6, nullptr, 0, text("4142..")},
      {kCvHexChar, text("C1C2"), 2, nullptr, 0, {0xC1, 0xC2}},
      {kCvHexChar, text("C1 C2"), 2, nullptr, 0, {0xC1, 0xC2}},
      {kCvHexChar, text("C 1,c2"), 2, nullptr, 0, {0xC1, 0xC2}},
      {kCvHexChar, text("C1C"), 2, nullptr, 1, {0xC1, '*'}},
      {kCvHexChar, text("C1C "), 2, nullptr, 0, {0xC1, 0xC0}},
      {kCvHexChar, text("C1XY"), 2, nullptr, 2, text("**")},
      {kCvHexChar, text("   "), 2, nullptr, 2, text("**")},
      // More pairs than the target holds: it is filled, nothing beyond.
      {kCvHexChar, text("C1C2C3"), 2, nullptr, 1, {0xC1, 0xC2}},
  };
  for (const Case& c : cases) run(c);
  // A target running to the end of its area is cut to what the source makes.
  run({kCvCharHex, text("AB"), 6, nullptr, 0, text("4142..")}, true);
  run({kCvHexChar, text("C1C2C3"), 2, nullptr, 1, {0xC1, 0xC2}}, true);
}

// Source and target in one area, overlapping either way: the result is the
// one a separate target would get.
TEST(Convert, HexTextOverlappingItsTarget) {
  struct Overlap {
    int code;
    const char* area;
    int src, srcLen, dst, dstLen;  // offsets into the area
    int status;
    const char* after;
  };
  const Overlap cases[] = {
      {kCvCharHex, "xxAB", 2, 2, 0, 4, 0, "4142"},                // target just before its source
      {kCvCharHex, "xxxABC", 3, 3, 0, 6, 0, "414243"},
      {kCvCharHex, "xABC..", 1, 3, 0, 6, 0, "414243"},
      {kCvCharHex, "AB....", 0, 2, 1, 4, 0, "A4142."},            // target after its source
      {kCvCharHex, "AB....", 0, 2, 0, 4, 0, "4142.."},            // in place
      {kCvHexChar, "C1C2x", 0, 4, 3, 2, 0, "C1C\xC1\xC2"},       // target inside its text
      {kCvHexChar, "C1 C2 C3", 0, 8, 1, 3, 0, "C\xC1\xC2\xC3" "2 C3"},
      {kCvHexChar, "xC1C2", 1, 4, 0, 2, 0, "\xC1\xC2" "1C2"},     // target before its text
  };
  for (const Overlap& c : cases) {
    SCOPED_TRACE(c.area);
    std::string a = c.area;
    unsigned char* base = reinterpret_cast<unsigned char*>(a.data());
    EXPECT_EQ(c.status, convertField(c.code, base + c.src, c.srcLen, base + c.dst, c.dstLen, nullptr, false));
    EXPECT_EQ(std::string(c.after), a);
  }
}

TEST(Convert, PackedAndBinary) {
  const Case cases[] = {
      {kCvPackedBin, {0x00, 0x12, 0x3D}, 4, nullptr, 0, {0xFF, 0xFF, 0xFF, 0x85}},
      {kCvPackedBin, {0x1A, 0x3C}, 4, nullptr, 1, {}},
      {kCvPackedBin, {0x99, 0x99, 0x99, 0x99, 0x99, 0x9C}, 8, nullptr, 0,
       {0, 0, 0, 0x17, 0x48, 0x76, 0xE7, 0xFF}},
      {kCvBinPacked, {0xFF, 0xFB}, 2, nullptr, 0, {0x00, 0x5D}},
      {kCvBinPacked, {0x00, 0x00, 0x30, 0x39}, 2, nullptr, 1, {0x34, 0x5C}},
      {kCvBinPacked, {0x00, 0x05}, 17, nullptr, 8888, {}},
      // Over 8 bytes the leading bytes must be sign bytes.
      {kCvBinPacked, {0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 2, nullptr, 0, {0x00, 0x7C}},
      {kCvBinPacked, {0, 1, 0, 0, 0, 0, 0, 0, 0, 7}, 2, nullptr, 1, {}},
  };
  for (const Case& c : cases) run(c);
  unsigned char t[2];
  const unsigned char s[] = {1, 2};
  EXPECT_EQ(1, convertField(0x36, s, 2, t, 2, nullptr, false));  // a code the engine does not run
}

// Zoned numbers to binary and packed, as comparisons read them.
TEST(Convert, ZonedToNumbers) {
  const Case cases[] = {
      {kCvZonedPacked, text("012L"), 3, nullptr, 0, {0x00, 0x12, 0x3D}},
      {kCvZonedPacked, {0xF1, 0xF2, 0xC3}, 2, nullptr, 0, {0x12, 0x3C}},
      {kCvZonedPacked, text("000}"), 2, nullptr, 0, {0x00, 0x0C}},  // a zero is positive
      {kCvZonedPacked, text("12345"), 2, nullptr, 1, {}},
      {kCvZonedPacked, text("00123"), 2, nullptr, 0, {0x12, 0x3C}},  // leading zeros dropped
      {kCvZonedPacked, text("12X"), 2, nullptr, 1, {}},
      {kCvZonedBin, text("4J"), 2, nullptr, 0, {0xFF, 0xD7}},
      {kCvZonedBin, text("2147483648"), 4, nullptr, 1, {}},
  };
  for (const Case& c : cases) run(c);
}

TEST(Zoned, ReadAndStore) {
  struct ZCase {
    std::string in;
    bool ok;
    int64_t value;
  };
  const ZCase cases[] = {{"0040", true, 40},  {"12J", true, -121}, {"12{", true, 120},
                         {"  -7", true, -7},  {"15-", true, -15},  {"\xF1\xF2\xD3", true, -123},
                         {"1 2", false, 0},   {"", false, 0},      {"ABC", false, 0},
                         {"+", false, 0}};
  for (const ZCase& c : cases) {
    SCOPED_TRACE(c.in);
    int64_t v = 0;
    ASSERT_EQ(c.ok, zonedValue(reinterpret_cast<const unsigned char*>(c.in.data()), int32_t(c.in.size()), &v));
    if (c.ok) {
      EXPECT_EQ(c.value, v);
    }
  }
  unsigned char out[4];
  const unsigned char digits[] = {1, 2, 3};
  EXPECT_EQ(0, zonedStore(out, 4, digits, 3, true));
  EXPECT_EQ("012L", std::string(reinterpret_cast<char*>(out), 4));
  EXPECT_EQ(1, zonedStore(out, 2, digits, 3, false));
  EXPECT_EQ("23", std::string(reinterpret_cast<char*>(out), 2));
}

}  // namespace
