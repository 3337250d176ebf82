// Reading zoned numbers: overpunched last digits in ASCII and EBCDIC, and
// trailing signs, where the byte 0x4E is ASCII's 'N' (-5) after an ASCII
// digit but EBCDIC's '+' after an EBCDIC one.
#include <gtest/gtest.h>

#include <string>

#include "engine/convert.h"

namespace {

TEST(Zoned, ValueOfEachSignForm) {
  struct Case { std::string in; bool ok; int64_t value; };
  const Case cases[] = {
      {"000403N", true, -4035},        // ASCII overpunch -5, not a trailing '+'
      {"000000N", true, -5},
      {"0012C", true, 123},            // '{' A-I positive
      {"0012}", true, -120},
      {"0123", true, 123},             // plain digits are positive
      {"123-", true, -123},
      {"-123", true, -123},
      {"\xF1\xF2\x4E", true, 12},      // EBCDIC "12+"
      {"\xF1\xF2\x60", true, -12},     // EBCDIC "12-"
      {"\xF1\xF2\xD3", true, -123},    // EBCDIC overpunch -3
      {"12X", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    int64_t v = 0;
    const bool ok = rsf::zonedValue(reinterpret_cast<const unsigned char*>(c.in.data()),
                                    int32_t(c.in.size()), &v);
    ASSERT_EQ(c.ok, ok);
    if (ok) {
      EXPECT_EQ(c.value, v);
    }
  }
}

}  // namespace
