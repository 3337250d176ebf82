#include "platform/listfile.h"

#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace rsf {

int listfileCreate(const char* name) {
  // The listing name is in the program's path form; map it like every other
  // file name (drives, backslashes) before asking the system.
  char native[4096];
  if (nativePath(name, native, sizeof native) < 0) return -1;
  return ::open(native, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int listfileStdout() { return STDOUT_FILENO; }
int listfileStderr() { return STDERR_FILENO; }

std::size_t listfileWrite(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (w == 0) break;
    done += std::size_t(w);
  }
  return done;
}

int listfileClose(int fd) {
  if (fd == STDOUT_FILENO || fd == STDERR_FILENO) return 0;
  return ::close(fd);
}

}  // namespace rsf
