// The run loop: walks the resolved statement list once per record, sends
// conditions to the condition evaluator and statements to the I/O executor
// (opcodes below kOpFirstAction) or the action executor, acts on their results
// (TIMES, STOPAFT, end of file, concatenated input, suspended mode) and
// retires statements. Owns the run mode and the run-end flags; the current
// input file is the I/O executor's (io.currentInput). Leaves resolution,
// I/O, conditions and actions to their own modules, the summary to the
// reporter.
#pragma once
#include <cstdint>

namespace rsf {

struct ffc;
struct StatementNode;

// What an executor asks of the run loop after one statement.
enum class ExecResult : int {
  Done = 0,        // repeat while TIMES lasts, else go on at nextTrue
  Failed = 1,      // the run ends abnormally (RETCD 44)
  Jump = 4,        // go on at the statement's file slot (GOTO, GG, GOSUB)
  EndOfJob = 8,    // the run ends by request
  ResumeAlt = 16,  // go on at nextAlt (SUSP)
  EndOfFile = -1,  // end of file on the statement's input file
};

// An executor works on the current statement (program.current).
using Executor = ExecResult (*)();

// Run mode: kModeNormal, kModeSuspended (a program with START begins so;
// SUSP sets it again), kModeEnding (the loop stops at the end node).
constexpr int32_t kModeNormal = 0;
constexpr int32_t kModeSuspended = 1;
constexpr int32_t kModeEnding = -1;
extern int32_t runMode;

// Run-end flags read by the summary: the run was ended by a statement's
// request (EOJ, SUSP without START), or abnormally (a statement failed).
extern bool eojRequested;
extern bool abnormalEnd;

// Runs the resolved program to its end. Returns the pending error number.
// Called once by the run driver after resolveProgram returned 0.
int runProgram();

// Retires the current statement and re-links the list around it. Returns 1
// while the program still has an active input and an active output
// statement, else 0 (the caller then sets the run mode to kModeEnding).
int retireStatement();


}  // namespace rsf
