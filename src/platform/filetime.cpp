/*
 * Sets both file times to one whole second; a relative path starts at the working directory, and
 * links are followed.
 */
#include "platform/filetime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace rsf {

int setFileTimes(const char* nativePath, int64_t epoch) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(epoch);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return utimensat(AT_FDCWD, nativePath, times, 0) == 0 ? 0 : -1;
}

}  // namespace rsf
