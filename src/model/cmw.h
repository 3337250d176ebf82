// The common work area `cmw`: one 2088-byte block with a fixed layout,
// because control statements address its bytes by name and offset (HEAD,
// DATE, RETCD, UXLRECL, ...). Named fields keep their offsets, widths and
// big-endian form. Native pointers do not fit the block's 4-byte slots; they
// live in `runNative` beside it and their bytes in the block stay zero.
//
// The run driver takes the block at start-up (the first tracked block); it
// lives until the next process reset gives it back. Everything else reads and writes it
// through the offsets below.
#pragma once
#include <cstdint>
#include <cstring>

namespace rsf {

struct fcb;

constexpr int kCmwSize = 2088;

// Sub-areas (offsets into cmw).
constexpr int kStmtBuf = 0;         // statement buffer, 528 bytes
constexpr int kStmtBufLen = 528;
constexpr int kLineBuf = 528;       // line buffer, 528 bytes
constexpr int kLineBufLen = 528;
constexpr int kLineText = 10;       // control line text starts at byte 10 of the line buffer
constexpr int kLineMaxChars = 516;  // longest control line read
constexpr int kLineEofFlag = 527;   // byte 527 of the line buffer: end-of-input flag
constexpr int kHeadingLine = 1056;  // CR LF, 56-character heading text, page/date part
constexpr int kHeadingLen = 160;
constexpr int kUnderlineLine = 1216;
constexpr int kUnderlineLen = 160;
constexpr int kReservedArea = 1376;  // 192 blanks
constexpr int kDateAreaOff = 1568;   // 128 bytes; the date service fills 112 of them
constexpr int kDateAreaLen = 128;
constexpr int kTitleLine = 1696;  // banner line for the diagnostic stream
constexpr int kTitleLen = 160;
constexpr int kRunState = 1856;  // run-state record, 128 bytes
constexpr int kRunStateLen = 128;
constexpr int kRunFcb = 1984;  // the run's fcb slot (104 bytes, kept zero: see runNative)
constexpr int kRunFcbLen = 104;

// Run-state fields, offsets from the start of the run-state record.
// "BE" fields are 4-byte big-endian signed numbers; "native" ones hold a
// native 32-bit number; "ptr" slots stay zero (the pointer is in runNative).
constexpr int kRsWorkArea = 4;         // ptr
constexpr int kRsWorkLen = 8;          // native: WORKLEN, 0 = none
constexpr int kRsRecordAddr = 12;      // ptr
constexpr int kRsUxlrecl = 16;         // BE: current record length
constexpr int kRsUxatptr = 20;         // BE: low 32 bits of the default pointer's address
constexpr int kRsUxincnt = 24;         // BE: input count
constexpr int kRsUxadiff = 28;         // BE: first difference of a character comparison
constexpr int kRsRecordAreaSize = 32;  // native: size of the current record area
constexpr int kRsUxpgno = 36;          // 4 bytes packed: listing page number
constexpr int kRsRetcd = 40;           // BE: the run's return code
constexpr int kRsRetcms = 44;          // BE: result of the last system command
constexpr int kRsRetvsam = 48;         // BE
constexpr int kRsUxreplyl = 52;        // BE: length of the last operator reply
constexpr int kRsUxline = 64;          // BE: listing line counter
constexpr int kRsUxlinerem = 68;       // BE: lines left on the listing page
constexpr int kRsUxpd = 72;            // BE: page depth
constexpr int kRsUxpw = 76;            // BE: page width
constexpr int kRsUxdw = 80;            // BE: data width
constexpr int kRsSeparator = 86;       // byte: statement separator
constexpr int kRsWorkFill = 87;        // byte: work area fill
constexpr int kRsDefaultFill = 88;     // byte: fill set by recsift.nam
constexpr int kRsBannerFlags = 91;     // byte: 0x04 BANNER, 0x08 title written
constexpr int kRsRcKeyNotFound = 95;   // byte: OPTION RC_KEYNF
constexpr int kRsPointerCopy = 96;     // ptr
constexpr int kRsFileDefaults = 101;   // byte: 0x20 NORDW
constexpr int kRsDefaultBlksize = 120;  // native: default buffer size

constexpr unsigned char kBannerOn = 0x04;
constexpr unsigned char kTitleWritten = 0x08;
constexpr unsigned char kDefaultNoRdw = 0x20;

// The block itself; null until the run driver has taken it.
extern unsigned char* cmw;

// What the block cannot hold: native pointers of the run state.
struct RunNative {
  unsigned char* workArea = nullptr;    // work area when WORKLEN was set
  unsigned char* recordAddr = nullptr;  // current record area
  uint32_t pointerCopy = 0;             // UXATPTR as last seen by the pointer refresh
  fcb* runFcb = nullptr;                // the run's I/O control block
};
extern RunNative runNative;

inline unsigned char* runState() { return cmw + kRunState; }

// Big-endian run-state fields.
inline int32_t rsGetBE(int off) {
  const unsigned char* p = cmw + kRunState + off;
  return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
inline void rsSetBE(int off, int32_t v) {
  unsigned char* p = cmw + kRunState + off;
  uint32_t u = uint32_t(v);
  p[0] = u >> 24; p[1] = u >> 16; p[2] = u >> 8; p[3] = u;
}
// Native 32-bit run-state fields.
inline int32_t rsGetNative(int off) {
  int32_t v;
  std::memcpy(&v, cmw + kRunState + off, 4);
  return v;
}
inline void rsSetNative(int off, int32_t v) { std::memcpy(cmw + kRunState + off, &v, 4); }
inline unsigned char& rsByte(int off) { return cmw[kRunState + off]; }

}  // namespace rsf
