// The run driver: owns the process from the argument vector to the exit
// status. It takes and lays out cmw, fills the job state `drv` (file names
// from the command line, the PARM text), runs the reading loop over the
// control input, and calls tokenize, compileStatement, the listing,
// errprint, resolution, the run loop and the summary in turn. Reading one
// control line and the include levels are the control-input module's;
// compiling statements, listing layout and messages belong to their modules.
#pragma once
#include <cstdio>

namespace rsf {

// Start-up: first resets the whole process state (resetProcessState: every
// block of an earlier job goes back), then takes cmw (tag "cmw", blanks, last 232 bytes zero), sets the
// run-state start values (RETCD 52, fills blank, BANNER, NORDW, default
// block size 2048), the listing settings, CONTMAX, heading, underline and
// title lines, registers the two built-in pointer names, fills the date
// area and notes whether standard input is a console. Unit tests call it
// to get a ready process state; a second call starts over from nothing.
// programPath may be null (the program directory is then not searched).
void startUp(const char* programPath);

// The reading loop of a job on its own: compiles the control statements of
// in (the base level) and lists them, stopping as a job does; nothing is
// resolved or run. For tests and fuzzing, after startUp.
void readControlInput(std::FILE* in);

// Runs one whole job; the result is the process exit status.
int runDriver(int argc, char** argv);

}  // namespace rsf
