// Paths as the control language writes them, mapped onto this file system.
// Inside the program a path keeps its own form: backslash separators, an
// optional drive "X:" or a UNC prefix "\\server\share". This module owns the
// drive table (C: is "/" and the current drive; further drives exist only
// through RSF_DRIVE_X), each drive's current directory (C: follows the
// process's working directory, others RSF_CURDIR_X or their root) and the
// translation to a native path at the moment the operating system is asked.
// Splitting, matching and naming rules stay with the file-name resolver.
#pragma once
#include <cstddef>

namespace rsf {

// The current drive letter (always 'C' on this platform).
char currentDrive();

// Whether drive letter d (either case) exists: C always, others when
// RSF_DRIVE_<d> names a directory.
bool driveExists(char d);

// Writes drive d's current directory in the program's form, upper-case
// drive letter first and ending in a backslash ("C:\work\data\"). Returns
// its length, or -1 when the drive does not exist or the text would not fit
// in size bytes (NUL included).
int driveCurrentDir(char d, char* out, std::size_t size);

// Maps a path of the program's form to a native one:
//  - every '\' becomes '/';
//  - "X:\rest" becomes drive X's root followed by rest; "X:rest" (no
//    backslash after the colon) is taken relative to drive X's current
//    directory;
//  - "\\server\share\rest" becomes the directory named by
//    RSF_UNC_<SERVER>_<SHARE> (upper-cased) followed by rest;
//  - a leading single '\' is the root of the current drive;
//  - anything else stays relative to the working directory.
// Returns the native length, or -1 (errno ENOENT for an unknown drive or
// share, ENAMETOOLONG when out cannot hold the result).
int nativePath(const char* path, char* out, std::size_t size);

}  // namespace rsf
