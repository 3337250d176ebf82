#include "engine/arith.h"

#include <cstring>

#include "model/fieldref.h"
#include "model/node.h"
#include "core/numeric.h"
#include "engine/convert.h"
#include "engine/lendisp.h"
#include "core/logicerr.h"
#include "model/errors.h"

namespace rsf {

namespace {

// The most digits a product may have, and the most a division operand may
// have (a 128-bit magnitude holds 38).
constexpr int kProductDigits = 30;
constexpr int kDivideDigits = 38;

// One resolved operand.
struct Operand {
  FieldRef* ref = nullptr;
  unsigned char* p = nullptr;
  int32_t len = 0;
};

// Resolves f; false (counted) when it does not resolve or was cut at the
// end of its area, which a number cannot be read or stored through.
bool take(FieldRef* f, Operand* o, const StatementNode* s, int32_t before) {
  o->ref = f;
  if (f == nullptr) return true;
  if (!resolveOrFail(f) || s->failCount != before) return false;
  o->p = resolved.address;
  o->len = resolved.length;
  return true;
}

// Counts the statement's failure once, whatever was counted while its
// operands were resolved.
void fail(StatementNode* s, int32_t before) {
  if (s->failCount == before) ++s->failCount;
  rcraise(8);
}

bool isValue(const FieldRef* f) { return (f->posFlags & kFrValueOf) != 0; }

void trim(Decimal* d) {
  int lead = 0;
  while (lead < d->count && d->digit[lead] == 0) ++lead;
  if (lead > 0) {
    std::memmove(d->digit, d->digit + lead, size_t(d->count - lead));
    d->count -= lead;
  }
  if (d->count == 0) d->negative = false;
}

void fromMagnitude(unsigned __int128 v, bool negative, Decimal* d) {
  unsigned char rev[Decimal::kCap];
  int n = 0;
  while (v != 0 && n < Decimal::kCap) {
    rev[n++] = static_cast<unsigned char>(v % 10);
    v /= 10;
  }
  d->count = n;
  for (int i = 0; i < n; ++i) d->digit[i] = rev[n - 1 - i];
  d->negative = negative && n > 0;
}

void fromInt64(int64_t v, Decimal* d) {
  const bool neg = v < 0;
  const uint64_t mag = neg ? uint64_t{0} - uint64_t(v) : uint64_t(v);
  fromMagnitude(mag, neg, d);
}

bool toMagnitude(const Decimal& d, unsigned __int128* v) {
  if (d.count > kDivideDigits) return false;
  unsigned __int128 r = 0;
  for (int i = 0; i < d.count; ++i) r = r * 10 + d.digit[i];
  *v = r;
  return true;
}

// The operand as decimal digits for the long method: packed (and any type
// but binary and zoned) digit by digit, zoned as the zoned conversions read
// it, binary from its value (an immediate, or a field of up to 8
// significant bytes).
bool decimalOf(const Operand& o, Decimal* d) {
  const FieldRef* f = o.ref;
  if (isValue(f)) {
    fromInt64(f->lenValue, d);
    return true;
  }
  if (f->dataType == kTypeBinary) {
    int64_t v = 0;
    if (binload64(&v, o.p, o.len) != 0) return false;
    fromInt64(v, d);
    return true;
  }
  if (f->dataType == kTypeZoned) {
    bool neg = false;
    int n = zonedDigits(o.p, o.len, d->digit, Decimal::kCap, &neg);
    if (n < 0) return false;
    d->count = n;
    // A zoned literal keeps its digits as written and its sign aside.
    d->negative = neg || (f->posKind == kPosAbsolute && (f->posFlags & kFrNegative) != 0);
    trim(d);
    return true;
  }
  return packedDecimal(o.p, o.len, d);
}

// Stores d into the result field by its type: binary of the field's length,
// zoned digits, or packed decimal. Returns 1 when the value did not fit.
int storeDecimal(const Operand& o, const Decimal& d) {
  if (o.ref->dataType == kTypeBinary) {
    unsigned __int128 mag = 0;
    if (!toMagnitude(d, &mag) || mag > (unsigned __int128)(INT64_MAX)) return 1;
    const int64_t v = d.negative ? -int64_t(mag) : int64_t(mag);
    return binstore64(o.p, o.len, v) != 0 ? 1 : 0;
  }
  if (o.ref->dataType == kTypeZoned) return zonedStore(o.p, o.len, d.digit, d.count, d.negative);
  return storePackedDecimal(o.p, o.len, d);
}

// 32-bit value of an operand for the integer method: a value (an
// immediate, LRECL, ...), a binary field of up to 4 significant bytes, a packed field. Zoned fields
// never load (their bytes are no packed number).
bool load32(const Operand& o, int64_t* v) {
  const FieldRef* f = o.ref;
  if (isValue(f)) {
    *v = f->lenValue;
    return true;
  }
  if (f->dataType == kTypeBinary) {
    int32_t x = 0;
    if (binload(&x, o.p, o.len) != 0) return false;
    *v = x;
    return true;
  }
  if (f->dataType == kTypeZoned) return false;
  int32_t x = 0;
  if (packbin(&x, o.p, o.len) != 0) return false;
  *v = x;
  return true;
}

// Stores a value of the integer method: binary of the field's length for a
// binary field, else packed. Returns 1 when it does not fit.
int store64(const Operand& o, int64_t v) {
  if (o.ref->dataType == kTypeBinary) return binstore64(o.p, o.len, v) != 0 ? 1 : 0;
  if (o.ref->dataType == kTypeZoned) {
    Decimal d;
    fromInt64(v, &d);
    return zonedStore(o.p, o.len, d.digit, d.count, d.negative);
  }
  return binpack64(o.p, o.len, v) != 0 ? 1 : 0;
}

bool validSign(const Operand& o) { return o.len > 0 && (o.p[o.len - 1] & 0x0F) > 9; }

// Packed ADD and SUB on the bytes.
void packedAddSub(StatementNode* s, int32_t before, const Operand& amount, const Operand& field,
                  const Operand& result) {
  if (!validSign(amount) || !validSign(field)) return fail(s, before);
  Decimal a, b;
  if (!packedDecimal(amount.p, amount.len, &a) || !packedDecimal(field.p, field.len, &b)) {
    return fail(s, before);
  }
  if (s->opcode == kOpSub) a.negative = !a.negative && a.count > 0;
  // Digits aligned at the right, in a sum one digit longer than either.
  Decimal r;
  r.negative = false;
  const int width = (a.count > b.count ? a.count : b.count) + 1;
  unsigned char x[Decimal::kCap] = {}, y[Decimal::kCap] = {};
  std::memcpy(x + width - a.count, a.digit, size_t(a.count));
  std::memcpy(y + width - b.count, b.digit, size_t(b.count));
  if (a.negative == b.negative) {
    int carry = 0;
    for (int i = width - 1; i >= 0; --i) {
      int v = x[i] + y[i] + carry;
      carry = v / 10;
      r.digit[i] = static_cast<unsigned char>(v % 10);
    }
    r.negative = a.negative;
  } else {
    // The smaller magnitude from the larger; the result has the larger's sign.
    const int cmp = std::memcmp(x, y, size_t(width));
    const unsigned char* big = cmp >= 0 ? x : y;
    const unsigned char* small = cmp >= 0 ? y : x;
    int borrow = 0;
    for (int i = width - 1; i >= 0; --i) {
      int v = big[i] - small[i] - borrow;
      borrow = v < 0 ? 1 : 0;
      r.digit[i] = static_cast<unsigned char>(v + 10 * borrow);
    }
    r.negative = cmp >= 0 ? a.negative : b.negative;
  }
  r.count = width;
  trim(&r);
  if (storePackedDecimal(result.p, result.len, r) != 0) fail(s, before);
}

void longMethod(StatementNode* s, int32_t before, const Operand& op2, const Operand& op4,
                const Operand& rem, const Operand& result) {
  Decimal a, b;
  if (!decimalOf(op4, &a) || !decimalOf(op2, &b)) return fail(s, before);
  bool lost = false;
  Decimal q;
  if (s->opcode == kOpMult) {
    if (!decimalMultiply(b, a, &q)) lost = true;
  } else {
    Decimal r;
    if (!decimalDivide(a, b, &q, &r)) return fail(s, before);
    if (rem.ref != nullptr && storeDecimal(rem, r) != 0) lost = true;
  }
  if (storeDecimal(result, q) != 0) lost = true;
  if (lost) fail(s, before);
}

}  // namespace

bool packedDecimal(const unsigned char* p, int32_t n, Decimal* d) {
  d->count = 0;
  d->negative = false;
  if (p == nullptr || n < 1) return false;
  int32_t i = 0;
  while (i < n - 1 && p[i] == 0x00) ++i;
  for (; i < n; ++i) {
    const unsigned hi = p[i] >> 4, lo = p[i] & 0x0F;
    const bool last = i == n - 1;
    if (hi > 9 || (!last && lo > 9) || (last && lo <= 9)) return false;
    if (d->count + 2 > Decimal::kCap) return false;
    d->digit[d->count++] = static_cast<unsigned char>(hi);
    if (!last) d->digit[d->count++] = static_cast<unsigned char>(lo);
  }
  const unsigned sign = p[n - 1] & 0x0F;
  d->negative = sign == 0x0B || sign == 0x0D;
  trim(d);
  return true;
}

int storePackedDecimal(unsigned char* p, int32_t n, const Decimal& d) {
  if (n < 1) return 1;
  int k = d.count;
  auto next = [&]() -> unsigned { return k > 0 ? d.digit[--k] : 0; };
  bool any = false;
  const unsigned last = next();
  any = any || last != 0;
  unsigned char* out = p + n - 1;
  for (int32_t i = n - 2; i >= 0; --i) {
    const unsigned lo = next();
    const unsigned hi = next();
    any = any || lo != 0 || hi != 0;
    p[i] = static_cast<unsigned char>((hi << 4) | lo);
  }
  // A stored zero is a positive zero, whatever was lost in front of it.
  *out = static_cast<unsigned char>((last << 4) | ((d.negative && any) ? 0x0D : 0x0C));
  for (int i = 0; i < k; ++i) {
    if (d.digit[i] != 0) return 1;
  }
  return 0;
}

bool decimalMultiply(const Decimal& a, const Decimal& b, Decimal* out) {
  unsigned acc[2 * Decimal::kCap] = {};
  const int n = a.count + b.count;
  for (int i = a.count - 1; i >= 0; --i) {
    for (int j = b.count - 1; j >= 0; --j) acc[i + j + 1] += unsigned(a.digit[i]) * b.digit[j];
  }
  for (int k = n - 1; k > 0; --k) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  int lead = 0;
  while (lead < n && acc[lead] == 0) ++lead;
  const int significant = n - lead;
  const int keep = significant > kProductDigits ? kProductDigits : significant;
  out->count = keep;
  for (int i = 0; i < keep; ++i) out->digit[i] = static_cast<unsigned char>(acc[n - keep + i]);
  out->negative = a.negative != b.negative && keep > 0;
  trim(out);
  return significant <= kProductDigits;
}

bool decimalDivide(const Decimal& a, const Decimal& b, Decimal* quotient, Decimal* remainder) {
  unsigned __int128 x = 0, y = 0;
  if (!toMagnitude(a, &x) || !toMagnitude(b, &y) || y == 0) return false;
  fromMagnitude(x / y, a.negative != b.negative, quotient);
  fromMagnitude(x % y, a.negative, remainder);
  return true;
}

ExecResult arithmetic() {
  StatementNode* s = program.current;
  if (s->opcode < kOpAdd || s->opcode > kOpDiv) logicerr(21001);
  if (s->op2 == nullptr || s->op4 == nullptr) logicerr(21004);  // compiled with both
  const int32_t before = s->failCount;
  Operand rem, op2, op4, op1;
  if (!take(s->op3, &rem, s, before) || !take(s->op2, &op2, s, before) ||
      !take(s->op4, &op4, s, before) || !take(s->op1, &op1, s, before)) {
    fail(s, before);
    return ExecResult::Done;
  }
  const Operand& result = s->op1 != nullptr ? op1 : op4;
  if (result.ref == nullptr || isValue(result.ref)) logicerr(21005);  // the compiler gives a field

  const unsigned char t = static_cast<unsigned char>(s->arg & 0x0F);
  // Packed bytes are added only when both operands are fields: a value
  // such as LRECL has no packed bytes, it is a number for the integer method.
  if ((s->opcode == kOpAdd || s->opcode == kOpSub) && op2.ref->dataType == kTypePacked &&
      !isValue(op2.ref) && !isValue(op4.ref)) {
    packedAddSub(s, before, op2, op4, result);
    return ExecResult::Done;
  }
  // Zoned multiplication and division are exact decimal work from the
  // start: the integer method would read the digits as packed bytes.
  const bool zoned = t == kTypeZoned;
  int64_t amount = 0, field = 0;
  const bool loaded = !zoned && load32(op2, &amount) && load32(op4, &field);
  if (!loaded) {
    if (s->opcode == kOpMult || s->opcode == kOpDiv) {
      longMethod(s, before, op2, op4, rem, result);
    } else {
      fail(s, before);
    }
    return ExecResult::Done;
  }
  bool lost = false;
  int64_t value = 0;
  switch (s->opcode) {
    case kOpAdd:
    case kOpSub: {
      value = s->opcode == kOpAdd ? field + amount : field - amount;
      if (value != int64_t(int32_t(value))) {
        lost = true;
        value = int32_t(uint32_t(uint64_t(value)));  // the wrapped 32-bit result
      }
      break;
    }
    case kOpMult:
      value = amount * field;
      if (value != int64_t(int32_t(value))) {
        if (result.ref->dataType != kTypeBinary) {
          longMethod(s, before, op2, op4, rem, result);
          return ExecResult::Done;
        }
        lost = true;
        value = int32_t(uint32_t(uint64_t(value)));
      }
      break;
    default: {
      if (amount == 0) {
        fail(s, before);
        return ExecResult::Done;
      }
      value = field / amount;
      const int64_t r = field - value * amount;
      if (rem.ref != nullptr && store64(rem, r) != 0) lost = true;
      break;
    }
  }
  if (store64(result, value) != 0) lost = true;
  if (lost) fail(s, before);
  return ExecResult::Done;
}

}  // namespace rsf
