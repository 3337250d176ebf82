// The run driver: owns the process from the argument vector to the exit status.
#pragma once
namespace rsf {
// Runs one whole job; the result is the process exit status.
int runDriver(int argc, char** argv);
}  // namespace rsf
