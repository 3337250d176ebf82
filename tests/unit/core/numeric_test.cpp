/*
 * Checks the conversions between native integers and three outside forms: big-endian binary
 * fields, packed decimal fields and numbers written as text. The tests mostly walk tables in which
 * a case holds the input, the expected return code and the expected result. Return code 0 means
 * the value fitted. The cases cluster at the edges, where one more or one less no longer fits the
 * field or the integer type.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rsf {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(Binary, Load) {
  struct Case {
    Bytes in;
    int rc;
    int64_t out;
  };
  // Two and four bytes are read as two's complement, while a single byte is unsigned. In five
  // bytes the first may only repeat the sign of the other four: FF 7F FF FF FF would be
  // -2147483649, one below the 32-bit range, so it fails.
  const Case cases[] = {
      {{0xFF}, 0, 255},  // one byte is unsigned
      {{0xFF, 0xFE}, 0, -2},
      {{0x7F, 0xFF, 0xFF, 0xFF}, 0, 2147483647},
      {{0x80, 0x00, 0x00, 0x00}, 0, -2147483648LL},
      {{0x00, 0x00, 0x00, 0x00, 0x01}, 0, 1},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, 0, -2},
      {{0x00, 0x80, 0x00, 0x00, 0x00}, 1, 0},  // sign byte then a set sign bit
      {{0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, 1, 0},
      {{0x01, 0x00, 0x00, 0x00, 0x00}, 1, 0},  // not a sign byte
      {{}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    // No case expects 77 as a loaded value, so finding it afterwards shows that a failed load
    // wrote nothing.
    int32_t v = 77;
    ASSERT_EQ(c.rc, binload(&v, c.in.data(), static_cast<int>(c.in.size())));
    EXPECT_EQ(c.rc == 0 ? c.out : 77, v);  // a failed load leaves the result
  }
}

TEST(Binary, Load64) {
  struct Case {
    Bytes in;
    int rc;
    int64_t out;
  };
  // The nine-byte cases carry one sign byte in front of a full 64-bit value. 00 followed by 80 and
  // zeros would be 2^63, one more than INT64_MAX.
  const Case cases[] = {
      {{0xFF}, 0, 255},
      {{0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, 0, 4294967296LL},
      {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, INT64_MAX},
      {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, INT64_MIN},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD}, 0, -3},
      {{0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    int64_t v = 0;
    ASSERT_EQ(c.rc, binload64(&v, c.in.data(), static_cast<int>(c.in.size())));
    if (c.rc == 0) {
      EXPECT_EQ(c.out, v);
    }
  }
}

TEST(Binary, Store) {
  struct Case {
    int n;
    int64_t value;
    int rc;
    Bytes out;  // checked on success
  };
  // A one-byte field takes 0 to 255 and nothing negative. From two bytes on the top bit is the
  // sign, so 128 needs 00 80 and 32768 no longer fits two bytes. Fields wider than the value are
  // filled with its sign, and a width of 0 fails.
  const Case cases[] = {
      {1, 255, 0, {0xFF}},
      {1, 0, 0, {0x00}},
      {1, -1, 1, {}},
      {1, 256, 1, {}},
      {2, 128, 0, {0x00, 0x80}},
      {2, 32767, 0, {0x7F, 0xFF}},
      {2, -32768, 0, {0x80, 0x00}},
      {2, 32768, 1, {}},
      {2, -32769, 1, {}},
      {4, -2, 0, {0xFF, 0xFF, 0xFF, 0xFE}},
      {6, -2, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
      {6, 258, 0, {0x00, 0x00, 0x00, 0x00, 0x01, 0x02}},
      {0, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.value);
    unsigned char buf[8] = {};
    ASSERT_EQ(c.rc, binstore(buf, c.n, static_cast<int32_t>(c.value)));
    if (c.rc == 0) {
      EXPECT_EQ(c.out, Bytes(buf, buf + c.n));
    }
  }
}

TEST(Binary, Store64) {
  // Nine bytes leave room for a sign byte in front of a full 64-bit value.
  unsigned char buf[9] = {};
  ASSERT_EQ(0, binstore64(buf, 8, INT64_MIN));
  EXPECT_EQ((Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}), Bytes(buf, buf + 8));
  ASSERT_EQ(0, binstore64(buf, 9, -1));
  EXPECT_EQ(Bytes(9, 0xFF), Bytes(buf, buf + 9));
  EXPECT_EQ(0, binstore64(buf, 5, 549755813887LL));  // 2^39 - 1
  // 2^39 would set the sign bit of a five-byte field.
  EXPECT_EQ(1, binstore64(buf, 5, 549755813888LL));
  EXPECT_EQ(1, binstore64(buf, 4, 2147483648LL));
  EXPECT_EQ(0, binstore64(buf, 1, 200));
  EXPECT_EQ(1, binstore64(buf, 1, -200));
}

TEST(Packed, ToBinary) {
  struct Case {
    Bytes in;
    int rc;
    int32_t out;
  };
  // Each byte holds two digits, except that the last low nibble is the sign: 00 12 3D gives the
  // digits 00123 and a minus. A and C read as plus, B and D as minus. The digits 2147483648 are
  // accepted with D but fail with C, because only the negative value fits 32 bits.
  const Case cases[] = {
      {{0x00, 0x12, 0x3D}, 0, -123},
      {{0x12, 0x3A}, 0, 123},
      {{0x12, 0x3B}, 0, -123},
      {{0x0F}, 0, 0},
      {{0x00, 0x0C}, 0, 0},
      {{0x1A, 0x3C}, 1, 0},  // bad nibble before the sign
      {{0x12, 0x34}, 1, 0},  // no sign nibble
      {{0xA2, 0x3C}, 1, 0},
      {{0x00, 0x00}, 1, 0},  // nothing left after the zero bytes
      {{0x02, 0x14, 0x74, 0x83, 0x64, 0x7C}, 0, 2147483647},
      {{0x02, 0x14, 0x74, 0x83, 0x64, 0x8D}, 0, INT32_MIN},
      {{0x02, 0x14, 0x74, 0x83, 0x64, 0x8C}, 1, 0},
      {{0x99, 0x99, 0x99, 0x99, 0x99, 0x9C}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    int32_t v = 0;
    ASSERT_EQ(c.rc, packbin(&v, c.in.data(), static_cast<int>(c.in.size())));
    if (c.rc == 0) {
      EXPECT_EQ(c.out, v);
    }
  }
}

TEST(Packed, ToBinary64) {
  const Bytes max = {0x92, 0x23, 0x37, 0x20, 0x36, 0x85, 0x47, 0x75, 0x80, 0x7C};
  const Bytes min = {0x92, 0x23, 0x37, 0x20, 0x36, 0x85, 0x47, 0x75, 0x80, 0x8D};
  // The digits are those of min, but the plus sign makes the value 2^63, one above INT64_MAX.
  const Bytes over = {0x92, 0x23, 0x37, 0x20, 0x36, 0x85, 0x47, 0x75, 0x80, 0x8C};
  int64_t v = 0;
  ASSERT_EQ(0, packbin64(&v, max.data(), 10));
  EXPECT_EQ(INT64_MAX, v);
  ASSERT_EQ(0, packbin64(&v, min.data(), 10));
  EXPECT_EQ(INT64_MIN, v);
  EXPECT_EQ(1, packbin64(&v, over.data(), 10));
  // Packed fields hold no decimal point, so the amount comes back as the integer 3682.
  const Bytes amount = {0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x68, 0x2C};  // +36.82
  ASSERT_EQ(0, packbin64(&v, amount.data(), 8));
  EXPECT_EQ(3682, v);
}

TEST(Packed, FromBinary) {
  struct Case {
    int n;
    int64_t value;
    int rc;
    Bytes out;
  };
  // A field of n bytes holds 2n-1 digits. Two bytes keep only 345 of 12345, so the call stores 34
  // 5C and returns 1.
  const Case cases[] = {
      {2, -5, 0, {0x00, 0x5D}},
      {2, 12345, 1, {0x34, 0x5C}},  // high digits lost, low ones stored
      {1, 0, 0, {0x0C}},
      {3, 12345, 0, {0x12, 0x34, 0x5C}},
      {6, INT32_MIN, 0, {0x02, 0x14, 0x74, 0x83, 0x64, 0x8D}},
      {17, 1, kBinpackTooLong, {}},
      {0, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.value);
    unsigned char buf[17] = {};
    ASSERT_EQ(c.rc, binpack(buf, c.n, static_cast<int32_t>(c.value)));
    // The bytes are compared whenever a case lists them, not only on return code 0, because the
    // overflow case also has defined output.
    if (!c.out.empty()) {
      EXPECT_EQ(c.out, Bytes(buf, buf + c.n));
    }
  }
  // The last call asks for 17 bytes, more than this buffer has, so the refusal must come before
  // anything is written.
  unsigned char buf[16];
  ASSERT_EQ(0, binpack64(buf, 10, INT64_MIN));
  EXPECT_EQ((Bytes{0x92, 0x23, 0x37, 0x20, 0x36, 0x85, 0x47, 0x75, 0x80, 0x8D}),
            Bytes(buf, buf + 10));
  EXPECT_EQ(1, binpack64(buf, 9, INT64_MAX));
  EXPECT_EQ(kBinpackTooLong, binpack64(buf, 17, 0));
}

TEST(CharacterNumber, Normalise) {
  struct Case {
    std::string in;
    const char* out;
  };
  // The result is a sign and the digits without leading zeros or punctuation. A last letter or
  // brace carries both a digit and the sign: J is -1, so 12J gives -121, and } is -0, so 12} gives
  // -120. A leading sign outranks a trailing one, as +12- shows.
  const Case cases[] = {
      {"12J", "-121"},         {"   ", "+0"},    {"", "+0"},
      {"-00012", "-12"},       {"123-", "-123"}, {"123CR", "-123"},
      {"1,234.50", "+123450"}, {"12{", "+120"},  {"12}", "-120"},
      {"12A", "+121"},         {"12R", "-129"},  {"+12-", "+12"},
      {" 1 2 3 ", "+123"},     {"0000", "+0"},   {"-0", "-0"},
      {"100", "+100"},         {"12.J", "-12"},  // two trailing non-digits: negative, no overpunch
                                                 // digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[kNumNormSize];
    // The returned length counts the sign but not the closing NUL.
    const int len = numnorm(c.in.data(), static_cast<int>(c.in.size()), out);
    EXPECT_STREQ(c.out, out);
    EXPECT_EQ(static_cast<int>(std::strlen(c.out)), len);
  }
}

TEST(CharacterNumber, LongTextStopsAt48Characters) {
  // The limit of 48 includes the sign, so 47 of the 60 digits remain.
  const std::string in(60, '7');
  char out[kNumNormSize];
  EXPECT_EQ(48, numnorm(in.data(), 60, out));
  EXPECT_EQ("+" + std::string(47, '7'), out);
  // An overpunch read just below the limit still adds its digit.
  const std::string punched = std::string(46, '1') + "J";
  EXPECT_EQ(48, numnorm(punched.data(), static_cast<int>(punched.size()), out));
  EXPECT_EQ("-" + std::string(47, '1'), out);
}

}  // namespace
}  // namespace rsf
