// The terminal: whether standard input or standard error is one, the
// console device read for operator replies, the one line of progress drawn
// on standard error, and a clock for measuring how long work has taken.
// Nothing else of the program talks to the terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace rsf {

// Whether standard input is a terminal.
bool stdinIsConsole();

// Whether standard error is a terminal.
bool stderrIsConsole();

// Writes n bytes straight to standard error's descriptor, past any stream
// buffer; a failed write is dropped (the progress line is a courtesy).
void consoleWrite(const char* text, std::size_t n);

// Milliseconds of a clock that never goes back; only differences mean
// anything.
int64_t monotonicMillis();

// Opens the console for reading operator replies; null when it cannot be
// opened (no controlling terminal). The caller keeps and closes the stream.
std::FILE* openConsole();

}  // namespace rsf
