// File names of the control statements: the special names (standard
// streams, CARD, DUMMY), the split of an ordinary name into path, 8-character
// name and extension completed from the base directory and DEFDIR, the
// lookup of the `ffc` an earlier statement made for the same file (error 158
// for the same file written differently), the DSN forms whose name a field
// gives at run time, and the run-time rebuild of such a name.
// Paths stay in the program's own form (backslashes, drive letters); the
// platform layer maps them only when a file is opened. Keywords after the
// name belong to the file definitions; `ffc` itself to the record I/O
// library.
#pragma once
#include <cstdint>

namespace rsf {

struct ffc;

// The longest file name text a statement or a DSN field may give.
constexpr int kMaxNameText = 255;
// The longest extension or file type kept; a longer one is error 30.
constexpr int kMaxExt = 8;

// The parts of one file name, as the resolver splits it. Views are not
// kept: every text is a NUL-terminated copy in the record.
struct NameParts {
  char path[256];  // directory path ending in '\', or empty
  char name[9];    // at most 8 characters
  char ext[kMaxExt + 1];
  bool plain;  // no path, drive, extension or file-type form: matched by ddname
};

// Splits one name text as written (slashes already allowed) into its parts,
// completing the path from the base directory (current directory and
// DEFDIR). `runTime` or `quoted` select the split that any name without
// path characters gets (one part a name, two parts name and extension).
// Returns 0, or 30 for an unusable name (empty name part, a path or
// extension that does not fit). Notes nothing.
int splitFileName(const char* text, int len, bool quoted, bool runTime, NameParts* out);

// Writes the base directory for new names into out (256 bytes): the
// current directory of the current drive, with the run's default directory
// applied. Returns its length, or -1 when it does not fit.
int baseDirectory(char* out);

// Compile time: reads the file operand at the current token of the
// statement being compiled. Returns the `ffc`, which becomes the current
// file, or null with the error noted (1, 30, 138, 158, 159).
ffc* resolveFileName();

// Run time: rebuilds the name of a DSN-form `ffc` from the bytes its
// `dsnfield` was just resolved to (addr, len; len at most 255). The name
// ends at a NUL byte, and the blanks that pad it to the field's length are
// dropped. Replaces the `dsn` block. Returns the `ffc`, or null when the
// name is unusable or the full name would not fit in 255 bytes (error 30
// noted).
ffc* rebuildFileName(ffc* f, const unsigned char* addr, int len);

// Turns every '/' of path (a buffer of at least 256 bytes) into '\' and
// appends '\' unless it ends in one. Returns the new length. A path of 255
// characters or more is logic error 6502.
int ensureTrailingBackslash(char* path);

// Compile-time state of the file names.
struct FileNameState {
  ffc* currentFile = nullptr;  // the `ffc` the last file operand named
  ffc* cardFile = nullptr;     // the CARD file, when one is named
  bool haveCardFile = false;
};
extern FileNameState fileNames;

}  // namespace rsf
