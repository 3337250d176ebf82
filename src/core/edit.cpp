#include "core/edit.h"

#include <algorithm>
#include <bit>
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


// For each digit count k, the bytes of two words (low word first) below k.
struct DigitBytes {
  uint64_t mask[kPlanDigitsMax + 1][2];
  constexpr DigitBytes() : mask() {
    for (int k = 0; k <= kPlanDigitsMax; ++k) {
      for (int j = 0; j < k; ++j) mask[k][j / 8] |= uint64_t{0xFF} << (8 * (j % 8));
    }
  }
};
constexpr DigitBytes kDigitBytes;

// Copies m bytes (1 to kPlanMaskMax) of a plan's field in a few moves of
// 8 or 16 bytes, which may overlap; a plan's fields are kPlanMaskMax long.
inline void copyShort(char* to, const char* from, int m) {
  static_assert(kPlanMaskMax <= 48, "three 16-byte moves cover a plan's field");
  if (m >= 16) {
    std::memcpy(to, from, 16);
    if (m > 32) std::memcpy(to + 16, from + 16, 16);
    std::memcpy(to + m - 16, from + m - 16, 16);
  } else if (m >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + m - 8, from + m - 8, 8);
  } else {
    for (int i = 0; i < m; ++i) to[i] = from[i];
  }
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

bool editplan(EditPlan* plan, const char* mask, int m) {
  plan->usable = false;
  if (mask == nullptr || m < 1 || m > kPlanMaskMax) return false;
  std::memcpy(plan->mask, mask, size_t(m));
  plan->mask[m] = '\0';
  plan->length = int16_t(m);
  // The positions the fill from the right gives digits to: they do not
  // depend on the number, only on the mask (a sign position takes a digit
  // once one has been placed).
  int n = 0;
  bool placed = false;
  for (int b = m - 1; b >= 0 && n <= kPlanDigitsMax; --b) {
    const char c = mask[b];
    if (isDigitPos(c) || (c == 'S' && placed) ||
        (c == '-' && placed && !(b > 0 && mask[b - 1] == '9'))) {
      plan->pos[n++] = uint8_t(b);
      placed = true;
    }
  }
  plan->slots = int8_t(n);
  // Every other byte comes from the edit itself, run once per digit count
  // and sign with marker digits. Two runs with different markers must
  // differ exactly at the positions above, each holding its own digit, or
  // the plan is not used.
  char a[kPlanDigitsMax], b[kPlanDigitsMax];
  for (int i = 0; i < kPlanDigitsMax; ++i) {
    a[i] = char(0x80 + i);
    b[i] = char(0xA0 + i);
  }
  char other[kPlanMaskMax];
  for (int k = 0; k <= kPlanDigitsMax; ++k) {
    for (int neg = 0; neg < 2; ++neg) {
      char* f = plan->field[k][neg];
      const int rc = editSplit(f, neg != 0, a, k, mask, m);
      if (editSplit(other, neg != 0, b, k, mask, m) != rc) return false;
      plan->result[k][neg] = int8_t(rc);
      int differ = 0;
      for (int i = 0; i < m; ++i) differ += f[i] != other[i] ? 1 : 0;
      if (rc != kEditOk) {
        if (differ != 0) return false;
        continue;
      }
      if (k > n || differ != k) return false;
      for (int j = 0; j < k; ++j) {
        if (f[plan->pos[j]] != a[k - 1 - j] || other[plan->pos[j]] != b[k - 1 - j]) return false;
      }
      uint64_t* w = plan->fill[k][neg];
      w[0] = w[1] = 0;
      for (int j = k; j < n && j < kPlanDigitsMax; ++j) {
        w[j / 8] |= uint64_t(static_cast<unsigned char>(f[plan->pos[j]])) << (8 * (j % 8));
      }
    }
  }
  plan->usable = true;
  return true;
}

int editpacked(char* field, const unsigned char* packed, int length, const EditPlan& plan) {
  const int m = plan.length;
  if (packed == nullptr || length < 1 || length > 8) {
    return editpacked(field, packed, length, plan.mask, m);
  }
  // The field as one number: its digit nibbles, then the sign nibble.
  uint64_t x = 0;
  if (length == 8) {
    std::memcpy(&x, packed, 8);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
  } else {
    for (int i = 0; i < length; ++i) x = (x << 8) | packed[i];
  }
  uint64_t d = x >> 4;
  // A nibble above 9 has its bit 3 and one of bits 2 and 1 set.
  constexpr uint64_t kHigh = 0x8888888888888888ULL;
  if ((d & kHigh & ((d << 1) | (d << 2))) != 0) {
    stars(field, m);
    return kEditBadDigit;
  }
  const unsigned signNibble = unsigned(x & 0x0F);
  if (signNibble <= 9) {
    stars(field, m);
    return kEditNoSign;
  }
  const int k = (int(std::bit_width(d)) + 3) / 4;
  const int neg = signNibble == 0x0B || signNibble == 0x0D ? 1 : 0;
  copyShort(field, plan.field[k][neg], m);
  if (plan.result[k][neg] != kEditOk) return plan.result[k][neg];
  // The characters of the digit positions, the j-th from the right in
  // byte j of w: its digit below k, the edited field's byte from k on.
  const uint64_t* fill = plan.fill[k][neg];
  uint64_t w[2];
  for (int half = 0; half < 2; ++half) {
    uint64_t v = half == 0 ? d & 0xFFFFFFFFULL : d >> 32;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFULL;
    v = (v | (v << 8)) & 0x00FF00FF00FF00FFULL;
    v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0FULL;
    w[half] = ((v + 0x3030303030303030ULL) & kDigitBytes.mask[k][half]) | fill[half];
  }
  // The same stores on every record (their count is the plan's), so the
  // digit count costs no branch.
  const uint8_t* p = plan.pos;
  const auto at = [&w](int j) { return char((w[j / 8] >> (8 * (j % 8))) & 0xFF); };
  switch (std::min<int>(plan.slots, kPlanDigitsMax)) {
    case 15: field[p[14]] = at(14); [[fallthrough]];
    case 14: field[p[13]] = at(13); [[fallthrough]];
    case 13: field[p[12]] = at(12); [[fallthrough]];
    case 12: field[p[11]] = at(11); [[fallthrough]];
    case 11: field[p[10]] = at(10); [[fallthrough]];
    case 10: field[p[9]] = at(9); [[fallthrough]];
    case 9: field[p[8]] = at(8); [[fallthrough]];
    case 8: field[p[7]] = at(7); [[fallthrough]];
    case 7: field[p[6]] = at(6); [[fallthrough]];
    case 6: field[p[5]] = at(5); [[fallthrough]];
    case 5: field[p[4]] = at(4); [[fallthrough]];
    case 4: field[p[3]] = at(3); [[fallthrough]];
    case 3: field[p[2]] = at(2); [[fallthrough]];
    case 2: field[p[1]] = at(1); [[fallthrough]];
    case 1: field[p[0]] = at(0); [[fallthrough]];
    default: break;
  }
  return kEditOk;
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
