#include "engine/dataops.h"

#include <cstring>

#include "model/fieldref.h"
#include "model/node.h"
#include "core/datearea.h"
#include "core/numeric.h"
#include "model/cmw.h"
#include "engine/convert.h"
#include "engine/lendisp.h"
#include "platform/clock.h"
#include "platform/filetime.h"
#include "platform/paths.h"
#include "core/logicerr.h"
#include "model/errors.h"

namespace rsf {

namespace {

// Segment kinds in the top two bits of a header.
constexpr unsigned char kSegLiteral = 0x00;
constexpr unsigned char kSegBlank = 0x40;
constexpr unsigned char kSegZero = 0x80;
constexpr unsigned char kSegRepeat = 0xC0;
constexpr unsigned char kSegEnd = 0xFE;
// The longest segment a 4-byte header can count (c has 24 bits).
constexpr int64_t kSegMax = int64_t(1) << 24;

// The text the characters of GEN come from when its range is no literal.
constexpr char kGenText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 +-=,./*()_!:@#$";
constexpr int32_t kGenTextLen = int32_t(sizeof kGenText) - 1;
static_assert(kGenTextLen == 52);

// Counts the statement's failure once, whatever was counted while its
// operands were resolved.
void fail(StatementNode* s, int32_t before) {
  if (s->failCount == before) ++s->failCount;
  rcraise(8);
}

// A resolved operand: its bytes and length.
struct Field {
  unsigned char* p = nullptr;
  int32_t len = 0;
};

// Resolves f into out. False when it did not resolve, or reached beyond the
// end of its area (lendisp cut it and counted the failure): the statement
// then stops without writing.
bool take(FieldRef* f, Field* out, const StatementNode* s, int32_t before) {
  if (!resolveOrFail(f) || s->failCount != before) return false;
  out->p = resolved.address;
  out->len = resolved.length;
  return true;
}

// The value of an assignment's field source by the statement's code.
bool fieldValue(int code, const Field& f, int64_t* value) {
  int32_t v = 0;
  switch (code) {
    case kCvCharBin: {
      unsigned char cell[4];
      if (convertField(kCvCharBin, f.p, f.len, cell, 4, nullptr, false) != 0) return false;
      if (binload(&v, cell, 4) != 0) return false;
      break;
    }
    case 0x72: {  // zoned: read as the zoned conversions read it
      int64_t z = 0;
      if (!zonedValue(f.p, f.len, &z) || z != int64_t(int32_t(z))) return false;
      v = int32_t(z);
      break;
    }
    case kCvPackedBin:
      if (packbin(&v, f.p, f.len) != 0) return false;
      break;
    case kCvBinBin:
      if (binload(&v, f.p, f.len) != 0) return false;
      break;
    default:
      return false;
  }
  *value = v;
  return true;
}

uint32_t byteBeforeArea() { return uint32_t(reinterpret_cast<uintptr_t>(runNative.recordAddr)) - 1; }

void clearPointer(int32_t k) {
  if (k < 0 || k >= pointers.count) logicerr(24201);  // resolution sized the table
  pointers.values[k] = 0;
  pointers.states[k] = kPtrUnset;
  if (k == 0) {
    rsSetBE(kRsUxatptr, 0);
    runNative.pointerCopy = 0;
  }
}

void setPointer(int32_t k, int32_t value, bool outside) {
  if (k < 0 || k >= pointers.count) logicerr(24201);
  pointers.values[k] = value;
  pointers.states[k] = static_cast<unsigned char>('!' | (outside ? kPtrOutside : 0));
  if (k == 0) {
    const uint32_t addr = byteBeforeArea() + uint32_t(value);
    rsSetBE(kRsUxatptr, int32_t(addr));
    runNative.pointerCopy = addr;
  }
}

// Writes one segment header for a segment of n bytes of kind kind.
int64_t header(unsigned char kind, int64_t n, unsigned char* dst, int64_t at) {
  const int64_t c = n - 1;
  if (c < 32) {
    if (dst != nullptr) dst[at] = static_cast<unsigned char>(kind | c);
    return 1;
  }
  if (c < 4096) {
    if (dst != nullptr) {
      dst[at] = static_cast<unsigned char>(kind | 0x20 | (c >> 8));
      dst[at + 1] = static_cast<unsigned char>(c & 0xFF);
    }
    return 2;
  }
  if (dst != nullptr) {
    dst[at] = static_cast<unsigned char>(0xF0 | (kind >> 6));
    dst[at + 1] = static_cast<unsigned char>(c >> 16);
    dst[at + 2] = static_cast<unsigned char>(c >> 8);
    dst[at + 3] = static_cast<unsigned char>(c);
  }
  return 4;
}

// Whether a run starts at i: three equal bytes, or two equal blanks or zeros.
bool runStarts(const unsigned char* s, int32_t n, int32_t i) {
  if (i + 1 >= n || s[i] != s[i + 1]) return false;
  if (s[i] == ' ' || s[i] == 0x00) return true;
  return i + 2 < n && s[i + 2] == s[i];
}

}  // namespace

int64_t compressBytes(const unsigned char* src, int32_t n, unsigned char* dst, int64_t cap) {
  // First the size; the bytes only when they fit.
  for (int pass = 0; pass < 2; ++pass) {
    unsigned char* out = pass == 0 ? nullptr : dst;
    int64_t at = 0;
    int32_t i = 0;
    while (i < n) {
      int32_t lit = i;
      while (lit < n && !runStarts(src, n, lit)) ++lit;
      // Literal bytes i .. lit-1, in segments the header can count.
      for (int32_t from = i; from < lit;) {
        const int64_t len = lit - from < kSegMax ? lit - from : kSegMax;
        at += header(kSegLiteral, len, out, at);
        if (out != nullptr) std::memcpy(out + at, src + from, size_t(len));
        at += len;
        from += int32_t(len);
      }
      if (lit >= n) break;
      int32_t end = lit + 1;
      while (end < n && src[end] == src[lit]) ++end;
      const unsigned char b = src[lit];
      const unsigned char kind = b == ' ' ? kSegBlank : b == 0x00 ? kSegZero : kSegRepeat;
      for (int32_t from = lit; from < end;) {
        const int64_t len = end - from < kSegMax ? end - from : kSegMax;
        at += header(kind, len, out, at);
        if (kind == kSegRepeat) {
          if (out != nullptr) out[at] = b;
          at += 1;
        }
        from += int32_t(len);
      }
      i = end;
    }
    if (out != nullptr) out[at] = kSegEnd;
    at += 1;
    if (pass == 0 && (dst == nullptr || at > cap)) return at;
    if (pass == 1) return at;
  }
  return 0;
}

int64_t expandBytes(const unsigned char* src, int32_t n, unsigned char* dst, int64_t cap) {
  // Checked end to end before anything is written.
  for (int pass = 0; pass < 2; ++pass) {
    const bool write = pass == 1;
    int64_t at = 0;
    int32_t i = 0;
    for (;;) {
      if (i >= n) return -1;  // no end byte
      const unsigned char h = src[i];
      if (h == kSegEnd) {
        if (i != n - 1) return -1;
        break;
      }
      unsigned char kind;
      int64_t c;
      if (h >= 0xF0 && h <= 0xF3) {
        if (i + 4 > n) return -1;
        kind = static_cast<unsigned char>((h & 0x03) << 6);
        c = (int64_t(src[i + 1]) << 16) | (int64_t(src[i + 2]) << 8) | src[i + 3];
        i += 4;
      } else if ((h & 0x30) == 0x20) {
        if (i + 2 > n) return -1;
        kind = h & 0xC0;
        c = (int64_t(h & 0x0F) << 8) | src[i + 1];
        i += 2;
      } else if ((h & 0x20) == 0) {
        kind = h & 0xC0;
        c = h & 0x1F;
        i += 1;
      } else {
        return -1;  // 0x30-0x3F, 0x70-0x7F, ...: no header
      }
      const int64_t len = c + 1;
      if (at + len > cap) return -1;
      if (kind == kSegLiteral) {
        if (int64_t(i) + len > n) return -1;
        if (write) std::memcpy(dst + at, src + i, size_t(len));
        i += int32_t(len);
      } else if (kind == kSegRepeat) {
        if (i >= n) return -1;
        if (write) std::memset(dst + at, src[i], size_t(len));
        i += 1;
      } else if (write) {
        std::memset(dst + at, kind == kSegBlank ? ' ' : 0x00, size_t(len));
      }
      at += len;
    }
    if (write) return at;
  }
  return -1;
}

int32_t drawRandom(uint32_t* seed, int32_t count) {
  uint32_t w = *seed;
  const uint32_t high = w >> 16;
  if (high == 0 || high == 0x8000) w = (kSeedHighFix << 16) | (w & 0xFFFF);
  const uint32_t m = uint32_t(count) | 7;
  // A draw not below the count is drawn again; the generator's cycle could
  // in principle avoid every small remainder, so the redraws are bounded.
  for (int tries = 0;; ++tries) {
    int32_t h = int16_t(uint16_t(w >> 16));
    int32_t l = int16_t(uint16_t(w & 0xFFFF));
    do {
      h = (h * 2309) & 0x7FFF;
      l = int16_t(uint16_t(((l * 2309) >> 11) & 0xFFFF));
    } while (h < 8192);
    w = uint32_t(h) * 65536u + uint32_t(l & 0xFFFF);
    const uint32_t r = w % m;
    if (r < uint32_t(count) || tries == 100000) {
      *seed = w;
      return int32_t(r % uint32_t(count));
    }
  }
}

bool parseTouchTime(const char* text, int32_t n, int64_t* epoch) {
  if (n < 2 || !((text[0] == '1' && text[1] == '9') || (text[0] == '2' && text[1] == '0'))) return false;
  char digits[14];
  std::memset(digits, '0', sizeof digits);
  int k = 0;
  for (int32_t i = 0; i < n && text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c == '/' || c == ':' || c == '-' || c == ',' || c == '.' || c == ' ') continue;
    if (c < '0' || c > '9' || k == int(sizeof digits)) return false;
    digits[k++] = c;
  }
  char stamp[20];
  std::memcpy(stamp, digits, 4);
  stamp[4] = '-';
  std::memcpy(stamp + 5, digits + 4, 2);
  stamp[7] = '-';
  std::memcpy(stamp + 8, digits + 6, 2);
  stamp[10] = ' ';
  std::memcpy(stamp + 11, digits + 8, 2);
  stamp[13] = ':';
  std::memcpy(stamp + 14, digits + 10, 2);
  stamp[16] = ':';
  std::memcpy(stamp + 17, digits + 12, 2);
  stamp[19] = '\0';
  LocalTime t;
  if (!parseLocalTime(stamp, &t) || t.year < 1970 || t.year > 2099) return false;
  *epoch = t.epoch;
  return true;
}

ExecResult assignValue() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  FieldRef* v = s->op2;
  const bool pointer = s->opcode == kOpPtrAssign || s->opcode == 26;
  Field f;
  if (v == nullptr || s->op1 == nullptr) logicerr(24202);  // compiled with both
  if (!take(v, &f, s, before)) {
    if (pointer) clearPointer(s->op1->posBase);
    return ExecResult::Done;
  }
  int64_t value = 0;
  bool outside = false;
  if (v->dataType != kTypeNone) {
    if ((v->posFlags & kFrValueOf) != 0) {
      value = v->lenValue;
    } else if (!fieldValue(s->arg, f, &value)) {
      fail(s, before);
      return ExecResult::Done;
    }
  } else if (pointer && v->posKind == kPosAbsolute) {
    value = recordOffset(v->address);
    outside = true;
  } else {
    value = resolved.position;
    outside = (v->posFlags & kFrAbsolute) != 0;
  }
  switch (s->opcode) {
    case kOpRc:
      rsSetBE(kRsRetcd, int32_t(value));
      break;
    case kOpLrecl:
      if (value < 0 || value > recordAreaSize()) {
        fail(s, before);
        break;
      }
      setRecordLength(int32_t(value));
      break;
    default:
      setPointer(s->op1->posBase, int32_t(value), outside);
      break;
  }
  return ExecResult::Done;
}

ExecResult moveModify() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  Field t, f;
  // A source that takes its length from the target needs the target first.
  if (s->op2->lenKind == kLenOfOp1) {
    if (!take(s->op1, &t, s, before) || !take(s->op2, &f, s, before)) return ExecResult::Done;
  } else {
    if (!take(s->op2, &f, s, before) || !take(s->op1, &t, s, before)) return ExecResult::Done;
  }
  const int32_t n = f.len < t.len ? f.len : t.len;
  const unsigned char pad = s->padChar;
  const unsigned char op = s->opcode == kOpMove ? 1 : (s->subcode == 0 ? 1 : s->subcode);
  unsigned char* dst = t.p;
  const unsigned char* src = f.p;
  if (op == 1) {
    if (dst > src && dst < src + n) {
      // A target just above its source repeats the leading bytes: each
      // byte is moved after the one before it has landed.
      for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
    } else if (n > 0) {
      std::memmove(dst, src, size_t(n));
    }
    if (t.len > n) std::memset(dst + n, pad, size_t(t.len - n));
    return ExecResult::Done;
  }
  for (int32_t i = 0; i < t.len; ++i) {
    const unsigned char b = i < n ? src[i] : pad;
    if (op == 2) {
      dst[i] = static_cast<unsigned char>(dst[i] & b);
    } else if (op == 3) {
      dst[i] = static_cast<unsigned char>(dst[i] | b);
    } else {
      dst[i] = static_cast<unsigned char>(dst[i] ^ b);
    }
  }
  return ExecResult::Done;
}

ExecResult translateField() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  Field table, f, t;
  if (!take(s->op4, &table, s, before)) return ExecResult::Done;
  if (table.len < 256) {
    fail(s, before);
    return ExecResult::Done;
  }
  const unsigned char* map = table.p;
  if (!take(s->op2, &f, s, before)) return ExecResult::Done;
  t = f;
  if (s->op1 != nullptr && s->op1->posKind != kPosNone && !take(s->op1, &t, s, before)) {
    return ExecResult::Done;
  }
  const int32_t n = f.len < t.len ? f.len : t.len;
  if (t.p <= f.p || t.p >= f.p + n) {
    // Forward, eight bytes at a time: each group is read before it is
    // written, and a target before its source never reaches bytes not yet
    // read.
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t in, out = 0;
      std::memcpy(&in, f.p + i, 8);
      for (int b = 0; b < 8; ++b) out |= uint64_t(map[(in >> (8 * b)) & 0xFF]) << (8 * b);
      std::memcpy(t.p + i, &out, 8);
    }
    for (; i < n; ++i) t.p[i] = map[f.p[i]];
    return ExecResult::Done;
  }
  for (int32_t i = n - 1; i >= 0; --i) t.p[i] = map[f.p[i]];
  return ExecResult::Done;
}

namespace {

// The operands of CMPRS and EXPAND, with the checks that end the process:
// the compiler gives both a target, so an empty or overlapping one is a
// fault of the program, not of the data.
bool recordOperands(StatementNode* s, int32_t before, Field* t, Field* f) {
  if (!take(s->op2, f, s, before) || !take(s->op1, t, s, before)) return false;
  if (t->len <= 0 || f->len < 0) logicerr(23706);
  const uintptr_t t0 = reinterpret_cast<uintptr_t>(t->p), f0 = reinterpret_cast<uintptr_t>(f->p);
  if (t0 < f0 + uintptr_t(f->len) && f0 < t0 + uintptr_t(t->len)) logicerr(23701);
  const uintptr_t area = reinterpret_cast<uintptr_t>(runNative.recordAddr);
  if (t0 < area) logicerr(23707);
  // The bytes written become the record: a target in another area (a
  // system area after the record area) would make a record longer than
  // the area that holds it.
  if (t0 + uintptr_t(t->len) > area + uintptr_t(recordAreaSize())) {
    fail(s, before);
    return false;
  }
  return true;
}

}  // namespace

ExecResult compressRecord() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  Field t, f;
  if (!recordOperands(s, before, &t, &f)) return ExecResult::Done;
  const int64_t size = compressBytes(f.p, f.len, nullptr, 0);
  if (size > t.len) {
    // The compressed form does not fit: nothing is written.
    fail(s, before);
    return ExecResult::Done;
  }
  compressBytes(f.p, f.len, t.p, t.len);
  setRecordLength(int32_t(size));
  return ExecResult::Done;
}

ExecResult expandRecord() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  Field t, f;
  if (!recordOperands(s, before, &t, &f)) return ExecResult::Done;
  const int64_t size = expandBytes(f.p, f.len, t.p, t.len);
  if (size < 0) {
    // Malformed compressed data is bad record data: the target stays.
    fail(s, before);
    return ExecResult::Done;
  }
  setRecordLength(int32_t(size));
  return ExecResult::Done;
}

ExecResult generate() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  FieldRef* range = s->op3;
  FieldRef* cell = s->op2;
  const bool literal = range->posKind == kPosAbsolute;
  const int32_t start = literal ? 0 : range->posValue;
  const int32_t count = range->lenValue;
  const unsigned char* text = literal ? range->address : reinterpret_cast<const unsigned char*>(kGenText);
  const int32_t textLen = literal ? range->lenValue : kGenTextLen;
  if (count < 1) {
    fail(s, before);
    return ExecResult::Done;
  }
  uint32_t seed = uint32_t(s->op4->posValue);
  auto draw = [&]() {
    const int32_t r = drawRandom(&seed, count);
    unsigned char* c = reinterpret_cast<unsigned char*>(&cell->posValue);
    binstore(c, 4, start + r + 1);
    return r;
  };
  Field t;
  if (!take(s->op1, &t, s, before)) return ExecResult::Done;
  if ((s->arg & 0xFF) == kCvBinChar) {
    for (int32_t i = 0; i < t.len; ++i) {
      const int32_t at = start + draw();
      // The compiler keeps a range of the built-in text inside it.
      t.p[i] = (at >= 0 && at < textLen) ? text[at] : ' ';
    }
  } else {
    draw();
    if (convertField(s->arg & 0xFF, reinterpret_cast<unsigned char*>(&cell->posValue), 4, t.p, t.len,
                     nullptr, false) != 0) {
      fail(s, before);
    }
  }
  s->op4->posValue = int32_t(seed);
  return ExecResult::Done;
}

ExecResult convertStatement() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  const int status = runConversion(s->arg & 0xFF);
  if (status != 0 && status != kCvUnresolved) fail(s, before);
  return ExecResult::Done;
}

ExecResult refreshDate() {
  datearea(cmw + kDateAreaOff);
  return ExecResult::Done;
}

ExecResult touchFile() {
  StatementNode* s = program.current;
  const int32_t before = s->failCount;
  Field when, name;
  if (!take(s->op2, &when, s, before)) return ExecResult::Done;
  // The time is read from the field itself (up to a zero byte), so blanks
  // padding a long field stay separators, whatever the field's length.
  const char* stamp = reinterpret_cast<const char*>(when.p);
  const int32_t sl = when.len;
  if (!take(s->op1, &name, s, before)) return ExecResult::Done;
  // The name as a text of its own: the record is not touched, and blanks
  // that pad a name field to its length are no part of the name.
  char path[1024];
  int32_t nl = 0;
  while (nl < name.len && name.p[nl] != '\0') ++nl;
  while (nl > 0 && name.p[nl - 1] == ' ') --nl;
  int64_t epoch = 0;
  char native[4096];
  if (nl == 0 || nl >= int32_t(sizeof path) || !parseTouchTime(stamp, sl, &epoch)) {
    fail(s, before);
    return ExecResult::Done;
  }
  std::memcpy(path, name.p, size_t(nl));
  path[nl] = '\0';
  if (nativePath(path, native, sizeof native) < 0 || setFileTimes(native, epoch) != 0) fail(s, before);
  return ExecResult::Done;
}

}  // namespace rsf
