// Record formats: how records are cut out of an ffc's buffer and put into
// it for F/FB, V/VB (RDW, optional BDW), V2, MFV and text lines (built-in
// CR/LF scan, a given line end, EOL=NO), with TAB expansion, FILL, TRUNC and
// truncation counting. These are the bodies of the READ, WRITE and UPDATE
// requests of `kelfio`; buffers, refill, flush and the error report are
// kelfio's. Every routine works on f->curffc, which is open and has a buffer.
#pragma once
#include <cstdint>

#include "fio/ffc.h"

namespace rsf {

// Next record. The result is area when area is given and holds the record
// (areaSize bytes), else a place in the buffer valid until the next request
// for the file; curffc->reclen holds the length. Null: end of data when f->msg
// is null, a reported failure otherwise.
unsigned char* fioread(fcb* f, unsigned char* area, int32_t areaSize);

// Appends curffc->reclen bytes of area as one record. Returns area, or null
// after a report. Records too long for the format are cut, counted in
// trunccount and flagged in rdwopts 0x40.
unsigned char* fiowrite(fcb* f, unsigned char* area);

// Rewrites the record last read in place with curffc->reclen bytes of area.
// Returns area (also when reclen is 0), or null after a report.
unsigned char* fioupdate(fcb* f, unsigned char* area);

// Copies src to dst expanding each tab character to blanks up to the next
// multiple of interval (at least one blank). The result is the length
// written, or 0 when the expansion does not fit in size bytes. With
// interval 8, "a\tb" becomes "a", seven blanks, "b" (length 9).
int32_t tabexpand(unsigned char* dst, int32_t size, const unsigned char* src, int32_t length,
                  unsigned char tab, int32_t interval);

// Whether the 4-byte word at p (avail bytes readable from p) is a valid RDW
// of c: its length (which may be below 4; callers refuse those), else 0. A
// word longer than lrecl passes only as a BDW: no block open, not longer than
// blksize, and followed by a valid RDW not longer than lrecl.
int32_t rdwcheck(const ffc* c, const unsigned char* p, int32_t avail);

// Fills the 128-byte MFV file header for c from the current local time.
void mfvheader(const ffc* c, unsigned char* hdr);

}  // namespace rsf
