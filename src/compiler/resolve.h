// Program resolution: turns the compiled statement list into the graph the
// run loop walks, and makes the run ready. Owns the pointer value and state
// tables, the work area block, the descriptor skip of the primary input and
// the record-area setter. Leaves the node list itself to the statement
// compiler, file control records and opening to the record I/O library,
// and the run-time field resolver to the I/O executor.
#pragma once
#include <cstdint>

namespace rsf {

struct ffc;

// Pointer tables, built by resolveProgram from the pointer-name table (the
// names are released then). Pointer number k (0 the default pointer "@",
// 1 DIFF, then the named ones in order of first use) indexes both tables.
// pointerValue holds 1-based offsets into the record area; its slot
// pointerCount holds kPointerEnd. pointerState holds ' ' (no value) or a
// state character whose bit 0x01 means set and 0x02 outside the area; its
// byte pointerCount is 0. Both live to the end of the process.
extern int32_t* pointerValue;
extern unsigned char* pointerState;
extern int32_t pointerCount;
constexpr int32_t kPointerEnd = 0xEEEE;

// The work area: workAreaLen bytes (WORKLEN, or 80 without it) followed by
// the guard text kWorkGuard, in a block of workAreaLen + 16 bytes filled with
// the work-area fill character. It is the record area until the first read.
// runNative.workArea points at it only when WORKLEN was given.
extern unsigned char* workAreaBlock;
extern int32_t workAreaLen;
constexpr char kWorkGuard[] = "<<WORKLEN end<<";
constexpr int32_t kDefaultWorkLen = 80;

// Descriptor-word length of the primary input when its RDWs are kept in the
// record (4 for RECFM V, 2 for V2 and MFV), else 0. WRITE and UPDATE skip
// that many bytes at the start of a FROM field that is not a literal.
extern int32_t descriptorSkip;

// Files counted as opened at start (the primary input included).
extern int32_t filesOpenedAtStart;

// Resolves the compiled program once, after the last statement. Returns 0
// when the program may run, else the first error number found (also left
// pending for the summary). Sets RETCD to 48 before the files are opened.
int resolveProgram();

// Makes addr the current record: position 1 is the byte at addr. The caller
// sets the area length (run-state field recordAreaSize) itself.
void setRecordArea(unsigned char* addr);

// Fills record-format, buffer, descriptor-word and TAB defaults of f before
// it is opened. May note error 578 (TABS on line input without WORKLEN).
void prepareFile(ffc* f);

}  // namespace rsf
