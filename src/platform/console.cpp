#include "platform/console.h"

#include <unistd.h>

namespace rsf {

bool stdinIsConsole() { return isatty(0) != 0; }

std::FILE* openConsole() { return std::fopen("/dev/tty", "r"); }

}  // namespace rsf
