// Numbers as they lie in records: big-endian two's-complement binary of 1 to
// 8 bytes (a 1-byte field unsigned), packed decimal with sign nibbles (B, D
// negative; A, C, E, F positive; C and D written) and character numbers with
// leading, trailing or overpunched signs. Touches only the bytes it is given:
// no storage, no state, no messages. Results: 0 done, 1 overflow or bad data
// (binpack: 8888 when the field is longer than 16 bytes). A failed load
// leaves *result unchanged; a failed store may have written some bytes.
#pragma once
#include <cstdint>

namespace rsf {

constexpr int kPackedMaxLen = 16;
constexpr int kBinpackTooLong = 8888;

// Big-endian load of n bytes (n >= 1). Beyond the last 4 (binload64: 8)
// bytes every byte must be a sign byte of the value, and must not differ in
// sign from the byte after it.
int binload(int32_t* result, const unsigned char* bytes, int n);
int binload64(int64_t* result, const unsigned char* bytes, int n);

// Stores value big-endian in n bytes (n >= 1; 1 byte holds 0-255). Overflow
// when the value needs more bytes than n.
int binstore(unsigned char* bytes, int n, int32_t value);
int binstore64(unsigned char* bytes, int n, int64_t value);

// Packed field of n bytes to binary. Leading 0x00 bytes are skipped.
int packbin(int32_t* result, const unsigned char* packed, int n);
int packbin64(int64_t* result, const unsigned char* packed, int n);

// Binary to a packed field of n bytes (sign C or D). Digits that do not fit
// give 1 with the low digits stored; n above 16 gives 8888, below 1 gives 1.
int binpack(unsigned char* packed, int n, int32_t value);
int binpack64(unsigned char* packed, int n, int64_t value);

// Size of numnorm's output buffer. The text never exceeds 48 characters,
// sign included; the rest is room for the NUL and to spare.
constexpr int kNumNormSize = 51;

// Normalises the character number text[0..n) into out as a sign and its
// significant digits ("-12", "+0"), NUL-terminated; out must hold
// kNumNormSize bytes. Blanks are ignored, points and commas dropped; the
// sign comes from a leading '+'/'-', a trailing sign text or an overpunch on
// the last digit ("{", "A"-"I" positive, "}", "J"-"R" negative). Returns
// the length of out.
int numnorm(const char* text, int n, char* out);

}  // namespace rsf
