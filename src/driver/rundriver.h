// The run driver: owns the process from the argument vector to the exit
// status. It takes and lays out cmw, keeps the driver state below (file
// names from the command line, counters, the control-input levels `ii`),
// reads control lines, and calls tokenize, compileStatement, the listing,
// errprint, resolution, the run loop and the summary in turn. It also owns
// the search for the program's own data files (recsift.nam, recsift.msg).
// Compiling statements, listing layout and messages belong to their modules.
#pragma once
#include <cstdint>
#include <cstdio>

namespace rsf {

// One control-input level: the base level reads standard input, each
// INCLUDE opens a deeper one (tag "ii").
struct ii {
  ii* inner;          // next deeper level; kept and reused by the next INCLUDE at this depth
  ii* outer;          // enclosing level; null for the base level
  std::FILE* stream;  // open input stream; null once closed
  char* savedText;    // rest of this level's line while a deeper level is read (tag "iibuf")
  int32_t savedLength;
  bool savedFromCommand;  // savedText is command-line text, not a control line
  char* fileName;  // tag "iifn"; "stdin" for the base level
};

struct DriverState {
  const char* programPath = nullptr;  // first entry of the argument vector
  int argCount = 0;                   // 0 while recsift.nam is read
  const char* ctlFileName = nullptr;  // -ctl, '<' or 0xAE
  const char* lstFileName = nullptr;  // -lst; the listing falls back to RSFLST, RSFT.LST
  const char* logFileName = nullptr;  // -log
  char* parm = nullptr;               // PARM text (zero-terminated, never null after start-up)
  int32_t parmLen = 0;
  int32_t controlLineCount =
      0;  // control lines read (continuations included); 0 on the command line
  // The statement being compiled is command-line text. The line count alone
  // cannot tell: command-line text after an INCLUDE comes back once the
  // included lines have been counted.
  bool fromCommandLine = false;
  int32_t positionalCount = 0;  // %n symbols made from the command line
  bool consoleInput = false;    // standard input is a terminal
  ii* baseLevel = nullptr;
  ii* currentLevel = nullptr;
  bool cardStdinText = false;  // CARD reads the console: text lines
};
extern DriverState drv;

// Start-up: takes cmw (tag "cmw", blanks, last 232 bytes zero), sets the
// run-state start values (RETCD 52, fills blank, BANNER, NORDW, default
// block size 2048), the listing settings, CONTMAX, heading, underline and
// title lines, registers the two built-in pointer names, fills the date
// area and notes whether standard input is a console. Unit tests call it
// to get a ready process state; a second call starts over from a fresh cmw.
// programPath may be null (the program directory is then not searched).
void startUp(const char* programPath);

// File search for the program's own files: the name alone, the program's
// directory, then each PATH entry (split at ':'). Returns the first
// candidate that opens for reading, or null after writing
// "Error: <name> file not found." to the diagnostic stream.
std::FILE* searchFile(const char* name);

// Opens a deeper include level for INCLUDE with a file name of len bytes
// (need not be zero-terminated): the current level's `inner`. Notes 156
// when the name is empty or the file cannot be opened, and 171 (the result
// is then null) when 32 include levels are open already. The caller sets
// compilerState.includePending; the driver makes the level current only
// after the INCLUDE statement has been listed.
ii* openIncludeLevel(const char* name, int32_t len);

// Reads one control line of level into the line buffer at byte 10,
// joining '\' continuation lines. Returns the text length, or -1 at the
// end of the stream.
int32_t readControlLine(ii* level);

// The reading loop of a job on its own: compiles the control statements of
// in (the base level) and lists them, stopping as a job does; nothing is
// resolved or run. For tests and fuzzing, after startUp.
void readControlInput(std::FILE* in);

// Runs one whole job; the result is the process exit status.
int runDriver(int argc, char** argv);

}  // namespace rsf
