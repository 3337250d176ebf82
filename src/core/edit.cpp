#include "core/edit.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace rsf {

namespace {

bool isDigitPos(char c) { return c == '9' || c == '0'; }
bool isSignPos(char c) { return c == 'S' || c == 's' || c == '+' || c == '-'; }

void stars(char* field, int m) { std::memset(field, '*', static_cast<size_t>(m)); }

// The longest digit text the front ends hand to editmask: the 20 digits of a
// 64-bit magnitude and a sign.
constexpr int kNumWork = 48;
// Packed fields longer than this many significant digits fit no mask.
constexpr int kPackedDigitsMax = 255;

// The two digit characters of each byte, high nibble first (only bytes of
// two decimal nibbles are ever looked up, or a sign byte's first one).
struct DigitPairs {
  char pair[256][2];
  constexpr DigitPairs() : pair() {
    for (int b = 0; b < 256; ++b) {
      pair[b][0] = static_cast<char>('0' + (b >> 4));
      pair[b][1] = static_cast<char>('0' + (b & 0x0F));
    }
  }
};
constexpr DigitPairs kDigitPairTable;
constexpr const char (&kDigitPairs)[256][2] = kDigitPairTable.pair;

// The edit itself: the significant digits d[0..k) (no leading zero), their
// sign, and a mask of m characters. Shared by the front ends, which know
// the lengths already.
int editSplit(char* field, bool negative, const char* d, int k, const char* mask, int m) {
  const char sign = negative ? '-' : '+';
  // Fill from the right while digits remain; b is the first position that
  // received nothing.
  bool placed = false;
  int b = m - 1;
  for (; b >= 0 && k > 0; --b) {
    const char c = mask[b];
    const bool takesDigit = isDigitPos(c) || (c == 'S' && placed) ||
                            (c == '-' && placed && !(b > 0 && mask[b - 1] == '9'));
    if (takesDigit) {
      field[b] = d[--k];
      placed = true;
    } else {
      field[b] = c;
    }
  }
  if (k > 0 || (b < 0 && (mask[0] == 'S' || (mask[0] == '-' && negative)))) {
    stars(field, m);
    return kEditNoFit;
  }

  // Leading part 0..b: blanks up to the first 9, zeros and insertions after.
  int signPos = -1;
  int i = 0;
  for (; i <= b && mask[i] != '9'; ++i) {
    field[i] = ' ';
    if (isSignPos(mask[i])) signPos = i;
  }
  for (; i <= b; ++i) field[i] = mask[i] == '9' ? '0' : mask[i];

  if (signPos >= 0 && (negative || mask[signPos] != '-')) {
    while (signPos < b && !isDigitPos(mask[signPos + 1]) && !isSignPos(mask[signPos + 1]))
      ++signPos;
    field[signPos] = sign;
  }
  if (!negative) {
    // Trailing signs and insertions show only for negative numbers.
    for (int j = m - 1; j >= 0 && !isDigitPos(mask[j]); --j) field[j] = ' ';
  }
  return kEditOk;
}


}  // namespace

int editmask(char* field, const char* digits, const char* mask) {
  const int m = static_cast<int>(std::strlen(mask));
  char sign = '+';
  const char* d = digits != nullptr ? digits : "";
  if (*d == '+' || *d == '-') sign = *d++;
  while (*d == '0') ++d;
  return editSplit(field, sign == '-', d, static_cast<int>(std::strlen(d)), mask, m);
}

int editnum(char* field, int32_t value, const char* mask) {
  char text[kNumWork];
  const size_t m = std::strlen(mask);
  if (value <= 0 && m >= 11 && mask[0] != 'S' && mask[m - 1] >= '0' && mask[m - 1] <= '9') {
    std::snprintf(text, sizeof text, "%" PRIu32, static_cast<uint32_t>(value));
  } else {
    std::snprintf(text, sizeof text, "%+" PRId32, value);
  }
  return editmask(field, text, mask);
}

int editnum64(char* field, const char* mask, int64_t value) {
  char work[kNumWork];
  return editmask(field, numtext(work, sizeof work, value), mask);
}

int editpacked(char* field, const unsigned char* packed, int length, const char* mask) {
  return editpacked(field, packed, length, mask, static_cast<int>(std::strlen(mask)));
}

int editpacked(char* field, const unsigned char* packed, int length, const char* mask, int m) {
  if (packed == nullptr || length < 1) {
    stars(field, m);
    return kEditNoSign;
  }
  // Check every nibble first: a bad digit anywhere wins over a number that
  // is too long.
  const int last = length - 1;
  for (int i = 0; i < last; ++i) {
    if ((packed[i] >> 4) > 9 || (packed[i] & 0x0F) > 9) {
      stars(field, m);
      return kEditBadDigit;
    }
  }
  if ((packed[last] >> 4) > 9) {
    stars(field, m);
    return kEditBadDigit;
  }
  const unsigned signNibble = packed[last] & 0x0F;
  if (signNibble <= 9) {
    stars(field, m);
    return kEditNoSign;
  }
  // Significant digits: leading zero bytes skipped, then a zero high nibble.
  int i = 0;
  while (i < last && packed[i] == 0) ++i;
  const bool padNibble = (packed[i] >> 4) == 0;
  const int count = 2 * (last - i) + 1 - (padNibble ? 1 : 0);
  if (count > kPackedDigitsMax) {
    stars(field, m);
    return kEditNoFit;
  }
  // Two digit characters per byte from a table, from the first byte that
  // is not zero; the digits start one later when its high nibble is 0.
  char text[2 * (kPackedDigitsMax / 2 + 1) + 2];
  char* out = text;
  for (int j = i; j <= last && out < text + sizeof text - 1; ++j, out += 2) {
    std::memcpy(out, kDigitPairs[packed[j]], 2);
  }
  const char* d = text + (padNibble ? 1 : 0);
  const int t = count;
  return editSplit(field, signNibble == 0x0B || signNibble == 0x0D, d, t, mask, m);
}

char* numtext(char* buffer, int size, int64_t value) {
  if (buffer == nullptr || size < 1) return nullptr;
  char* p = buffer + size - 1;
  *p = '\0';
  // The magnitude in unsigned arithmetic, so the most negative value works.
  uint64_t mag =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    if (p == buffer) return nullptr;
    *--p = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (p == buffer) return nullptr;
  *--p = value < 0 ? '-' : '+';
  return p;
}

char* copytext(char* dst, const char* src) {
  if (dst == nullptr) return nullptr;
  if (src == nullptr) return dst + std::strlen(dst);
  const size_t n = std::strlen(src);
  std::memcpy(dst, src, n + 1);
  return dst + n;
}

int translate(char* text, int length, const char* from, const char* to) {
  if (text == nullptr || from == nullptr || to == nullptr) return 0;
  const size_t pairs = std::min(std::strlen(from), std::strlen(to));
  int count = 0;
  for (int i = 0; (length <= 0 || i < length) && text[i] != '\0'; ++i) {
    for (size_t k = 0; k < pairs; ++k) {
      if (text[i] == from[k]) {
        text[i] = to[k];
        ++count;
      }
    }
  }
  return count;
}

}  // namespace rsf
