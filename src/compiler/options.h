// The run options set by OPTION and REPORT statements, in the control
// statements and in the installation options file. Owns the run-wide option
// record below and the readers of the OPTION keywords; the options that live
// in the run state of cmw (WORKLEN, fills, RC_KEYNF, NORDW, separator,
// banner) are written there (read them through the accessors below), the
// listing switches (NOPCTL, REPORT) into compilerState, and the listing
// layout options (page width and depth, data width, record-length display,
// dump characters, DUMPALL) into the listing settings `lst`.
#pragma once
#include <cstdint>

namespace rsf {

struct StatementNode;

// What a reference to a missing environment variable becomes.
enum class EnvFail : unsigned char {
  Same = 0,    // left as written
  Null = 1,    // the empty text
  Cancel = 2,  // the empty text, and error 160 at the reference
  Text = 3,    // envFailText
};

struct RunOptions {
  bool noEnvVar = false;  // NOENVVAR: environment symbols off
  EnvFail envFail = EnvFail::Same;
  int32_t contMax = 516;        // CONTMAX, the longest token; OPTION only raises it
  char* envFailText = nullptr;  // ENVFAIL 'text' (tag "env"), NUL-terminated
  int32_t envFailLen = 0;
  bool fileFill = false;  // FILL in recsift.nam: later files take defaultFill
  int32_t tabsIn = 0;     // default TABS for input files
  int32_t tabsOut = 0;    // default TABS for output files
  int32_t dirSort = 0;    // default SORT type of new directory files
  int32_t dirDepth = 0;   // default SUB depth of new directory files
  // An OPTION SEP took effect: the separator in cmw is set, even when it is
  // 0 (SEP NO), which is also how the run driver marks it unset while the
  // installation options file is read.
  bool separatorGiven = false;
  char* defDir = nullptr;  // DEFDIR path with room for a trailing '\' (tag "dfd")
  int32_t defDirLen = 0;
};
extern RunOptions runOptions;

// Compiles an OPTION statement (asReport: a REPORT statement). Takes no node
// and no statement number. While the installation options file is read (the
// driver's argument count drv.argCount is still 0) FILL sets the file fill
// and HEAD is not recognised. DEFDIR after the first file definition is
// error 169.
void compileOption(bool asReport);

// Set by the run driver while it reads the installation options file; the
// same phase as drv.argCount 0, either tells compileOption where it is.
extern bool optionsFromNameFile;

// PW, DW, PD, PRRECLEN, DUMPENC, DUMPALL. With a node (a PRINT, PLOG or LOG
// statement) DUMPENC and DUMPALL apply to that statement only (its arg and
// rflags); without one they change the run-wide listing settings.
void readListingOptions(StatementNode* node);

// Accessors for the options kept in the run state of cmw.
unsigned char optSeparator();
unsigned char optWorkFill();
unsigned char optDefaultFill();
bool optBanner();
bool optNoRdw();
unsigned char optRcKeyNotFound();

// Start values of runOptions (the cmw fields are set by the run driver).
void resetRunOptions();

}  // namespace rsf
