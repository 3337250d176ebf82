#include "platform/process.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace rsf {

int32_t runCommand(const char* cmd) {
  // What this process has buffered comes before what the command writes.
  std::fflush(nullptr);
  int status = std::system(cmd);
  if (status == -1) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

void sleepSeconds(int32_t seconds) {
  if (seconds <= 0) return;
  timespec want{seconds, 0};
  timespec left{};
  while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

}  // namespace rsf
