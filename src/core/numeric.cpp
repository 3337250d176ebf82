/*
 * Converts integers to and from big-endian binary and packed decimal, and reduces character
 * numbers to a sign and digits. Templates do the work for both integer widths, and the public
 * functions pick the width through their argument types. Loads assign the result only after every
 * check has passed, while stores write first and then report whether the value fitted. Magnitudes
 * and shifts use unsigned arithmetic, so the most negative value needs no special case.
 */
#include "core/numeric.h"

#include <limits>
#include <type_traits>

namespace rsf {

namespace {

// Big-endian load into a signed type of W bytes. Bytes in front of the last
// W must be pure sign extension, or the value would not fit.
template <typename T>
int loadBig(T* result, const unsigned char* bytes, int n) {
  using U = std::make_unsigned_t<T>;
  constexpr int kWidth = static_cast<int>(sizeof(T));
  if (n < 1 || bytes == nullptr) return 1;
  // A single byte has no sign: 0xFF loads as 255, matching the range storeBig accepts for one
  // byte.
  if (n == 1) {
    *result = static_cast<T>(bytes[0]);
    return 0;
  }
  int start = 0;
  if (n > kWidth) {
    const unsigned char sign = (bytes[0] & 0x80) ? 0xFF : 0x00;
    for (int i = 0; i < n - kWidth; ++i) {
      if (bytes[i] != sign) return 1;
    }
    // The kept bytes must carry the same sign as the dropped ones: 00 80 00 00 00 into 32 bits
    // would turn 2147483648 negative, so it fails.
    if ((bytes[n - kWidth] & 0x80) != (sign & 0x80)) return 1;
    start = n - kWidth;
  }
  // Starting from all ones sign-extends a short negative field: FF FE gives -2.
  U v = (bytes[start] & 0x80) ? ~U{0} : U{0};
  for (int i = start; i < n; ++i) v = static_cast<U>((v << 8) | bytes[i]);
  *result = static_cast<T>(v);
  return 0;
}

template <typename T>
int storeBig(unsigned char* bytes, int n, T value) {
  using U = std::make_unsigned_t<T>;
  constexpr int kWidth = static_cast<int>(sizeof(T));
  if (n < 1 || bytes == nullptr) return 1;
  U v = static_cast<U>(value);
  const unsigned char sign = value < 0 ? 0xFF : 0x00;
  for (int i = n - 1; i >= 0; --i) {
    int fromRight = n - 1 - i;
    // Bytes beyond the type's width get the sign byte, since shifting by the full width is
    // undefined.
    bytes[i] = fromRight < kWidth ? static_cast<unsigned char>(v >> (8 * fromRight)) : sign;
  }
  if (n == 1) return (value >= 0 && value <= 255) ? 0 : 1;
  if (n < kWidth) {
    // The dropped bytes must all be sign bytes of what was stored.
    for (int k = n; k < kWidth; ++k) {
      if (static_cast<unsigned char>(v >> (8 * k)) != sign) return 1;
    }
  }
  // The top stored bit must agree with the sign: 40000 in two bytes is 9C 40, which would load as
  // negative, so the result is 1.
  return ((bytes[0] & 0x80) != 0) == (value < 0) ? 0 : 1;
}

template <typename T>
int packedToBinary(T* result, const unsigned char* packed, int n) {
  using U = std::make_unsigned_t<T>;
  constexpr U kPosLimit = static_cast<U>(std::numeric_limits<T>::max());
  constexpr U kNegLimit = kPosLimit + 1;
  if (packed == nullptr || n < 1) return 1;
  int i = 0;
  while (i < n && packed[i] == 0x00) ++i;
  // A field of nothing but 0x00 has no sign nibble and is bad data, not zero.
  if (i == n) return 1;
  U mag = 0;
  for (; i < n - 1; ++i) {
    unsigned hi = packed[i] >> 4, lo = packed[i] & 0x0F;
    if (hi > 9 || lo > 9) return 1;
    unsigned d = 10 * hi + lo;
    // Tested before multiplying, because unsigned wraparound would go unnoticed.
    if (mag > (kPosLimit - d) / 100) return 1;
    mag = mag * 100 + d;
  }
  unsigned hi = packed[n - 1] >> 4, sign = packed[n - 1] & 0x0F;
  if (hi > 9 || sign <= 9) return 1;
  const bool negative = sign == 0x0B || sign == 0x0D;
  // The negative side reaches one further: 2147483648 passes in 32 bits with sign D and fails with
  // C.
  const U limit = negative ? kNegLimit : kPosLimit;
  if (mag > (limit - hi) / 10) return 1;
  mag = mag * 10 + hi;
  *result = negative ? static_cast<T>(U{0} - mag) : static_cast<T>(mag);
  return 0;
}

template <typename T>
int binaryToPacked(unsigned char* packed, int n, T value) {
  using U = std::make_unsigned_t<T>;
  if (n > kPackedMaxLen) return kBinpackTooLong;
  if (n < 1 || packed == nullptr) return 1;
  U mag = value < 0 ? U{0} - static_cast<U>(value) : static_cast<U>(value);
  packed[n - 1] = static_cast<unsigned char>(((mag % 10) << 4) | (value < 0 ? 0x0D : 0x0C));
  mag /= 10;
  for (int i = n - 2; i >= 0; --i) {
    unsigned lo = static_cast<unsigned>(mag % 10);
    mag /= 10;
    unsigned hi = static_cast<unsigned>(mag % 10);
    mag /= 10;
    packed[i] = static_cast<unsigned char>((hi << 4) | lo);
  }
  // Digits left over mean overflow: 12345 in two bytes stores 34 5C and leaves 12.
  return mag != 0 ? 1 : 0;
}

}  // namespace

int binload(int32_t* result, const unsigned char* bytes, int n) {
  return loadBig(result, bytes, n);
}
int binload64(int64_t* result, const unsigned char* bytes, int n) {
  return loadBig(result, bytes, n);
}
int binstore(unsigned char* bytes, int n, int32_t value) { return storeBig(bytes, n, value); }
int binstore64(unsigned char* bytes, int n, int64_t value) { return storeBig(bytes, n, value); }
int packbin(int32_t* result, const unsigned char* packed, int n) {
  return packedToBinary(result, packed, n);
}
int packbin64(int64_t* result, const unsigned char* packed, int n) {
  return packedToBinary(result, packed, n);
}
int binpack(unsigned char* packed, int n, int32_t value) {
  return binaryToPacked(packed, n, value);
}
int binpack64(unsigned char* packed, int n, int64_t value) {
  return binaryToPacked(packed, n, value);
}

int numnorm(const char* text, int n, char* out) {
  constexpr int kWalkLimit = 48;
  int len = 1;
  char first = 0;
  char pending = 0;
  char beforePending = 0;
  bool significant = false;
  // The length reaches 48 only on a digit, which clears pending, so an overpunched digit can never
  // push the text past 48. Anything after that point is not read.
  for (int i = 0; text != nullptr && i < n && len < kWalkLimit; ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (first == 0) first = c;
    if ((c >= '1' && c <= '9') || (c == '0' && significant)) {
      out[len++] = c;
      significant = true;
      // A digit cancels earlier sign text, so only what follows the last digit counts as a
      // trailer; a leading sign survives in first.
      pending = 0;
    } else if (c == '0') {
      // A leading zero is dropped and leaves a pending sign text alone.
    } else {
      beforePending = pending;
      pending = c;
    }
  }
  bool negative = false;
  if (pending != 0) {
    if (beforePending != 0) {
      negative = true;  // a two-character trailer such as CR or DB
    } else if (pending == '{') {
      out[len++] = '0';
    } else if (pending == '}') {
      out[len++] = '0';
      negative = true;
    } else if (pending >= 'A' && pending <= 'I') {
      out[len++] = static_cast<char>('1' + (pending - 'A'));
    } else if (pending >= 'J' && pending <= 'R') {
      // 12L becomes -123: L is the third letter from J.
      out[len++] = static_cast<char>('1' + (pending - 'J'));
      negative = true;
    } else {
      negative = true;
    }
  }
  // An explicit leading sign overrides the trailer, so +5- gives +5.
  if (first == '+') negative = false;
  if (first == '-') negative = true;
  // An overpunched zero appended to no significant digit is still zero.
  if (len == 2 && out[1] == '0') len = 1;
  if (len == 1) out[len++] = '0';
  out[0] = negative ? '-' : '+';
  out[len] = '\0';
  return len;
}

}  // namespace rsf
