// The data operations of the run: pointer, record-length and return-code
// assignment, MOVE and field modification (AND, OR, XOR), translation,
// record compression and expansion, random data, the conversion statement,
// the date refresh and TOUCH. Owns the compressed record format, the
// random generator and the date-time text of TOUCH. Works on the resolved
// bytes in place and allocates nothing per record; every write lies inside
// the resolved target, and a target that cannot take the result is a
// counted failure (return code 8) that leaves it unchanged. Field
// resolution is lendisp's, the conversions convertField's, arithmetic the
// arithmetic module's.
#pragma once
#include <cstdint>

#include "engine/runloop.h"

namespace rsf {

// One executor per statement kind, on the current statement; each returns
// Done (failures are counted, the run goes on).
ExecResult assignValue();    // '@' pointer, L/LEN/LRECL/RECSIZE, RC
ExecResult generate();       // GEN, RANDOM
ExecResult moveModify();     // MOVE, P/POS/ASSGN/LET/MOD
ExecResult translateField(); // TR, TRAN, UPPER, LOWER, CVA, CVE, CVEA, CVAE
ExecResult compressRecord(); // CMPRS
ExecResult expandRecord();   // EXPAND
ExecResult convertStatement();  // the CV conversions, PK, PACK, UNPK, ...
ExecResult refreshDate();    // CVDATE
ExecResult touchFile();      // TOUCH, UTIME

// The compressed record format: segments of literal bytes, blanks, zero
// bytes or one repeated byte, each behind a 1-, 2- or 4-byte header, ended
// by 0xFE. compressBytes returns the size of the compressed form of
// src[0..n), writing it to dst only when dst is not null and it fits in cap
// bytes (nothing is written otherwise). expandBytes checks the whole form
// first: -1 when src[0..n) is malformed (an end byte before the last
// byte, none at the end, an unknown header, data past the end of the
// source) or expands to more than cap bytes, with nothing written;
// otherwise the bytes written to dst.
int64_t compressBytes(const unsigned char* src, int32_t n, unsigned char* dst, int64_t cap);
int64_t expandBytes(const unsigned char* src, int32_t n, unsigned char* dst, int64_t cap);

// One draw of the generator: advances *seed and returns r, 0 <= r < count
// (count >= 1). A seed whose high half would keep the draw from ever ending
// (0 or 0x8000) has it replaced by kSeedHighFix first.
constexpr uint32_t kSeedHighFix = 0x2309;
int32_t drawRandom(uint32_t* seed, int32_t count);

// The TOUCH date-time text: "19" or "20" first; '/', ':', '-', ',', '.'
// and blanks skipped; the digits fill year, month, day, hours, minutes and
// seconds in that order, places left over 0. False for any other
// character, too many digits, a year outside 1970-2099 or a date or time
// that does not exist; else the time as seconds since the epoch (local
// time, daylight saving worked out by the clock).
bool parseTouchTime(const char* text, int32_t n, int64_t* epoch);

}  // namespace rsf
