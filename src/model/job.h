// The job's control-input state `drv`: what the command line gave (program
// path, file options, PARM), the control-line counters, and the chain of
// control-input levels `ii`. The run driver fills it at start-up; the
// control-input reader, the statement compiler and the run read it.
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

}  // namespace rsf
