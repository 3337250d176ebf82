#include "platform/listfile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace rsf {

int listfileCreate(const char* name) {
  std::string native(name);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  // A drive prefix "C:" stands for the root of the file system.
  if (native.size() >= 2 && native[1] == ':' &&
      ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z'))) {
    native.erase(0, 2);
    if (native.empty() || native[0] != '/') native.insert(0, "/");
  }
  return ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
