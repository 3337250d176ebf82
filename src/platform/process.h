// Running a command through the system's command processor, and sleeping.
// The only place outside the I/O layers that asks the operating system.
#pragma once
#include <cstdint>

namespace rsf {

// Runs cmd (NUL-terminated) through /bin/sh and waits for it. Returns the
// command's exit status, 128 + the signal number when it was killed by a
// signal, or -1 when no command processor could be started.
int32_t runCommand(const char* cmd);

// Waits for the given number of seconds (nothing for 0 or less); a wait
// interrupted by a signal goes on for the rest of the time.
void sleepSeconds(int32_t seconds);

}  // namespace rsf
