// The one way out of the process, and the logic-error exit that uses it: a
// state the program cannot reach is our bug, and the process ends with its
// number. Knows nothing of statements itself; the layer that owns the
// compiled program tells it the current statement's number through the hook
// below.
#pragma once
#include <cstdint>

namespace rsf {

// The status a parent sees for status: its low 8 bits, and 255 for a
// non-zero multiple of 256, which must not read as success.
int foldStatus(int status);

// Ends the process: flushes the diagnostic stream and standard output, then
// exits with foldStatus(status). Every exit path goes through here.
[[noreturn]] void endProcess(int status);

// Writes "** Logic Error=n", "  Selid=<number>" when the hook gives one, and
// "  Run terminated." to the diagnostic stream, and ends the process with
// the low 8 bits of n (255 for a non-zero multiple of 256).
[[noreturn]] void logicerr(int n);

// Gives the current statement's number in *selid and true, or false when no
// statement is current.
using StatementNumberHook = bool (*)(int32_t* selid);

// Installs the hook logicerr asks (null: no statement number is shown).
void setStatementNumberHook(StatementNumberHook hook);

}  // namespace rsf
