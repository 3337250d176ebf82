// Control input: reading one control line of an input level (joining '\'
// continuations), the include levels that INCLUDE opens, and the search for
// the program's own data files (recsift.nam, recsift.msg). The levels hang
// from the job state (`drv`); the reading loop that compiles what is read is
// the run driver's.
#pragma once
#include <cstdint>
#include <cstdio>

#include "model/job.h"

namespace rsf {

// The base level reading standard input, made current (tags "ii", "iifn").
void openBaseLevel();

// File search for the program's own files: the name alone, the program's
// directory, ../share/recsift/ beside it, then each PATH entry (split at ':'). Returns the first
// candidate that opens for reading, or null after writing
// "Error: <name> file not found." to the diagnostic stream.
std::FILE* searchFile(const char* name);

// Opens a deeper include level for INCLUDE with a file name of len bytes
// (need not be zero-terminated): the current level's `inner`. Notes 156
// when the name is empty or the file cannot be opened, and 171 (the result
// is then null) when 32 include levels are open already. The caller sets
// compilerState.includePending; the driver makes the level current only
// after the INCLUDE statement has been listed.
ii* openIncludeLevel(const char* name, int32_t len);

// Reads one control line of level into the line buffer at byte 10,
// joining '\' continuation lines. Returns the text length, or -1 at the
// end of the stream.
int32_t readControlLine(ii* level);

// Whether the last control line read was longer than the line buffer; the
// reader of the line clears it once it has noted the error.
extern bool lineTooLong;

}  // namespace rsf
