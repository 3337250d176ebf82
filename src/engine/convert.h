// The field conversion engine: turns the bytes of one field into another
// form (big-endian binary, packed decimal, character and zoned numbers with
// overpunched signs, hexadecimal text), optionally through an edit mask.
// Owns the conversion codes it carries out and their statuses; the number
// primitives and edit masks are the core's, resolving the operands of a
// statement is lendisp's. Never allocates storage and never writes outside
// the target it is given.
#pragma once
#include <cstdint>

namespace rsf {

// Conversion codes: the source type in the high nibble, the target type in
// the low one (2 binary, 3 character, 4 packed, 7 zoned, 8 hex text).
constexpr int kCvBinBin = 0x22;
constexpr int kCvBinChar = 0x23;
constexpr int kCvBinPacked = 0x24;
constexpr int kCvBinZoned = 0x27;
constexpr int kCvCharBin = 0x32;
constexpr int kCvCharPacked = 0x34;
constexpr int kCvCharHex = 0x38;
constexpr int kCvPackedBin = 0x42;
constexpr int kCvPackedChar = 0x43;
constexpr int kCvPackedZoned = 0x47;
constexpr int kCvZonedBin = 0x72;
constexpr int kCvZonedPacked = 0x74;
constexpr int kCvHexChar = 0x83;

// Statuses besides 0 (done).
constexpr int kCvFailed = 1;         // overflow, bad data, target too short, code not run
constexpr int kCvBadHex = 2;         // invalid hexadecimal text: the target is all '*'
constexpr int kCvTooLong = 8888;     // a packed target longer than 16 bytes
constexpr int kCvUnresolved = -1;    // an operand could not be resolved (return code raised)

// Longest edited or digit-filled text a conversion writes at once.
constexpr int kCvMaxEdit = 1024;

// Converts src[0..slen) into dst[0..dlen) by code. mask (NUL-terminated,
// or null) is the edit mask of targets of type C or Z; toEnd says the
// target's length ran to the end of its area, which the hex conversions cut
// to what the source needs. On a failure the target may hold part of the
// result, or '*' where the rules say so.
int convertField(int code, const unsigned char* src, int32_t slen, unsigned char* dst, int32_t dlen,
                 const char* mask, bool toEnd);

// Runs the conversion of the current statement (source op2, target op1,
// mask op4): the status above, kCvUnresolved when an operand did not
// resolve or reached outside its area (counted by lendisp).
int runConversion(int code);

// Reads a zoned or character number of n bytes: digits (ASCII or EBCDIC),
// leading blanks, and a sign either leading ('+', '-'), trailing or
// overpunched on the last digit ({ A-I } J-R, or the EBCDIC zones C and
// D). False for anything else, or more than 18 digits.
bool zonedValue(const unsigned char* p, int32_t n, int64_t* out);

// The same reading into decimal digits: up to cap digit values (0-9, most
// significant first, leading zeros kept) in digits and the sign in
// *negative. Returns the digit count, or -1 when the bytes are no zoned
// number or hold more than cap digits.
int zonedDigits(const unsigned char* p, int32_t n, unsigned char* digits, int cap, bool* negative);

// Writes a magnitude given as digit values (most significant first) into a
// zoned field of n bytes: ASCII digits, right-aligned, zero-filled, the last
// digit overpunched ('}', 'J'-'R') when negative. Returns 0, or 1 when
// significant digits were lost (the low ones are stored).
int zonedStore(unsigned char* p, int32_t n, const unsigned char* digits, int count, bool negative);

}  // namespace rsf
