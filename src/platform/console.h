// The terminal: whether standard input is one, and the console device read
// for operator replies. Nothing else of the program talks to the terminal.
#pragma once
#include <cstdio>

namespace rsf {

// Whether standard input is a terminal.
bool stdinIsConsole();

// Opens the console for reading operator replies; null when it cannot be
// opened (no controlling terminal). The caller keeps and closes the stream.
std::FILE* openConsole();

}  // namespace rsf
