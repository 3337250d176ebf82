// The progress line: one line on a terminal's standard error that shows how
// far a long run has come. Owns whether the line is on the screen; what it
// says is the run loop's. Every writer that may share the terminal with it
// (the diagnostic stream, a listing or file on a standard stream, the record
// library's reports) clears it first, so no other line is ever written into
// its middle; the next progress tick draws it again.
#pragma once
#include <cstddef>

namespace rsf {

extern bool progressShown;

// Replaces the line on the screen with the first n bytes of text (no line
// end in it; it is cut to 79 characters so that it never wraps).
void progressDraw(const char* text, std::size_t n);

// Removes the line and leaves the cursor at the start of the empty line.
void progressErase();

// What every other writer to a terminal calls before it writes.
inline void progressClear() {
  if (progressShown) progressErase();
}

}  // namespace rsf
