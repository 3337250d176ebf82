#include "engine/ioexec.h"

#include <cstring>

#include "compiler/filename.h"
#include "compiler/options.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/keyread.h"
#include "engine/lendisp.h"
#include "fio/dirsvc.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"

namespace rsf {

IoState io;

namespace {
void resetIo() {
  if (io.xdsn != nullptr) kelgfree(io.xdsn, "xdsn");
  if (io.rbaArea != nullptr) kelgfree(io.rbaArea, "rba");
  io = IoState{};
}
const bool ioReset = registerReset(Layer::Engine, resetIo);
}  // namespace

namespace {

constexpr char kNotFoundText[] = "--- KEY/REC NOT FOUND ---";
constexpr int32_t kNotFoundLen = 25;
static_assert(sizeof kNotFoundText == kNotFoundLen + 1);

// The record a keyed read that found nothing hands on when it has no
// target area: a copy, since statements may change the record in place.
unsigned char notFoundRecord[kNotFoundLen];

bool isLiteral(const FieldRef* r) { return r->posKind == kPosAbsolute; }

bool intoAtStart(const FieldRef* r) {
  return r == nullptr || (r->posKind == kPosConst && r->posValue == 0);
}

ExecResult readRecord(StatementNode* s, ffc* f, fcb* run) {
  f->curlrecl = recordLength();
  lst.shownFile = f;
  const int32_t workLen = rsGetNative(kRsWorkLen);
  unsigned char* area = nullptr;
  int32_t areaSize = 0;
  if (workLen != 0) {
    // The INTO field is a place in the work area, whatever the last record
    // was: a record too long for the work area stays in the file's buffer,
    // and the next read must not be asked to land there.
    if (runNative.workArea != nullptr) setRecordArea(runNative.workArea, workLen);
    if (s->op4 == nullptr || lendisp(s->op4) == nullptr) return ioFail(542);
    area = resolved.address;
    areaSize = resolved.length;
  }
  int code = kFioRead;
  if (keyedRead(s)) {
    code = keyedRequest(s, f);
    if (code == 0) return ExecResult::Failed;  // the error is noted
  }

  unsigned char* rec = kelfio(run, code, area, areaSize);
  if (rec == nullptr && run->msg == nullptr) {
    setRecordLength(0);
    if ((f->status & kStNotFound) != 0) {
      ++s->failCount;
      rcraise(8);
    }
    return ExecResult::EndOfFile;
  }
  if (rec == nullptr) {
    if (run->msg[0] != 'K') return ioFail(537);
    if ((s->flags & kNfStartPos) != 0) return ioFail(544);
    bool counted = false;
    if (unsigned char rc = optRcKeyNotFound(); rc != 0) {
      rcraise(rc);
      ++s->failCount;
      counted = true;
    }
    // A master file that is missing (or empty) fails the READ as a
    // sequential read of it would.
    if ((f->status & kStNotFound) != 0) {
      if (!counted) ++s->failCount;
      rcraise(8);
    }
    f->reclen = kNotFoundLen;
    if (area != nullptr && areaSize >= kNotFoundLen) {
      std::memcpy(area, kNotFoundText, kNotFoundLen);
      rec = area;
    } else {
      std::memcpy(notFoundRecord, kNotFoundText, kNotFoundLen);
      rec = notFoundRecord;
    }
  }

  setRecordLength(f->reclen);
  const bool inWorkArea = area != nullptr && rec == area;
  if (area != nullptr && !inWorkArea && !intoAtStart(s->op4)) return ioFail(546);

  // A record in the work area may be followed by the rest of the work area;
  // one elsewhere is only as long as itself.
  int32_t size = f->reclen;
  if (inWorkArea && workLen > size) size = workLen;
  // A DIRDATA file shows the entry whose data it is reading.
  if (f->kind == FileKind::Dir && (f->dirflags & kDfDirData) != 0) {
    if (ffc* e = direntry(f); e != nullptr) lst.shownFile = e;
  }
  if ((f->rdwopts & kRoPrimary) != 0 && lst.shownFile != nullptr)
    rsSetBE(kRsUxincnt, lst.shownFile->reccount);
  if (inWorkArea && runNative.workArea != nullptr)
    setRecordArea(runNative.workArea, size);
  else
    setRecordArea(rec, size);
  return ExecResult::Done;
}

ExecResult writeRecord(StatementNode* s, ffc* f, fcb* run) {
  FieldRef* from = s->op4;
  if (from == nullptr) logicerr(26004);
  if (resolveOrFail(from) == 0) return ExecResult::Done;
  unsigned char* addr = resolved.address;
  int32_t len = resolved.length;
  const int32_t pos = resolved.position;
  // WRITE puts a new descriptor word in front of the data; UPDATE rewrites
  // the record as it was read, a kept descriptor word included.
  if (s->opcode == kOpWrite && descriptorSkip != 0 && !isLiteral(from)) {
    int32_t skip = descriptorSkip < len ? descriptorSkip : len;
    addr += skip;
    len -= skip;
  }
  int code;
  if (s->opcode == kOpWrite) {
    f->reclen = len;
    const int32_t workLen = rsGetNative(kRsWorkLen);
    if (f->recfm == kRecfmF && len < f->lrecl && !isLiteral(from) &&
        (from->posFlags & kFrAbsolute) == 0 && workLen != 0) {
      // The rest of the work area from the field on, never past the area.
      int32_t limit = workLen < recordAreaSize() ? workLen : recordAreaSize();
      int32_t rest = limit - pos + 1;
      if (rest > len) f->reclen = rest;
    }
    code = kFioWrite;
  } else {
    // A directory can only be updated on an entry's data record, and the
    // record goes back into that entry's file.
    if (f->kind == FileKind::Dir) {
      if ((f->dirflags & kDfDirData) == 0 || (f->dirflags & kDfScan04) != 0 || direntry(f) == nullptr)
        return ioFail(565);
      int32_t n = len < f->reclen ? len : f->reclen;
      if (dirupdate(run, f, addr, n) == nullptr) return ioFail(538);
      return ExecResult::Done;
    }
    code = kFioUpdate;
  }
  // The rewrite takes the record's length, but never more bytes than the
  // FROM field holds: a shorter field rewrites only the record's first bytes.
  const int32_t whole = f->reclen;
  if (code == kFioUpdate && len < whole) f->reclen = len;
  unsigned char* done = kelfio(run, code, addr, f->reclen);
  if (code == kFioUpdate) f->reclen = whole;
  if (done == nullptr) return ioFail(538);
  if ((f->rdwopts & kRoTruncated) != 0) {
    rcraise(5);
    f->rdwopts &= uint8_t(~kRoTruncated);
  }
  return ExecResult::Done;
}

ExecResult openOrClose(StatementNode* s, ffc* f, fcb* run) {
  // Closing reports through the fcb only: a last block that could not be
  // written ends the run like any failed write.
  kelfio(run, kFioClose, nullptr, 0);
  if (run->msg != nullptr) return ioFail(538);
  f->fileopts |= kFoDefer;
  if (s->opcode == kOpClose) {
    f->status |= kStReopen;
    if (runNative.workArea == nullptr) {
      unsigned char* line = cmw + kLineBuf;
      std::memset(line, f->fill, kLineBufLen);
      setRecordArea(line, kLineBufLen);
      setRecordLength(80);
    }
    return ExecResult::Done;
  }
  if (kelfio(run, kFioOpen, nullptr, 0) == nullptr) return ioFail(538);
  return ExecResult::Done;
}

ExecResult execute(StatementNode* s, ffc* f, fcb* run);

}  // namespace

ExecResult ioFail(int n) {
  errnote(n);
  return ExecResult::Failed;
}

ExecResult ioExecute() {
  StatementNode* s = program.current;
  if (s == nullptr || s->file == nullptr) logicerr(26003);
  ffc* f = static_cast<ffc*>(s->file);
  fcb* run = runNative.runFcb;
  if (run == nullptr) logicerr(26003);
  // While the statement runs its file is the current one, so that a failure
  // ending the run names it. A WRITE, UPDATE, OPEN or CLOSE that succeeds
  // hands the place back to the input file, whose count the listing shows.
  ffc* input = io.currentInput;
  io.currentInput = f;
  run->curffc = f;
  ExecResult r = execute(s, f, run);
  if (r == ExecResult::Done && s->opcode != kOpRead) io.currentInput = input;
  return r;
}

namespace {

ExecResult execute(StatementNode* s, ffc* f, fcb* run) {
  if ((f->fileopts & kFoDsnName) != 0) {
    if (s->opcode == kOpOpen) f->status |= kStReopen;
    if ((f->status & (kStOpen | kStOpenFailed)) == 0 || (f->status & kStReopen) != 0) {
      if (f->dsnfield == nullptr || lendisp(f->dsnfield) == nullptr) return ioFail(542);
      if (resolved.length > kMaxNameText) return ioFail(30);
      if (rebuildFileName(f, resolved.address, resolved.length) == nullptr)
        return ExecResult::Failed;  // the rebuild noted its error
      f->status &= uint8_t(~kStReopen);
    }
  }

  switch (s->opcode) {
    case kOpRead:
      return readRecord(s, f, run);
    case kOpWrite:
    case kOpUpdate:
      return writeRecord(s, f, run);
    case kOpOpen:
    case kOpClose:
      return openOrClose(s, f, run);
    default:
      logicerr(26001);
  }
}

}  // namespace
}  // namespace rsf
