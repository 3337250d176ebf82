// Text streams of the control input and the log: opening a native path for
// reading or writing as a C stream. Reading lines is streamReadLine of the
// file layer; names in the program's own path form are mapped by the caller.
#pragma once
#include <cstdio>

namespace rsf {

// Opens nativePath for reading; null with errno set when it cannot be opened.
std::FILE* openTextRead(const char* nativePath);
// Creates or truncates nativePath for writing; null with errno set on failure.
std::FILE* openTextWrite(const char* nativePath);
// Closes a stream opened here (null is accepted); standard streams stay open.
void closeText(std::FILE* s);

}  // namespace rsf
