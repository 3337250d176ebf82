// Directories as input files: the directory service `kelfilef` behind the
// reads of a DIRECTORY/DIR or DIRDATA file, and the per-drive volume records
// that file names and the volume-label area use as well.
//
// Owns the path records (directories still to scan, in the fcb's pathlist),
// the volume records (shared by the run's fcb and every scan fcb), the scan
// itself (dirstart, dirnext, dirread), the entry selection by attribute word
// and wildcard name, the DIR record, and the reading of a directory file
// (its DIR records and, for DIRDATA, each entry's data records). Sorting of
// the selected entries is dirsortlist's; opening and reading an entry's data
// is kelfio's. Only the platform layer asks the operating system.
//
// Paths here keep the program's form: backslash separators, a drive "X:" or
// a UNC prefix, directories ending in a backslash.
#pragma once
#include <cstdint>

#include "fio/ffc.h"
#include "platform/dir.h"

namespace rsf {

// Bits of an entry's attribute word (the `ffc`'s attrs, the fcb's selattrs).
constexpr uint32_t kAtReadOnly = 0x010000;
constexpr uint32_t kAtHidden = 0x020000;
constexpr uint32_t kAtSystem = 0x040000;
constexpr uint32_t kAtVolume = 0x080000;
constexpr uint32_t kAtDirectory = 0x100000;
constexpr uint32_t kAtArchive = 0x200000;
constexpr uint32_t kAtDotEntry = 0x400000;  // "." and ".."
constexpr uint32_t kAtPlain = 0x1000000;    // none of the bits above
// What a DIR file selects unless told otherwise: plain, archived and
// read-only files.
constexpr uint32_t kDirDefaultSelection = 0x01210000;

// Longest directory path a scan takes (its backslash included).
constexpr int kMaxDirPath = 256;

// One directory to scan (tag "PPREC: " and the first 40 characters of the
// path). The path text follows the record in the same block and lives to the
// end of the run, so entries point at it instead of copying it.
struct PathRec {
  PathRec* next = nullptr;
  PathRec* prev = nullptr;
  uint32_t requested = 0;  // 1 named by the pattern (opened once); 0 a subdirectory
  int32_t depth = 0;       // 0 for a requested path, parent's + 1 below it
  int32_t pathlen = 0;
  char* path = nullptr;    // ends in a backslash; first character upper-cased
};

// One drive or UNC share (tag "VVREC"); lives to the end of the run.
struct VolRec {
  VolRec* next = nullptr;   // drives in letter order, shares at the end
  int32_t drive = 0;        // 1 for A; 0 for a share
  char letter = 0;          // upper case; 0 for a share
  char* uncname = nullptr;  // "\\server\share\" (tag "uncn")
  char* curdir = nullptr;   // ending in a backslash, or "UNC_Cur_Dir_Unknown" (tag "VV curdir")
  char label[32] = {};      // 31 characters blank-padded, "no label" when there is none
};

// Prepares a scan from f->pattern, selattrs, sorttype and maxdepth and
// returns the first selected entry's ffc (also f->curffc), or null when the
// pattern selects nothing.
ffc* dirstart(fcb* f);

// Next selected entry's ffc, or null at the end of the scan. Unsorted, the
// one ffc of the scan is reused: the previous entry must have had its name
// cleared. Sorted, the first call after the scan sorts and every call walks
// the sorted list.
ffc* dirnext(fcb* f);

// Next raw entry of the scan, moving to the next directory of the path list
// when one is used up. name points into the directory stream and stays valid
// until the next call. False at the end of the path list.
bool dirread(fcb* f, const char** name, EntryType* type);

// The path record for path (existing, or new and inserted in list order);
// null only when path is empty or longer than kMaxDirPath.
PathRec* pathadd(fcb* f, const char* path);

// The volume record of path's drive or UNC share, made on first use; also
// f->curvol. Null when the drive is not A-Z (reported) or does not answer.
VolRec* volume(fcb* f, const char* path);

// 1 when name matches the upper-case wildcard pattern ("*" any run, "?" any
// one character or the end of the name; "X.*" also matches "X"), else 0.
int wildmatch(const char* name, const char* pattern);

// Builds the DIR record of f->curffc at the start of its buffer and returns
// its length; -1 when it does not fit in the buffer (nothing is written).
int32_t dirrecord(fcb* f);

// Reports message on the diagnostic stream with the current entry and path
// and keeps it as f->msg.
void kelfilef(fcb* f, const char* message);

// Reading a directory file: run->curffc is the directory's ffc (kind 4).
// Results as kelfio's READ: the record (a DIR record, or for DIRDATA an
// entry's data record), null with run->msg null at the end, null with
// run->msg set after a reported failure.
unsigned char* dirfileread(fcb* run, unsigned char* area, int32_t areaSize);

// The entry whose data a DIRDATA file is reading, or null.
ffc* direntry(const ffc* dir);

// Rewrites the entry record last read from DIRDATA file dir with n bytes of
// area. Null after a reported failure (run->msg set).
unsigned char* dirupdate(fcb* run, ffc* dir, unsigned char* area, int32_t n);

// The 31-character volume label (blank-padded, NUL-terminated) of the drive
// or share that path lies on, through the run's volume records; null when
// there is none.
const char* volumeLabelOf(fcb* run, const char* path);

}  // namespace rsf
