// Program resolution: turns the compiled statement list into the graph the
// run loop walks, and makes the run ready. Allocates the pointer table and
// sets the descriptor skip (both lendisp's), owns the work area block.
// Leaves the node list itself to the statement compiler, file control
// records and opening to the record I/O library, and the run-time field
// resolver to the I/O executor.
#pragma once
#include <cstdint>

namespace rsf {

struct ffc;

// The pointer table (lendisp's `pointers`) is allocated here: count + 1
// slots from the pointer-name table, whose names are then released.
constexpr int32_t kPointerEnd = 0xEEEE;

// The work area: workAreaLen bytes (WORKLEN, or 80 without it) followed by
// the guard text kWorkGuard, in a block of workAreaLen + 16 bytes filled with
// the work-area fill character. It is the record area until the first read.
// runNative.workArea points at it only when WORKLEN was given.
extern unsigned char* workAreaBlock;
extern int32_t workAreaLen;
constexpr char kWorkGuard[] = "<<WORKLEN end<<";
constexpr int32_t kDefaultWorkLen = 80;

// Files counted as opened at start (the primary input included).
extern int32_t filesOpenedAtStart;

// Resolves the compiled program once, after the last statement. Returns 0
// when the program may run, else the first error number found (also left
// pending for the summary). Sets RETCD to 48 before the files are opened.
int resolveProgram();

// Fills record-format, buffer, descriptor-word and TAB defaults of f before
// it is opened. May note error 578 (TABS on line input without WORKLEN).
void prepareFile(ffc* f);

}  // namespace rsf
