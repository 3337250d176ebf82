// Arithmetic of ADD, SUB, MULT and DIV on binary, packed and zoned fields,
// literals and immediate numbers: packed addition and subtraction on the
// bytes, 32-bit integer arithmetic while the values fit, and exact decimal
// long multiplication and division of up to 30 result digits when they do
// not. Owns those methods and how a result is stored into its field. Every
// data problem (invalid data, lost digits, division by zero, a field outside
// its area) raises the return code to 8 and counts one failure of the
// statement; the run goes on. Resolving operands is lendisp's.
#pragma once
#include <cstdint>

#include "engine/runloop.h"

namespace rsf {

// Executes the current statement (opcodes 32-35). Always Done.
ExecResult arithmetic();

// Decimal digits of a magnitude, most significant first, and a sign.
struct Decimal {
  static constexpr int kCap = 64;
  unsigned char digit[kCap];
  int count;
  bool negative;
};

// Reads a packed field into d: leading zero bytes skipped, every nibble a
// digit but the last (the sign: B and D negative). False for invalid data.
bool packedDecimal(const unsigned char* p, int32_t n, Decimal* d);

// Stores d into a packed field of n bytes, right-aligned, sign C or D
// (C for zero), leading bytes zero. Returns 1 when significant digits were
// lost (the low ones are stored), else 0.
int storePackedDecimal(unsigned char* p, int32_t n, const Decimal& d);

// Exact product and quotient/remainder of two decimals (a x b, a / b).
// mult: false when the product needs more than 30 digits (the low 30 are
// kept). divide: false for a zero divisor.
bool decimalMultiply(const Decimal& a, const Decimal& b, Decimal* out);
bool decimalDivide(const Decimal& a, const Decimal& b, Decimal* quotient, Decimal* remainder);

}  // namespace rsf
