// Keyed and addressed reads of sequential files: READ by key (equal, first
// not lower) over records whose key field ascends, and READ at a byte
// address. There is no index file. The index is a binary tree of byte
// ranges built lazily in storage while keys are looked up: each node holds
// the keys of the records at the start, the middle and the end of its range,
// so a lookup jumps into the file, reads one record to learn its key and
// halves the range until it is short enough to read straight through.
//
// Owns: the index nodes (tag "xxrec") and their key copies (tag "kk2"), the
// search, the record-boundary search of V files after a jump (`rdwsync`) and
// the partial-line skip of text files. Leaves buffers, refill, reposition and
// the report line to `kelfio`, and cutting records to the record formats.
//
// The tree describes the file as it was when its nodes were read: a file
// must not change while it is read by key. It is released when the file is
// closed, so a reopened file (perhaps another file, when its name comes from
// a field) is indexed afresh.
#pragma once
#include <cstdint>

#include "fio/ffc.h"

namespace rsf {

// Index node: one byte range of the file.
constexpr uint8_t kIxSmallLower = 1;  // the lower half is shorter than 2 x blksize
constexpr uint8_t kIxSmallUpper = 2;  // the upper half is
struct IxNode {
  uint8_t small = 0;  // kIxSmall* bits
  int32_t level = 0;  // 1 for the root, parent's + 1 below
  IxNode* up = nullptr;
  IxNode* lower = nullptr;  // first position to middle
  IxNode* upper = nullptr;  // middle to last
  // Addresses of the records at the start, the middle and the end of the
  // range (the first byte of the record's descriptor word, if any).
  int64_t lowpos = 0;
  int64_t midpos = 0;
  int64_t highpos = 0;
  // Copies of those records' keys: keylen bytes and a NUL (tag "kk2").
  unsigned char* lowkey = nullptr;
  unsigned char* midkey = nullptr;
  unsigned char* highkey = nullptr;
};

// Deepest level a lookup descends to before it gives up ("ixl=48 reached.").
constexpr int kIxMaxLevels = 47;

// Messages of keyed access (reported through fioreport).
extern const char kMsgIxLogic[];      // "Index logic err1."
extern const char kMsgIxBuild[];      // "Index build failure."
extern const char kMsgKeySeq[];       // "Not in Key seq."
extern const char kMsgSeqRead[];      // "Seq read for Key failed."
extern const char kMsgBufLrecl[];     // "Buffer < Lrecl."
extern const char kMsgRecSmall[];     // "Rec too small for Key."
extern const char kMsgIxLevels[];     // "ixl=48 reached."
extern const char kMsgNoKey[];        // "KEYPOS and KEYLEN reqd for Keyed access."
extern const char kMsgNoJump[];       // "RECFM=V2/MFV cannot be read by Key or RBA."
extern const char kScanEof[];         // "EOF": keyscan reached the end of the file

// Index node of f->curffc: which 0 gives the root (built on first use), 1 the
// lower child of ixcur, 2 its upper child (built on first use). The result
// becomes ixcur. Null after a reported failure (a child asked for without a
// current node: "Index logic err1.").
IxNode* ixnode(fcb* f, int which);

// Reads the record at the node's position slot (0 low, 1 middle, 2 high) and
// returns a new copy of its key (tag "kk2", keylen bytes and a NUL); the
// slot's position becomes that of the record actually found (the first one
// that starts at or after it). Null after a reported failure. The read is
// internal: it is not counted in reccount.
unsigned char* ixkey(fcb* f, IxNode* node, int slot);

// Reads (internally) from curffc->rba, a record boundary, to the first record
// whose key is not lower than keyarg over keyarglen bytes and returns it in
// the buffer (valid until the next request); kScanEof with reclen 0 at the
// end of the file; null after a reported failure.
unsigned char* keyscan(fcb* f);

// Offset in the unread bytes of a V file (from bufpos) of the next record
// boundary after a jump: -1 none found, -3 none can be proven within the
// buffer. skipped counts the bytes passed over so far; the search may pass
// over more and refill, so that the candidate starts the buffer.
int32_t rdwsync(fcb* f, int32_t skipped);

// The boundary search as the V read uses it when a reposition is pending:
// skips to the boundary and clears the pending bit (1); or answers not
// found, or reports, and gives 0.
int fiovsync(fcb* f);

// Requests 4 and 5 (by key) and 6 (at the byte address curffc->rba), after
// the dispatch of kelfio. The result is that of a READ.
unsigned char* fiokeyread(fcb* f, int code, unsigned char* area, int32_t areaSize);

// Releases the index tree of c (on close).
void ixfree(ffc* c);

}  // namespace rsf
