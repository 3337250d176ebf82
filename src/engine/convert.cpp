#include "engine/convert.h"

#include <cstring>

#include "model/fieldref.h"
#include "model/node.h"
#include "core/edit.h"
#include "core/numeric.h"
#include "engine/lendisp.h"
#include "core/logicerr.h"
#include "model/errors.h"

namespace rsf {

namespace {

// Marks the last character of a digit text negative, as an overpunch.
void overpunchNegative(unsigned char* last) {
  if (*last == '0') {
    *last = '}';
  } else if (*last >= '1' && *last <= '9') {
    *last = static_cast<unsigned char>('J' + (*last - '1'));
  }
}

// "9" repeated n times, NUL-terminated; false when it does not fit.
bool nines(char* mask, int32_t n) {
  if (n < 1 || n >= kCvMaxEdit) return false;
  std::memset(mask, '9', size_t(n));
  mask[n] = '\0';
  return true;
}

// Copies an edited text into the target: the edit works on a buffer of the
// mask's length, and the target takes as much of it as it holds (a mask
// longer than the target only arises for a target cut at its area's end).
int deliver(unsigned char* dst, int32_t dlen, const char* edited, int32_t elen, int rc) {
  const int32_t n = elen < dlen ? elen : dlen;
  if (n > 0) std::memcpy(dst, edited, size_t(n));
  if (rc != kEditOk) return kCvFailed;
  return elen > dlen ? kCvFailed : 0;
}

int binToBin(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  if (sl < 1 || tl < 1) return kCvFailed;
  const bool negative = sl > 1 && (s[0] & 0x80) != 0;
  const unsigned char fill = negative ? 0xFF : 0x00;
  if (tl >= sl) {
    const int32_t lead = tl - sl;
    // Source and target may overlap: move the bytes first, then fill.
    std::memmove(t + lead, s, size_t(sl));
    std::memset(t, fill, size_t(lead));
    return 0;
  }
  const int32_t drop = sl - tl;
  for (int32_t i = 0; i < drop; ++i) {
    if (s[i] != fill) return kCvFailed;
  }
  // The new first byte must keep the sign bit (also for a 1-byte target).
  if (((s[drop] & 0x80) != 0) != negative) return kCvFailed;
  std::memmove(t, s + drop, size_t(tl));
  return 0;
}

int binToPacked(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  if (sl < 1) return kCvFailed;
  if (tl > kPackedMaxLen) return kCvTooLong;
  if (sl <= 4) {
    int32_t v = 0;
    if (binload(&v, s, sl) != 0) return kCvFailed;
    return binpack(t, tl, v);
  }
  int64_t v = 0;
  if (binload64(&v, s, sl) != 0) return kCvFailed;
  return binpack64(t, tl, v);
}

// Binary to character or zoned text. The value is edited as a signed
// number whatever the mask's length: a conversion shows a negative value as
// negative.
int binToText(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl, const char* mask) {
  if (sl < 1) return kCvFailed;
  int64_t v = 0;
  if (sl <= 4) {
    int32_t v32 = 0;
    if (binload(&v32, s, sl) != 0) return kCvFailed;
    v = v32;
  } else if (binload64(&v, s, sl) != 0) {
    return kCvFailed;
  }
  char work[kCvMaxEdit];
  char own[kCvMaxEdit];
  if (mask != nullptr) {
    const int32_t m = int32_t(std::strlen(mask));
    if (m < 1 || m >= kCvMaxEdit) return kCvFailed;
    return deliver(t, tl, work, m, editnum64(work, mask, v));
  }
  if (tl > 32) return kCvFailed;
  if (!nines(own, tl)) return kCvFailed;
  int rc = editnum64(work, own, v);
  if (rc == kEditOk && v < 0) overpunchNegative(reinterpret_cast<unsigned char*>(work + tl - 1));
  return deliver(t, tl, work, tl, rc);
}

int charToBin(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  if (tl < 1) return kCvFailed;
  char norm[kNumNormSize];
  const int n = numnorm(reinterpret_cast<const char*>(s), sl, norm);
  if (n >= 32) return kCvFailed;
  // The digits after the sign, at most 30 of them: anything beyond 18
  // cannot fit even 64 bits.
  const int digits = n - 1;
  if (digits > 19) return kCvFailed;
  uint64_t mag = 0;
  for (int i = 1; i < n; ++i) {
    const uint64_t d = uint64_t(norm[i] - '0');
    if (mag > (UINT64_MAX - d) / 10) return kCvFailed;
    mag = mag * 10 + d;
  }
  const bool negative = norm[0] == '-';
  if (tl <= 4) {
    // 32-bit range, checked here: a long holds more on this platform.
    if ((!negative && mag > 2147483647ULL) || (negative && mag > 2147483648ULL)) return kCvFailed;
    const int32_t v = negative ? int32_t(-int64_t(mag)) : int32_t(mag);
    return binstore(t, tl, v) == 0 ? 0 : kCvFailed;
  }
  if ((!negative && mag > uint64_t(INT64_MAX)) || (negative && mag > uint64_t(INT64_MAX) + 1)) {
    return kCvFailed;
  }
  const int64_t v = negative ? int64_t(0 - mag) : int64_t(mag);
  return binstore64(t, tl, v) == 0 ? 0 : kCvFailed;
}

int charToPacked(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  if (tl < 1) return kCvFailed;
  char norm[kNumNormSize];
  const int n = numnorm(reinterpret_cast<const char*>(s), sl, norm);
  std::memset(t, 0, size_t(tl));
  t[tl - 1] = norm[0] == '-' ? 0x0D : 0x0C;
  // Digits from the last backwards: the last one shares its byte with the
  // sign, then low nibble, high nibble, one byte further left each pair.
  int32_t byte = tl - 1;
  bool high = true;
  for (int i = n - 1; i >= 1; --i) {
    if (byte < 0) return kCvFailed;
    const unsigned char d = static_cast<unsigned char>(norm[i] - '0');
    if (high) {
      t[byte] = static_cast<unsigned char>(t[byte] | (d << 4));
      --byte;
    } else {
      t[byte] = static_cast<unsigned char>(t[byte] | d);
    }
    high = !high;
  }
  return 0;
}

int charToHex(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl, bool toEnd) {
  const int64_t need = int64_t(sl) * 2;
  if (toEnd && need < tl) tl = int32_t(need);
  if (sl < 0 || tl < need) return kCvFailed;
  static const char kHex[] = "0123456789ABCDEF";
  auto put = [&](int32_t i) {
    const unsigned char b = s[i];
    t[2 * i] = static_cast<unsigned char>(kHex[b >> 4]);
    t[2 * i + 1] = static_cast<unsigned char>(kHex[b & 0x0F]);
  };
  // Source byte i lands at target offset 2i, so with a target e bytes
  // before its source, bytes from e on can go last to first (each lands on
  // bytes already read and above e) and the bytes below e first to last
  // (each lands below e, on bytes already read). A target at or after its
  // source has e = 0: all last to first.
  const uintptr_t sp = reinterpret_cast<uintptr_t>(s), tp = reinterpret_cast<uintptr_t>(t);
  const int32_t split = tp < sp ? int32_t(sp - tp < uintptr_t(sl) ? sp - tp : uintptr_t(sl)) : 0;
  for (int32_t i = sl - 1; i >= split; --i) put(i);
  for (int32_t i = 0; i < split; ++i) put(i);
  return 0;
}

int packedToBin(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  if (tl < 1) return kCvFailed;
  if (tl <= 4) {
    int32_t v = 0;
    if (packbin(&v, s, sl) != 0) return kCvFailed;
    return binstore(t, tl, v) == 0 ? 0 : kCvFailed;
  }
  int64_t v = 0;
  if (packbin64(&v, s, sl) != 0) return kCvFailed;
  return binstore64(t, tl, v) == 0 ? 0 : kCvFailed;
}

int packedToText(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl, const char* mask) {
  char work[kCvMaxEdit];
  char own[kCvMaxEdit];
  if (mask != nullptr) {
    const int32_t m = int32_t(std::strlen(mask));
    if (m < 1 || m >= kCvMaxEdit) return kCvFailed;
    // A target that holds the mask takes the edit directly: the digits are
    // all read before the first byte of the field is written.
    if (m <= tl) return editpacked(reinterpret_cast<char*>(t), s, sl, mask, m) == kEditOk ? 0 : kCvFailed;
    return deliver(t, tl, work, m, editpacked(work, s, sl, mask, m));
  }
  if (!nines(own, tl)) return kCvFailed;
  int rc = editpacked(work, s, sl, own);
  if (rc == kEditOk && sl > 0) {
    const unsigned sign = s[sl - 1] & 0x0F;
    if (sign == 0x0B || sign == 0x0D) overpunchNegative(reinterpret_cast<unsigned char*>(work + tl - 1));
  }
  return deliver(t, tl, work, tl, rc);
}

// Zoned numbers (ASCII or EBCDIC digits, the sign overpunched or written)
// to binary and to packed: the value as zonedDigits reads it.
int zonedToBin(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  int64_t v = 0;
  if (tl < 1 || !zonedValue(s, sl, &v)) return kCvFailed;
  if (tl <= 4) {
    if (v != int64_t(int32_t(v))) return kCvFailed;
    return binstore(t, tl, int32_t(v)) == 0 ? 0 : kCvFailed;
  }
  return binstore64(t, tl, v) == 0 ? 0 : kCvFailed;
}

int zonedToPacked(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl) {
  unsigned char digits[64];
  bool negative = false;
  const int count = zonedDigits(s, sl, digits, int(sizeof digits), &negative);
  if (tl < 1 || count < 0) return kCvFailed;
  if (tl > kPackedMaxLen) return kCvTooLong;
  bool zero = true;
  for (int i = 0; i < count; ++i) zero = zero && digits[i] == 0;
  std::memset(t, 0, size_t(tl));
  t[tl - 1] = (negative && !zero) ? 0x0D : 0x0C;
  int32_t byte = tl - 1;
  bool high = true;
  for (int i = count - 1; i >= 0; --i) {
    if (byte < 0) {
      if (digits[i] != 0) return kCvFailed;
      continue;
    }
    if (high) {
      t[byte] = static_cast<unsigned char>(t[byte] | (digits[i] << 4));
      --byte;
    } else {
      t[byte] = static_cast<unsigned char>(t[byte] | digits[i]);
    }
    high = !high;
  }
  return 0;
}

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool hexSeparator(unsigned char c) { return c == ' ' || c == ','; }

// The longest hex text read from a copy (one its own target overlaps).
constexpr int32_t kHexCopyMax = 4096;

// Hex text to bytes, written from the start of the target and never past
// its end: more digit pairs than the target holds is a target too short
// (status 1, the target full). The text is checked before anything is
// written, so invalid text leaves nothing but the '*' fill.
int hexToChar(const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl, bool toEnd) {
  if (toEnd && sl / 2 < tl) tl = sl / 2;
  if (sl < 0 || tl < 0) return kCvFailed;
  // Bytes are written from the start of the target while the text is read
  // on: a target starting inside its own text would overwrite text not yet
  // read, so the text is read from a copy then (a longer text fails, and
  // nothing is written).
  unsigned char copy[kHexCopyMax];
  const uintptr_t sp = reinterpret_cast<uintptr_t>(s), tp = reinterpret_cast<uintptr_t>(t);
  if (tl > 0 && tp > sp && tp < sp + uintptr_t(sl)) {
    if (sl > int32_t(sizeof copy)) return kCvFailed;
    std::memcpy(copy, s, size_t(sl));
    s = copy;
  }
  int64_t bytes = 0;
  bool dangling = false;  // a digit that is the very last character
  for (int32_t i = 0; i < sl;) {
    if (hexSeparator(s[i])) {
      ++i;
      continue;
    }
    if (hexValue(s[i]) < 0) {
      std::memset(t, '*', size_t(tl));
      return kCvBadHex;
    }
    int32_t j = i + 1;
    while (j < sl && hexSeparator(s[j])) ++j;
    if (i + 1 == sl) {
      dangling = true;
      ++bytes;
      break;
    }
    if (j < sl && hexValue(s[j]) < 0) {
      std::memset(t, '*', size_t(tl));
      return kCvBadHex;
    }
    ++bytes;
    i = j < sl ? j + 1 : j;
  }
  if (bytes == 0) {
    std::memset(t, '*', size_t(tl));
    return kCvBadHex;
  }
  // Second pass: write. A target at or before its text stays behind the
  // reading (the text is at least twice as long as the bytes it makes).
  int32_t out = 0;
  for (int32_t i = 0; i < sl && out < tl;) {
    if (hexSeparator(s[i])) {
      ++i;
      continue;
    }
    const int hi = hexValue(s[i]);
    if (i + 1 == sl) {
      t[out++] = '*';
      break;
    }
    int32_t j = i + 1;
    while (j < sl && hexSeparator(s[j])) ++j;
    const int lo = j < sl ? hexValue(s[j]) : 0;
    t[out++] = static_cast<unsigned char>((hi << 4) | lo);
    i = j < sl ? j + 1 : j;
  }
  if (dangling || bytes > tl) return kCvFailed;
  return 0;
}

bool isBlank(unsigned char c) { return c == 0x20 || c == 0x40; }
bool isPlus(unsigned char c) { return c == '+' || c == 0x4E; }
bool isMinus(unsigned char c) { return c == '-' || c == 0x60; }

// The digit of a plain digit byte (ASCII or EBCDIC), else -1.
int plainDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 0xF0 && c <= 0xF9) return c - 0xF0;
  return -1;
}

// The digit of an overpunched byte and its sign, else -1. The ASCII letters
// and the EBCDIC zones C and D are the same bytes in EBCDIC's own table:
// '{' A-I are C0-C9, '}' J-R are D0-D9.
int overpunchDigit(unsigned char c, bool* negative) {
  if (c == '{') return *negative = false, 0;
  if (c >= 'A' && c <= 'I') return *negative = false, c - 'A' + 1;
  if (c == '}') return *negative = true, 0;
  if (c >= 'J' && c <= 'R') return *negative = true, c - 'J' + 1;
  if (c >= 0xC0 && c <= 0xC9) return *negative = false, c - 0xC0;
  if (c >= 0xD0 && c <= 0xD9) return *negative = true, c - 0xD0;
  return -1;
}

}  // namespace

int zonedDigits(const unsigned char* p, int32_t n, unsigned char* digits, int cap, bool* negative) {
  *negative = false;
  int32_t i = 0;
  while (i < n && isBlank(p[i])) ++i;
  bool leadingSign = false;
  if (i < n && (isPlus(p[i]) || isMinus(p[i]))) {
    *negative = isMinus(p[i]);
    leadingSign = true;
    ++i;
  }
  // A trailing sign: '+' or '-', or their EBCDIC bytes after an EBCDIC
  // digit. After an ASCII digit the byte 0x4E is the overpunch 'N' (-5).
  int32_t end = n;
  if (!leadingSign && end - 1 > i) {
    const unsigned char c = p[end - 1];
    const bool ebcdicBefore = p[end - 2] >= 0xF0 && p[end - 2] <= 0xF9;
    if (c == '+' || c == '-' || (ebcdicBefore && (isPlus(c) || isMinus(c)))) {
      *negative = isMinus(c);
      --end;
    }
  }
  int count = 0;
  for (; i < end; ++i) {
    int d = plainDigit(p[i]);
    if (d < 0 && i == end - 1 && end == n && !leadingSign) d = overpunchDigit(p[i], negative);
    if (d < 0 || count == cap) return -1;
    digits[count++] = static_cast<unsigned char>(d);
  }
  return count > 0 ? count : -1;
}

bool zonedValue(const unsigned char* p, int32_t n, int64_t* out) {
  unsigned char digits[40];
  bool negative = false;
  int count = zonedDigits(p, n, digits, int(sizeof digits), &negative);
  if (count < 0) return false;
  int64_t v = 0;
  int significant = 0;
  for (int i = 0; i < count; ++i) {
    if (v == 0 && digits[i] == 0) continue;
    if (++significant > 18) return false;
    v = v * 10 + digits[i];
  }
  *out = negative ? -v : v;
  return true;
}

int zonedStore(unsigned char* p, int32_t n, const unsigned char* digits, int count, bool negative) {
  if (n < 1) return 1;
  int k = count;
  for (int32_t i = n - 1; i >= 0; --i) {
    p[i] = static_cast<unsigned char>('0' + (k > 0 ? digits[--k] : 0));
  }
  bool zero = true;
  for (int i = 0; i < count; ++i) zero = zero && digits[i] == 0;
  if (negative && !zero) overpunchNegative(p + n - 1);
  for (int i = 0; i < k; ++i) {
    if (digits[i] != 0) return 1;
  }
  return 0;
}

int convertField(int code, const unsigned char* s, int32_t sl, unsigned char* t, int32_t tl,
                 const char* mask, bool toEnd) {
  if (s == nullptr || t == nullptr || sl < 0 || tl < 0) return kCvFailed;
  switch (code) {
    case kCvBinBin:
      return binToBin(s, sl, t, tl);
    case kCvBinPacked:
      return binToPacked(s, sl, t, tl);
    case kCvBinChar:
    case kCvBinZoned:
      return binToText(s, sl, t, tl, mask);
    case kCvCharBin:
      return charToBin(s, sl, t, tl);
    case kCvCharPacked:
      return charToPacked(s, sl, t, tl);
    case kCvCharHex:
      return charToHex(s, sl, t, tl, toEnd);
    case kCvPackedBin:
      return packedToBin(s, sl, t, tl);
    case kCvPackedChar:
    case kCvPackedZoned:
      return packedToText(s, sl, t, tl, mask);
    case kCvZonedBin:
      return zonedToBin(s, sl, t, tl);
    case kCvZonedPacked:
      return zonedToPacked(s, sl, t, tl);
    case kCvHexChar:
      return hexToChar(s, sl, t, tl, toEnd);
    default:
      return kCvFailed;
  }
}

int runConversion(int code) {
  StatementNode* s = program.current;
  if (s == nullptr || s->op1 == nullptr || s->op2 == nullptr) logicerr(24101);  // compiled with both
  const int32_t before = s->failCount;
  // A field cut at the end of its area has been counted already; it is
  // not converted.
  if (!resolveOrFail(s->op2) || s->failCount != before) return kCvUnresolved;
  const unsigned char* src = resolved.address;
  const int32_t sl = resolved.length;
  if (!resolveOrFail(s->op1) || s->failCount != before) return kCvUnresolved;
  unsigned char* dst = resolved.address;
  const int32_t tl = resolved.length;
  const char* mask = nullptr;
  if (s->op4 != nullptr && s->op4->posKind == kPosAbsolute && s->op4->address != nullptr) {
    mask = reinterpret_cast<const char*>(s->op4->address);
  }
  return convertField(code, src, sl, dst, tl, mask, s->op1->lenKind == kLenToEnd);
}

}  // namespace rsf
