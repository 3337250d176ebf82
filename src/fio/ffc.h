// The file control record `ffc` (one per file the control statements name,
// and one per selected directory entry) and the I/O control block `fcb`
// through which every `kelfio` request names its file.
//
// This module owns the two records, their bit values and `ffcnew`. Who fills
// what: the file-name resolver creates the `ffc` and sets the names; the file
// definitions set format and options from keywords; program resolution
// completes the defaults and opens the files; the I/O statements issue the
// requests; the summary reads the counters. The requests themselves live in
// `kelfio`.
//
// Both records are plain: every field is public and a new record is all
// zeros (null pointers, 0 numbers) except the descriptor owner, which holds
// no descriptor. They live in tracked storage (tags "ffc", "fcb") and are
// never destroyed before the process ends; text and buffer fields are
// tracked blocks of their own, owned by the record.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/file.h"

namespace rsf {

struct FieldRef;
struct fcb;
struct IxNode;  // index node of keyed access

// --- `kind` ---------------------------------------------------------------
// A type of its own, apart from the statement node kinds; one byte with these
// values, as the file's record shows it.
enum class FileKind : uint8_t {
  None = 0,
  File = 1,
  Dir = 4,  // DIRECTORY, DIR, and DIRDATA (dirflags 0x20)
  Dl1 = 5,
  Adabas = 6,
  Vtoc = 8,
  Indexed = 9,  // INDEXED / ISAM
  Vsam = 10,
};
static_assert(sizeof(FileKind) == 1);

// --- `recfm` --------------------------------------------------------------
constexpr uint8_t kRecfmUnset = 0;
constexpr uint8_t kRecfmF = 1;    // F, FB: records of exactly lrecl bytes
constexpr uint8_t kRecfmV = 2;    // V, VB: 4-byte RDW, optional 4-byte BDW per block
constexpr uint8_t kRecfmU = 3;    // text lines and their line ends
constexpr uint8_t kRecfmV2 = 4;   // 2-byte data-length descriptor, no blocks
constexpr uint8_t kRecfmMfv = 5;  // 128-byte file header, 2-byte headers, padding to 4

// --- `opentype` -----------------------------------------------------------
constexpr uint8_t kOpenCall = 0x02;    // the name is a CALL target, not a file
constexpr uint8_t kOpenInput = 0x04;
constexpr uint8_t kOpenOutput = 0x08;
constexpr uint8_t kOpenUpdate = 0x10;  // UPD sets update, insert and delete
constexpr uint8_t kOpenInsert = 0x20;
constexpr uint8_t kOpenDelete = 0x40;

// --- `status` -------------------------------------------------------------
constexpr uint8_t kStOpen = 0x01;
constexpr uint8_t kStOpenFailed = 0x02;
constexpr uint8_t kStClosed = 0x04;
constexpr uint8_t kStOpened = 0x08;       // opened at least once
constexpr uint8_t kStEofTested = 0x10;    // belongs to the I/O statements
constexpr uint8_t kStEndOfData = 0x20;    // a refill found no more data
constexpr uint8_t kStNotFound = 0x40;     // not found or empty
constexpr uint8_t kStReopen = 0x80;       // reopen pending (name from a field)

// --- `fileopts` -----------------------------------------------------------
// Output: strip trailing fill characters before writing. Input text files:
// the last line was longer than lrecl and was split.
constexpr uint8_t kFoTrunc = 0x01;
constexpr uint8_t kFoLineSplit = 0x01;
constexpr uint8_t kFoReset = 0x02;    // replace an output file (else append)
constexpr uint8_t kFoDefer = 0x04;
constexpr uint8_t kFoDsnName = 0x08;  // the name comes from dsn / dsnfield

// --- `accessopts` ---------------------------------------------------------
constexpr uint8_t kAoFailNoClose = 0x01;
constexpr uint8_t kAoWto = 0x02;
constexpr uint8_t kAoNotBlocked = 0x08;  // shown as unblocked V in the summary
constexpr uint8_t kAoFill = 0x10;        // pad short records in the caller's area
constexpr uint8_t kAoRba = 0x20;
constexpr uint8_t kAoRec = 0x40;
constexpr uint8_t kAoKey = 0x80;

// --- `keyflags` -----------------------------------------------------------
constexpr uint8_t kKfReposition = 0x01;  // a reposition is pending
constexpr uint8_t kKfKeylen = 0x02;      // KEYLEN given
constexpr uint8_t kKfKeypos = 0x04;      // KEYPOS given
constexpr uint8_t kKfNoRecord = 0x08;    // the last read answered not found: no record to rewrite

// --- `rdwopts` ------------------------------------------------------------
constexpr uint8_t kRoPrimary = 0x01;    // the primary input
constexpr uint8_t kRoRdwKept = 0x02;    // records keep their descriptor word
constexpr uint8_t kRoNoRdw = 0x04;      // descriptor word stripped
constexpr uint8_t kRoTruncated = 0x40;  // a record was cut on output since last looked
constexpr uint8_t kRoCat = 0x80;        // continues the file before it (CAT)

// --- `recflags` -----------------------------------------------------------
constexpr uint8_t kRfTab = 0x01;  // the current record holds a TAB character

// --- `dirflags` -----------------------------------------------------------
constexpr uint8_t kDfScan02 = 0x02;  // DIRDATA: the entry's data is finished
constexpr uint8_t kDfScan04 = 0x04;  // the record just read is a directory entry's DIR record
constexpr uint8_t kDfEndOfDirectory = 0x08;  // FLAG EOD: no more entries are read
constexpr uint8_t kDfScan10 = 0x10;  // DIRDATA: reading an entry's data
constexpr uint8_t kDfDirData = 0x20;
constexpr uint8_t kDfEntry = 0x40;   // this ffc belongs to a directory entry
constexpr uint8_t kDfScan80 = 0x80;

// --- `keepopen` -----------------------------------------------------------
constexpr uint8_t kKoStart = 0x80;     // START-positioned keyed read
constexpr uint8_t kKoKeepOpen = 0x40;  // stays open at end of file

// --- `direction` ----------------------------------------------------------
constexpr uint8_t kDirBwd = 0x04;
constexpr uint8_t kDirFwd = 0x08;

// --- `streamflags` --------------------------------------------------------
constexpr uint8_t kSfCard = 0x01;      // in-stream data (CARD)
constexpr uint8_t kSfStream = 0x02;    // buffered stream (standard streams)
constexpr uint8_t kSfText = 0x08;      // read as text lines, one line per refill
constexpr uint8_t kSfInternal = 0x10;  // internal read: no TAB check
constexpr uint8_t kSfBdw = 0x40;
constexpr uint8_t kSfNoBdw = 0x80;

// --- `tapeflags` (recorded, not acted on) ----------------------------------
constexpr uint8_t kTfNoLabel = 0x01;
constexpr uint8_t kTfNoRewind = 0x04;
constexpr uint8_t kTfUnload = 0x08;
constexpr uint8_t kTfLtm = 0x10;

constexpr uint8_t kErrcodeWriteFailed = 16;  // the summary's "=ERROR*CODE*"

// Sizes of the fixed name fields, terminator included.
constexpr int kDdnameSize = 9;  // 8 characters, blank-padded, + NUL
constexpr int kNameSize = 9;    // 8 characters + NUL
constexpr int kExtSize = 9;     // up to 8 (file types reach 8) + NUL
constexpr int kDsnSize = 256;   // the dsn text block
constexpr int kStampSize = 20;  // "YYYY/MM/DD HH:MM:SS" + NUL

// File control record. Fields keep the order of the record's definition.
// Lengths and offsets are in bytes.
struct ffc {
  ffc* next = nullptr;      // neighbours in the owning fcb's list
  ffc* prev = nullptr;
  fcb* dirfcb = nullptr;    // directory file: the fcb of its scan, made on first read
  ffc* parent = nullptr;    // file of a directory entry: the directory's ffc
  char* fnx = nullptr;      // directory entry: the entry's full name (tag "fnx")
  char* dsn = nullptr;      // full name text, 256 bytes (tag "dsn"); when present the name used
  FieldRef* dsnfield = nullptr;  // field that yields the file name at run time
  char* pth = nullptr;      // path prefix ending in a backslash, or empty (tag "pth")
  char ddname[kDdnameSize] = {};  // base name blank-padded to 8: the name statements address
  char name[kNameSize] = {};      // base name
  char ext[kExtSize] = {};        // extension
  // Operating-system descriptor number as the record shows it: 0 before the
  // first open, -2 after close. The descriptor itself is owned by `fh`.
  int32_t handle = 0;
  FileKind kind = FileKind::None;
  const char* msg = nullptr;    // last message kelfio reported for this file (static text)

  // --- format group: recfm .. keyarglen (passed to directory entries) -----
  uint8_t recfm = 0;      // kRecfm*
  uint8_t opentype = 0;   // kOpen* bits
  int32_t dwlen = 0;      // descriptor-word length: 4 for V, 2 for V2 and MFV
  // Line-end length: input without EOL gets 2 (built-in CR/LF scan, eol
  // null); output without EOL gets the text CR LF; 0 means EOL=NO.
  int32_t eollen = 0;
  char* eol = nullptr;    // line-end text (tag "eol"); null: built-in CR/LF scan
  int32_t tabs = 0;       // TAB stop interval for input; -1 TABS=OFF
  uint8_t fill = 0;       // fill character (blank in a new record)
  int32_t lrecl = 0;      // record length (maximum for V formats, descriptor included)
  int32_t blksize = 0;    // buffer and block size
  unsigned char* buf = nullptr;  // the buffer (tag "buf"): blksize bytes + guard text
  int32_t dirdepth = 0;   // directory file: subdirectory depth limit
  int32_t dirsort = 0;    // directory file: sort type, 0 unsorted
  int32_t keypos = 0;     // key offset in the record, from 0
  int32_t keylen = 0;
  const unsigned char* keyarg = nullptr;  // key of the current keyed request
  int32_t keyarglen = 0;
  // --- end of the first part of the format group --------------------------

  // After a read: address of the record's first byte (descriptor included);
  // after a write: the address just behind the record; target of request 6.
  int64_t rba = 0;
  int32_t ixcount = 0;        // index nodes built
  IxNode* ixroot = nullptr;   // root index node
  IxNode* ixcur = nullptr;    // current index node
  int32_t bufpos = 0;   // reading: offset of the next unread byte; writing: bytes held
  int32_t bufrem = 0;   // reading: unread bytes after bufpos
  int32_t reccount = 0; // records read or written (the summary's FSIZE)
  int64_t filepos = 0;  // file offset just behind the data taken into / written from buf
  unsigned char sizebe[8] = {};  // input file size, 8-byte big-endian
  int64_t filesize = 0; // size of an input file at open; of a directory entry, its size
  int32_t curlrecl = 0; // record length for EOL=NO input, set by READ before each read
  int32_t reclen = 0;   // length of the current record: as read, or to be written
  int32_t maxrec = 0;   // longest record met (written records count their descriptor)
  int32_t delimlen = 0; // line-end bytes consumed behind the current text record
  int32_t bdwlen = 0;   // length stated by the current BDW; 0 when no block is open
  int32_t blkused = 0;  // bytes of the current block consumed so far
  int32_t maxblk = 0;   // longest block met
  // MFV file header record, 128 bytes (read: tag "mfhdr"; written: tag
  // "ffc->mfhdr").
  unsigned char* mfhdr = nullptr;
  // Buffered stream of a standard-stream or in-stream file. Kept apart from
  // mfhdr so that a stream may also carry an MFV header.
  std::FILE* stream = nullptr;
  char stamp[kStampSize] = {};  // directory entry: "%04d/%02d/%02d %02d:%02d:%02d" of last write
  uint32_t attrs = 0;           // directory entry: attribute bits
  int32_t trunccount = 0;       // records truncated on output
  uint8_t status = 0;           // kSt* bits

  uint8_t fileopts = 0;         // kFo* bits
  // --- second part of the format group: accessopts .. rdwopts -------------
  uint8_t accessopts = 0;       // kAo* bits
  uint8_t keyflags = 0;         // kKf* bits
  uint8_t rdwopts = 0;          // kRo* bits
  // --- end of the format group ---------------------------------------------
  uint8_t recflags = 0;         // kRf* bits
  uint8_t dirflags = 0;         // kDf* bits
  uint8_t keepopen = 0;         // kKo* bits
  uint8_t direction = 0;        // kDir* bits
  uint8_t streamflags = 0;      // kSf* bits
  uint32_t diropts = 0;         // directory attribute selection (DIR default 0x01210000)
  uint8_t tapeflags = 0;        // kTf* bits
  uint8_t errcode = 0;          // 16 after a failed write

  // The open descriptor; `handle` mirrors its number while the file is open.
  FileHandle fh;
  // Bytes allocated for `buf` (blksize + 16, at least 256); a reopen keeps the
  // buffer only when it is large enough and its guard text is intact.
  int32_t bufsize = 0;
  // Where the current record lies in the file and how many bytes it takes
  // there (descriptor word included when the record keeps it; line end and
  // padding excluded). UPDATE rewrites at most these bytes at this address,
  // whatever TAB expansion or a later length change did to `reclen`.
  int64_t recaddr = 0;
  int32_t recsize = 0;
};

// I/O control block: one for the run (the statements' files), one more per
// directory file for its scan.
struct fcb {
  uint32_t scanflags = 0;     // 1 scan ended; 2 the sorted entry list is being returned
  void* dir = nullptr;        // open directory stream
  void* dirent = nullptr;     // current directory entry
  int32_t count = 0;          // entries selected
  const char* msg = nullptr;  // message of the last failed request; cleared by each request
  ffc* ffclist = nullptr;     // first ffc of the list
  ffc* curffc = nullptr;      // the ffc a request is for; the caller sets it
  void* pathlist = nullptr;   // directories to scan
  void* curpath = nullptr;
  void* vollist = nullptr;    // drive and volume records
  void* curvol = nullptr;
  int32_t maxdepth = 0;       // subdirectory depth limit
  int32_t sorttype = 0;       // 0 unsorted
  char* pattern = nullptr;    // the file pattern
  char* fnx = nullptr;        // name part of the pattern (tag "fnx")
  uint32_t selattrs = 0;      // attribute selection
};

// Makes a new fcb (tag "fcb"), all fields zero.
fcb* fcbnew();

// Makes a new ffc (tag "ffc") and inserts it behind f's curffc, or starts the
// list when there is none. A curffc whose `name` is empty is cleared (its
// `fnx` released) and reused in place instead. The new record has `ddname`
// of 8 blanks, `fill` blank, `fileopts` TRUNC and RESET, `kind` 1, and
// becomes f's curffc.
ffc* ffcnew(fcb* f);

}  // namespace rsf
