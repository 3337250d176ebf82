// Setting a file's times: the one place TOUCH reaches the operating system.
// Takes a native path (the caller maps the program's path form first).
#pragma once
#include <cstdint>

namespace rsf {

// Sets the access and modification times of the file at nativePath to
// epoch (seconds since 1970-01-01 00:00 UTC). 0 when done, -1 with errno
// set when the file does not exist or its times cannot be set.
int setFileTimes(const char* nativePath, int64_t epoch);

}  // namespace rsf
