// The I/O executor: READ, WRITE, UPDATE, OPEN and CLOSE statements
// (opcodes below 25) through `kelfio`, keeping the record area, the record
// length and the input counts up to date. Field resolution is `lendisp`'s;
// the run loop handles the result codes and end of file.
#pragma once
#include <cstdint>

#include "engine/runloop.h"

namespace rsf {

struct ffc;
struct StatementNode;

// Executes the current statement (program.current, opcode below 25; INSERT
// and DELETE never get here, the compiler refuses them). Result: Done,
// Failed (an error is noted; the run ends abnormally) or EndOfFile on the
// statement's file (io.currentInput).
ExecResult ioExecute();

// Notes error n and returns Failed.
ExecResult ioFail(int n);

// Run-wide I/O state.
struct IoState {
  ffc* currentInput = nullptr;       // the file last read or named by an I/O statement
  unsigned char* xdsn = nullptr;     // 256-byte DSN text area (tag "xdsn"), made on first use
  unsigned char* rbaArea = nullptr;  // 8-byte RBA area (tag "rba"), made on first use
};
extern IoState io;

}  // namespace rsf
