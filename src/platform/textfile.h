// Text streams of the control input and the log: opening a native path for
// reading or writing as a C stream, reading one control line, and where the
// program itself lies. Names in the program's own path form are mapped to
// native ones by the caller.
#pragma once
#include <cstddef>
#include <cstdio>

namespace rsf {

// Opens nativePath for reading; null with errno set when it cannot be
// opened or is a directory.
std::FILE* openTextRead(const char* nativePath);
// Creates or truncates nativePath for writing; null with errno set on failure.
std::FILE* openTextWrite(const char* nativePath);
// Reads one line of s into dst: at most max - 1 characters of text, then
// its line feed when it has one (a line of exactly max - 1 characters
// that ends in CR LF is stored with the line feed alone, so both line ends
// allow the same length). A longer line is read to its end, the surplus is
// dropped and *tooLong set. Returns the bytes stored; 0 at the
// end of the stream.
int readTextLine(std::FILE* s, char* dst, int max, bool* tooLong);
// Writes the directory of the running program, ending in '/', into out
// (NUL-terminated). Returns its length, or -1 when it is unknown or does not
// fit in size bytes.
int programDirectory(char* out, int size);
// Closes a stream opened here (null is accepted); standard streams stay open.
void closeText(std::FILE* s);

}  // namespace rsf
