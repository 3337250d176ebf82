// The I/O executor: READ, WRITE, UPDATE, OPEN and CLOSE statements
// (opcodes below 25) through `kelfio`, keeping the record area, the record
// length and the input counts up to date. Field resolution is `lendisp`'s;
// the run loop handles the result codes and end of file.
#pragma once
#include <cstdint>

namespace rsf {

struct ffc;
struct StatementNode;

// Executes statement s (the run loop's current statement). Result: 0 done,
// 1 failed (an error is noted; the run ends abnormally), -1 end of file on
// s's file.
int ioexec(StatementNode* s);

// Notes error n and returns 1 (the run ends abnormally).
int ioFail(int n);

// Run-wide I/O state.
struct IoState {
  ffc* currentInput = nullptr;  // the file last read or named by an I/O statement
  ffc* shownFile = nullptr;     // the file whose input count the listing shows
  unsigned char* xdsn = nullptr;  // 256-byte DSN text area (tag "xdsn"), made on first use
  unsigned char* rbaArea = nullptr;  // 8-byte RBA area (tag "rba"), made on first use
};
extern IoState io;

}  // namespace rsf
