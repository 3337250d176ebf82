#include "fio/kelfio.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/logicerr.h"
#include "core/progress.h"
#include "core/storage.h"
#include "fio/dirsvc.h"
#include "fio/keyed.h"
#include "fio/recfmt.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace rsf {

const char kMsgOpenOk[] = "Open OK";
const char kMsgNoFile[] = "NoFile.";
const char kMsgFuncBad[] = "I/O func bad.";
const char kMsg2ndOpen[] = "2nd OPEN ignored.";
const char kMsgLreclReqd[] = "LRECL (max) reqd for RECFM=V Keyed access.";
const char kMsgBufsize[] = "Bufsize < LRECL+delims.";
const char kMsgBadOpenType[] = "Bad OPEN type.";
const char kMsgOpenFailed[] = "OPEN failed.";
const char kMsgWriteFinal[] = "Write final buf failed.";
const char kMsgReposition[] = "Reposition error.";
const char kMsgUnknown[] = "Unknown error.";
const char kMsgNotFound[] = "Key/Rec not found.";
const char kMsgNotServed[] = "Keyed/dir access not supported.";
const char kMsgReadFailed[] = "Read failed.";
const char kMsgEolNoLrecl[] = "Inval curr LRECL for EOL=NO input.";
const char kMsgDescShort[] = "RECFM=V/V2/MFV desc word too short (at EOF).";
const char kMsgCantVerify[] = "Cannot verify RDW. Add 4 to bufsize and rerun.";
const char kMsgNoValidRdw[] = "Cannot find a valid RDW. Check LRECL and BLKSIZE large enough.";
const char kMsgBadRdw[] = "RECFM=V invalid BDW/RDW (Blk/Rec Desc Word).";
const char kMsgRdwBig[] = "RECFM=V/V2/MFV len in RDW > bufsize.";
const char kMsgInsuff[] = "RECFM=V/V2/MFV insuff data for RDW on final rec.";
const char kMsgMfvHdr[] = "RECFM=MFV Header Rec missing.";
const char kMsgBdwExceed[] = "RECFM=V data exceeds BDW value.";
const char kMsgTabExp[] = "TAB char expansion exceeds work area.";
const char kMsgWriteFailed[] = "Write failed.";
const char kMsgDupMfv[] = "Dup MFV Hdr.";
const char kMsgUpdateFailed[] = "UPDATE failed.";
const char kMsgDescTooLong[] = "Rec len too long for desc word.";
const char kBufGuard[] = "<<<FFREC buf>>>";
static_assert(sizeof(kBufGuard) == kBufGuardLen + 1);

namespace {

// OPEN hands out its result texts as the record pointer every request
// returns; callers only read them.
unsigned char* resultText(const char* text) {
  return reinterpret_cast<unsigned char*>(const_cast<char*>(text));
}

// Default block size of a file that gives neither length.
constexpr int32_t kDefaultBlock = 2048;
// Largest block a buffer is made for: the buffer adds 16 bytes and its size
// must stay a positive 32-bit length.
constexpr int32_t kMaxBlock = 0x7FFF0000;

bool isStream(const ffc* c) { return (c->streamflags & (kSfStream | kSfCard)) != 0 && c->stream != nullptr; }

// Copies the text of s up to its NUL or n bytes into out at *pos; false when
// it does not fit.
bool append(char* out, size_t size, size_t* pos, const char* s, size_t n) {
  if (s == nullptr) return true;
  size_t len = strnlen(s, n);
  if (*pos + len >= size) return false;
  std::memcpy(out + *pos, s, len);
  *pos += len;
  out[*pos] = '\0';
  return true;
}

// The file's name as the control language spells it (for opening). False
// when the name does not fit.
bool openName(const ffc* c, char* out, size_t size) {
  size_t pos = 0;
  out[0] = '\0';
  bool ok;
  if (c->fileopts & kFoDsnName) {
    ok = append(out, size, &pos, c->dsn, kDsnSize);
  } else if (c->dirflags & kDfEntry) {
    ok = append(out, size, &pos, c->pth, size) && append(out, size, &pos, c->fnx, size);
  } else {
    // A name without extension is opened without the joining dot: this file
    // system, unlike the one the format came from, does not drop it.
    ok = append(out, size, &pos, c->pth, size) && append(out, size, &pos, c->name, kNameSize);
    if (ok && c->ext[0] != '\0') ok = append(out, size, &pos, ".", 1) && append(out, size, &pos, c->ext, kExtSize);
  }
  while (pos > 1 && out[pos - 1] == ' ') out[--pos] = '\0';
  return ok;
}

// The name the report line shows: the dsn text without trailing blanks, else
// path, name and ".ext" when there is an extension.
void reportName(const ffc* c, char* out, size_t size) {
  size_t pos = 0;
  out[0] = '\0';
  if (c->dsn != nullptr && c->dsn[0] != '\0') {
    append(out, size, &pos, c->dsn, kDsnSize);
    while (pos > 0 && out[pos - 1] == ' ') out[--pos] = '\0';
    return;
  }
  append(out, size, &pos, c->pth, size);
  append(out, size, &pos, c->name, kNameSize);
  if (c->ext[0] != '\0') {
    append(out, size, &pos, ".", 1);
    append(out, size, &pos, c->ext, kExtSize);
  }
}

unsigned char* fail(fcb* f, const char* msg) {
  fioreport(f, msg);
  return nullptr;
}

void storeSizeBE(ffc* c, int64_t size) {
  uint64_t u = uint64_t(size);
  for (int i = 7; i >= 0; --i) {
    c->sizebe[i] = static_cast<unsigned char>(u & 0xFF);
    u >>= 8;
  }
}

unsigned char* fioclose(fcb* f);

unsigned char* openFileReq(fcb* f) {
  ffc* c = f->curffc;
  if (c->status & kStOpen) {
    if (!(c->fileopts & kFoDefer) && !(c->status & kStNotFound)) return fail(f, kMsg2ndOpen);
    // Reopening: what an output file still holds is written out first.
    fioclose(f);
    if (f->msg != nullptr) return nullptr;
  }
  c->status &= (kStClosed | kStOpened | kStEofTested);

  // A record made without the resolution defaults still opens sensibly:
  // lines when no length is known, fixed records when one is.
  if (c->recfm == kRecfmUnset) c->recfm = c->lrecl > 0 ? kRecfmF : kRecfmU;
  if (c->recfm == kRecfmV && c->dwlen == 0) c->dwlen = 4;
  if ((c->recfm == kRecfmV2 || c->recfm == kRecfmMfv) && c->dwlen == 0) c->dwlen = 2;

  int32_t allowance = 0;
  if (c->recfm == kRecfmU) allowance = c->eollen;
  else if (c->recfm == kRecfmV && !(c->streamflags & kSfNoBdw)) allowance = 4;

  if (c->lrecl == 0) {
    if (c->recfm == kRecfmV && (c->accessopts & (kAoKey | kAoRba))) return fail(f, kMsgLreclReqd);
    c->lrecl = (c->blksize != 0 ? c->blksize : kDefaultBlock) - allowance;
  }
  if (c->blksize == 0) {
    c->blksize = c->lrecl + allowance;
    if (c->recfm == kRecfmF && c->blksize < kDefaultBlock) c->blksize = kDefaultBlock;
  }
  if (c->lrecl < 1 || allowance < 0 || int64_t(c->blksize) < int64_t(c->lrecl) + allowance ||
      c->blksize > kMaxBlock) {
    return fail(f, kMsgBufsize);
  }

  int32_t need = c->blksize + 16;
  if (need < 256) need = 256;
  bool keep = c->buf != nullptr && c->bufsize >= need &&
              std::memcmp(c->buf + c->blksize, kBufGuard, kBufGuardLen + 1) == 0;
  if (!keep) {
    // A buffer shared with a directory is the directory's to release.
    if (c->buf != nullptr && !(c->dirflags & kDfEntry)) kelgfree(c->buf, "ffbf");
    // Zero-filled: a read failure prints this block, and before the first
    // read it must show no bytes left in the storage by earlier owners.
    c->buf = static_cast<unsigned char*>(kelgcore(need, 0, "buf"));
    c->bufsize = need;
    std::memcpy(c->buf + c->blksize, kBufGuard, kBufGuardLen + 1);
  }
  c->bufpos = 0;
  c->bufrem = 0;
  c->reccount = 0;
  c->filepos = 0;
  c->bdwlen = 0;
  c->blkused = 0;
  c->recaddr = 0;
  c->recsize = 0;
  // An input file's header is read again from the file; a replaced output
  // file gets a new one. Appending keeps it: the file already has it.
  if ((c->opentype & kOpenInput) || (c->fileopts & kFoReset)) {
    if (c->mfhdr != nullptr) kelgfree(c->mfhdr, "mfhdr");
  }

  if (!(c->streamflags & (kSfStream | kSfCard)) && c->kind != FileKind::Dir) {
    char name[1024];
    char native[4096];
    bool named = openName(c, name, sizeof name) && name[0] != '\0' &&
                 nativePath(name, native, sizeof native) >= 0;
    OpenMode mode;
    if (c->opentype & kOpenUpdate) {
      mode = OpenMode::ReadWrite;
    } else if (c->opentype & kOpenInput) {
      mode = OpenMode::Read;
    } else if (c->opentype & kOpenOutput) {
      mode = (c->fileopts & kFoReset) ? OpenMode::WriteReplace : OpenMode::WriteAppend;
    } else {
      return fail(f, kMsgBadOpenType);
    }
    FileHandle h;
    if (named) h = openFile(native, mode);
    if (!h.valid()) {
      c->fh.reset();
      if ((c->opentype & kOpenOutput) && !(c->opentype & (kOpenInput | kOpenUpdate))) {
        c->status |= kStOpenFailed;
        return fail(f, kMsgOpenFailed);
      }
      // A missing input is not an error: reads see end of file at once.
      c->status |= kStEndOfData | kStNotFound | kStOpen | kStOpened;
      return resultText(kMsgNoFile);
    }
    c->fh = std::move(h);
    c->handle = c->fh.get();
    // A file only read or only written is gathered into large transfers;
    // one updated in place is served block by block.
    // A file read by key or address jumps about: a read-ahead would be
    // thrown away at every jump.
    const bool jumps = (c->accessopts & (kAoKey | kAoRba | kAoRec)) != 0;
    if (mode != OpenMode::ReadWrite && !jumps) c->fh.gather(mode != OpenMode::Read);
    if ((c->opentype & (kOpenInput | kOpenUpdate)) && !(c->dirflags & kDfEntry)) {
      int64_t size = fileSize(c->handle);
      if (size < 0) size = 0;
      c->filesize = size;
      storeSizeBE(c, size);
      // Only a file whose size is its length is empty by its size; a pipe,
      // FIFO or device is empty when its first read finds the end.
      if (size == 0 && fileHasSize(c->handle)) c->status |= kStNotFound;
    }
  } else if (c->stream == nullptr && (c->streamflags & (kSfStream | kSfCard))) {
    // A stream file whose stream was never set behaves as a missing file.
    if (c->opentype & kOpenOutput) {
      c->status |= kStOpenFailed;
      return fail(f, kMsgOpenFailed);
    }
    c->status |= kStEndOfData | kStNotFound | kStOpen | kStOpened;
    return resultText(kMsgNoFile);
  }
  c->status |= kStOpen | kStOpened;
  return resultText(kMsgOpenOk);
}

// Closes c: the final flush for output, the descriptor, the buffer. Used by
// CLOSE, by a reopen and by the refill at the end of the data.
unsigned char* fioclose(fcb* f) {
  ffc* c = f->curffc;
  if (!(c->status & kStOpen)) return nullptr;
  if (!(c->fh.valid() || isStream(c))) return nullptr;
  if ((c->opentype & kOpenOutput) && c->bufpos > 0 && c->buf != nullptr &&
      c->errcode != kErrcodeWriteFailed) {
    if (fioflush(c) == 0) return fail(f, kMsgWriteFinal);
  }
  if ((c->opentype & kOpenOutput) && c->fh.valid() && !c->fh.flush()) {
    c->errcode = kErrcodeWriteFailed;
    return fail(f, kMsgWriteFinal);
  }
  if (!isStream(c)) {
    c->fh.reset();
    c->handle = -2;
  }
  c->status = uint8_t((c->status & ~kStOpen) | kStClosed);
  // A reopened file may differ (its name may come from a field): its index
  // is read afresh.
  ixfree(c);
  if (!(c->dirflags & kDfEntry)) {
    kelgfree(c->buf, "ffbf");
    c->bufsize = 0;
  }
  return nullptr;
}

}  // namespace

unsigned char* kelfio(fcb* f, int code, unsigned char* area, int32_t areaSize) {
  if (f == nullptr || f->curffc == nullptr) logicerr(4101);  // the caller names the file
  f->msg = nullptr;
  ffc* c = f->curffc;
  // Code 7 has no request behind it either.
  if (code < kFioOpen || code > kFioWrite || code == 7 || code == 8) return fail(f, kMsgFuncBad);
  if (code == kFioOpen) return openFileReq(f);
  if (code == kFioClose) return fioclose(f);

  if (!(c->status & kStOpen)) {
    if (openFileReq(f) == nullptr) return nullptr;
  }
  if (c->kind == FileKind::Dir) {
    // A directory yields its listing (and a DIRDATA file its entries' data);
    // it has no records to address, rewrite or append.
    if (code == kFioRead) return dirfileread(f, area, areaSize);
    return fail(f, kMsgNotServed);
  }
  if (c->buf == nullptr) {
    // Open without a buffer: the dummy file. Reads end at once, writes go
    // nowhere.
    if (code == kFioWrite || code == kFioUpdate) {
      if (code == kFioWrite) c->reccount++;
      return area;
    }
    return nullptr;
  }
  // After a keyed or addressed read that found nothing the file stands
  // where the search left it, and no record was read there: an UPDATE then
  // rewrites nothing, as one of a record of length 0.
  if (code == kFioUpdate && (c->keyflags & kKfNoRecord)) return area;
  if (code <= kFioReadRba) c->keyflags &= uint8_t(~kKfNoRecord);
  switch (code) {
    case kFioRead:
      return fioread(f, area, areaSize);
    case kFioReadKey:
    case kFioReadKge:
    case kFioReadRba:
      return fiokeyread(f, code, area, areaSize);
    case kFioUpdate:
      return fioupdate(f, area);
    case kFioWrite:
      return fiowrite(f, area);
    default:
      break;
  }
  logicerr(4102);  // every code 1-10 but 7 and 8 is dispatched above
}

unsigned char* fiorefill(fcb* f) {
  ffc* c = f->curffc;
  if (c->bufrem > 0 && c->bufpos > 0) std::memmove(c->buf, c->buf + c->bufpos, size_t(c->bufrem));
  c->bufpos = 0;
  int32_t room = c->blksize - c->bufrem;
  // A full buffer has no room to read into: that says nothing about the
  // file, whose end is only seen by a read that finds no bytes. The reader
  // decides from the bytes it has (a line longer than the buffer is cut).
  if (room <= 0) return c->buf;
  int64_t got = 0;
  bool text = (c->streamflags & kSfText) != 0;
  unsigned char* dst = c->buf + c->bufrem;
  if (isStream(c)) {
    if (text) {
      got = int64_t(streamReadLine(c->stream, dst, size_t(room)));
      // In-stream card data ends at a line "/*" alone or followed by a blank.
      if ((c->streamflags & kSfCard) && c->name[0] == 'C' && got >= 2 && dst[0] == '/' &&
          dst[1] == '*' && (got == 2 || dst[2] == '\n' || dst[2] == '\r' || dst[2] == ' ')) {
        got = 0;
      }
    } else {
      got = int64_t(streamRead(c->stream, dst, size_t(room)));
    }
  } else if (c->fh.valid()) {
    got = c->fh.read(dst, size_t(room));
    if (got < 0) {
      fioreport(f, kMsgReadFailed);
      return nullptr;
    }
  }
  if (got > 0) {
    c->filepos += got;
    c->bufrem += int32_t(got);
  } else {
    c->status |= kStEndOfData;
    if (c->filepos == 0 && c->fh.valid() && (c->opentype & (kOpenInput | kOpenUpdate)) &&
        !(c->dirflags & kDfEntry) && !fileHasSize(c->handle)) {
      c->status |= kStNotFound;  // a pipe or device that held nothing
    }
  }
  if (!text && c->bufrem < c->blksize) std::memset(c->buf + c->bufrem, 0, size_t(c->blksize - c->bufrem));
  if (c->bufrem > 1) return c->buf;
  if (c->bufrem == 1) {
    // A lone 0x1A is the text end-of-file mark, not data; in a file of fixed
    // records the byte is a short last record and is kept.
    if (c->buf[0] != 0x1A || c->recfm == kRecfmF) return c->buf;
    c->bufrem = 0;
  }
  if (!(c->keepopen & kKoKeepOpen)) fioclose(f);
  c->rba = c->filepos;
  return nullptr;
}

int fioflush(ffc* c) {
  int32_t n = c->bufpos;
  bool ok;
  if (n <= 0) {
    ok = true;
  } else if (isStream(c)) {
    progressClear();
    ok = streamWrite(c->stream, c->buf, size_t(n));
  } else {
    ok = c->fh.valid() && c->fh.write(c->buf, size_t(n)) == n;
  }
  c->bufpos = 0;
  if (!ok) {
    c->errcode = kErrcodeWriteFailed;
    return 0;
  }
  c->filepos += n;
  return 1;
}

int fioreposition(fcb* f, int mode) {
  ffc* c = f->curffc;
  if (mode == 1 && c->bufpos + c->bufrem > 0) {
    int64_t start = c->filepos - (c->bufpos + c->bufrem);
    if (c->rba >= start && c->rba < c->filepos) {
      c->bufpos = int32_t(c->rba - start);
      c->bufrem = int32_t(c->filepos - c->rba);
      return 1;
    }
  }
  if (!c->fh.valid() || c->fh.seek(c->rba) != c->rba) {
    c->msg = kMsgReposition;
    return 0;
  }
  c->filepos = c->rba;
  if (mode == 1) {
    c->bufpos = 0;
    c->bufrem = 0;
    c->bdwlen = 0;
    c->status &= uint8_t(~kStEndOfData);
    fiorefill(f);
  }
  return 1;
}


void fioreport(fcb* f, const char* msg) {
  ffc* c = f->curffc;
  if (msg == nullptr) msg = f->msg;
  if (msg == nullptr && c != nullptr) msg = c->msg;
  if (msg == nullptr) msg = kMsgUnknown;
  f->msg = msg;
  if (c != nullptr) c->msg = msg;
  if (msg[0] == 'K') return;
  char name[1200];
  name[0] = '\0';
  if (c != nullptr) reportName(c, name, sizeof name);
  const char* dir = (c != nullptr && (c->opentype & kOpenOutput)) ? "(Outpt)" : "(Input)";
  char line[1400];
  int n = std::snprintf(line, sizeof line, "kelfio: %s  %s F=\"%s\"\n", msg, dir, name);
  if (n < 0) return;
  if (size_t(n) >= sizeof line) n = int(sizeof line) - 1;
  progressClear();
  streamWrite(stdout, line, size_t(n));
}

void fionotfound(fcb* f) {
  ffc* c = f->curffc;
  c->status &= uint8_t(~kStEndOfData);
  c->keyflags = uint8_t((c->keyflags & ~kKfReposition) | kKfNoRecord);
  fioreport(f, kMsgNotFound);
}

int fiokeycmp(const ffc*, const unsigned char* a, const unsigned char* b, int32_t length) {
  if (length <= 0) return 0;
  return std::memcmp(a, b, size_t(length));
}

}  // namespace rsf
