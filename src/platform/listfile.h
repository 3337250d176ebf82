// Output handles for the listing: creating the listing file, the standard
// output and error handles, whole writes and closing. Owns nothing beyond the
// descriptor it returns; the listing module decides names and messages.
// Failures return -1 with errno set.
#pragma once
#include <cstddef>

namespace rsf {

// Creates or truncates the file for writing, read and write for all (less
// the umask). The name is in the program's path form ('\' separators).
int listfileCreate(const char* name);
// Descriptors of the standard streams; never closed by listfileClose.
int listfileStdout();
int listfileStderr();
// Writes all n bytes unless the system refuses; the result is the number
// written (less than n on failure).
std::size_t listfileWrite(int fd, const void* data, std::size_t n);
// Closes a descriptor made by listfileCreate; standard streams are flushed only.
int listfileClose(int fd);

}  // namespace rsf
