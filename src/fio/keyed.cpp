#include "fio/keyed.h"

#include <cstring>
#include <new>

#include "core/storage.h"
#include "fio/kelfio.h"
#include "fio/recfmt.h"
#include "core/logicerr.h"

namespace rsf {

const char kMsgIxLogic[] = "Index logic err1.";
const char kMsgIxBuild[] = "Index build failure.";
const char kMsgKeySeq[] = "Not in Key seq.";
const char kMsgSeqRead[] = "Seq read for Key failed.";
const char kMsgBufLrecl[] = "Buffer < Lrecl.";
const char kMsgRecSmall[] = "Rec too small for Key.";
const char kMsgIxLevels[] = "ixl=48 reached.";
const char kMsgNoKey[] = "KEYPOS and KEYLEN reqd for Keyed access.";
const char kMsgNoJump[] = "RECFM=V2/MFV cannot be read by Key or RBA.";
const char kScanEof[] = "EOF";

namespace {

unsigned char* fail(fcb* f, const char* msg) {
  fioreport(f, msg);
  return nullptr;
}

unsigned char* scanEof() { return reinterpret_cast<unsigned char*>(const_cast<char*>(kScanEof)); }

inline int32_t be16(const unsigned char* p) { return int32_t(p[0]) << 8 | int32_t(p[1]); }

bool hasKey(const ffc* c) { return c->keylen > 0 && c->keypos >= 0; }

// Bytes of the argument that take part in a comparison: a shorter argument
// is a generic key; a longer one is compared over the key's own length,
// since the stored copies hold no more.
int32_t argLen(const ffc* c) { return c->keyarglen < c->keylen ? c->keyarglen : c->keylen; }

// Whether the file holds no more bytes than the buffer already took.
bool wholeRead(const ffc* c) { return c->filepos >= c->filesize || (c->status & kStEndOfData) != 0; }

inline void consume(ffc* c, int32_t n) {
  c->bufpos += n;
  c->bufrem -= n;
}

// A read that builds or searches the index: not counted, no TAB check for
// a record left in the buffer. Other stream flags the read learns (a file
// found to have no BDWs) stay.
unsigned char* internalRead(fcb* f) {
  ffc* c = f->curffc;
  const int32_t count = c->reccount;
  const bool was = (c->streamflags & kSfInternal) != 0;
  c->streamflags |= kSfInternal;
  unsigned char* r = fioread(f, nullptr, 0);
  if (!was) c->streamflags &= uint8_t(~kSfInternal);
  c->reccount = count;
  return r;
}

// Moves the file to c->rba. An address other than 0 that may lie inside a
// record (arbitrary) leaves a reposition pending, so that the next read first finds
// a record boundary (V) or skips the partial line (text). Positions the
// index holds are record starts and are read as they are. False after a
// report.
bool jump(fcb* f, bool arbitrary) {
  ffc* c = f->curffc;
  c->keyflags &= uint8_t(~kKfReposition);
  if (fioreposition(f, 1) == 0) {
    fioreport(f, c->msg != nullptr ? c->msg : kMsgReposition);
    return false;
  }
  // A block open before the jump says nothing about the bytes after it.
  c->bdwlen = 0;
  c->blkused = 0;
  const bool lines = c->recfm == kRecfmU && c->eollen > 0;
  if (arbitrary && (c->recfm == kRecfmV || lines)) c->keyflags |= kKfReposition;
  return true;
}

unsigned char* copyKey(const ffc* c, const unsigned char* key) {
  unsigned char* k = static_cast<unsigned char*>(kelgcore(c->keylen + 1, 0, "kk2"));
  std::memcpy(k, key, size_t(c->keylen));
  return k;
}

int64_t* slotPos(IxNode* n, int slot) {
  switch (slot) {
    case 0:
      return &n->lowpos;
    case 1:
      return &n->midpos;
    case 2:
      return &n->highpos;
    default:
      logicerr(4301);  // slots are 0, 1 and 2
  }
}

// A record just read must hold the whole key, and a text line must not have
// been cut at lrecl (its key would belong to a different record).
bool keyReadable(fcb* f) {
  ffc* c = f->curffc;
  if (c->recfm == kRecfmU && (c->fileopts & kFoLineSplit)) {
    fioreport(f, kMsgBufLrecl);
    return false;
  }
  if (int64_t(c->reclen) < int64_t(c->keypos) + c->keylen) {
    fioreport(f, kMsgRecSmall);
    return false;
  }
  return true;
}

int64_t floorTo(int64_t v, int32_t unit) {
  int64_t q = v / unit;
  if (v % unit != 0 && v < 0) --q;
  return q * unit;
}

void freeNode(ffc* c, IxNode*& n) {
  if (n == nullptr) return;
  freeNode(c, n->lower);
  freeNode(c, n->upper);
  // A child's low and high keys are its ancestors'; each node owns its
  // middle key, the root also its low and high keys.
  kelgfree(n->midkey, "kk2");
  if (n->up == nullptr) {
    kelgfree(n->lowkey, "kk2");
    kelgfree(n->highkey, "kk2");
  }
  kelgfree(n, "xxrec");
}

IxNode* newNode() { return new (kelgcore(int32_t(sizeof(IxNode)), 0, "xxrec")) IxNode{}; }

// Keys of a new node must ascend; equal keys pass only at the root, where a
// file of one or two records gives the same record for two slots.
bool inKeySequence(const ffc* c, const IxNode* n) {
  const bool root = n->up == nullptr;
  int lm = fiokeycmp(c, n->lowkey, n->midkey, c->keylen);
  int mh = fiokeycmp(c, n->midkey, n->highkey, c->keylen);
  if (lm > 0 || mh > 0) return false;
  if (lm == 0 && !(root && n->lowpos == n->midpos)) return false;
  if (mh == 0 && !(root && n->midpos == n->highpos)) return false;
  return true;
}

void markSmall(const ffc* c, IxNode* n) {
  const int64_t twoBlocks = 2 * int64_t(c->blksize);
  if (n->midpos - n->lowpos < twoBlocks) n->small |= kIxSmallLower;
  if (n->highpos - n->midpos < twoBlocks) n->small |= kIxSmallUpper;
}

// The message of a failed key read stands; a read that failed silently is
// reported as a build failure.
IxNode* buildFailed(fcb* f) {
  if (f->msg == nullptr) fioreport(f, kMsgIxBuild);
  return nullptr;
}

IxNode* buildRoot(fcb* f) {
  ffc* c = f->curffc;
  IxNode* n = newNode();
  n->level = 1;
  n->lowpos = 0;
  n->lowkey = ixkey(f, n, 0);
  if (n->lowkey == nullptr) {
    freeNode(c, n);
    return buildFailed(f);
  }
  // The high key: read from about one block before the end to the end and
  // keep the last record.
  int64_t hp = int64_t(c->filesize) - c->blksize;
  if (c->recfm == kRecfmF) {
    hp = floorTo(hp, c->lrecl) + c->lrecl;
    // A block of whole records would put the start behind the last one.
    if (hp >= c->filesize) hp = floorTo(c->filesize - 1, c->lrecl);
  }
  if (hp < 0) hp = 0;
  c->rba = hp;
  bool any = false;
  if (jump(f, hp != 0)) {
    n->highkey = static_cast<unsigned char*>(kelgcore(c->keylen + 1, 0, "kk2"));
    for (;;) {
      unsigned char* r = internalRead(f);
      if (r == nullptr) break;
      if (!keyReadable(f)) break;
      std::memcpy(n->highkey, r + c->keypos, size_t(c->keylen));
      n->highpos = c->rba;
      any = true;
    }
  }
  if (f->msg != nullptr || !any) {
    freeNode(c, n);
    return buildFailed(f);
  }
  n->midpos = n->highpos / 2;
  if (c->recfm == kRecfmF) n->midpos = floorTo(n->midpos, c->lrecl);
  // Installed before its middle is read: the boundary search checks the
  // record it finds against the node's keys.
  c->ixroot = n;
  c->ixcur = n;
  n->midkey = ixkey(f, n, 1);
  if (n->midkey == nullptr || !inKeySequence(c, n)) {
    if (n->midkey != nullptr) fioreport(f, kMsgKeySeq);
    c->ixroot = nullptr;
    c->ixcur = nullptr;
    freeNode(c, n);
    return buildFailed(f);
  }
  markSmall(c, n);
  ++c->ixcount;
  return n;
}

IxNode* buildChild(fcb* f, IxNode* p, int which) {
  ffc* c = f->curffc;
  IxNode* n = newNode();
  n->up = p;
  n->level = p->level + 1;
  if (which == 1) {
    n->lowpos = p->lowpos;
    n->lowkey = p->lowkey;
    n->highpos = p->midpos;
    n->highkey = p->midkey;
  } else {
    n->lowpos = p->midpos;
    n->lowkey = p->midkey;
    n->highpos = p->highpos;
    n->highkey = p->highkey;
  }
  int64_t half = (n->highpos - n->lowpos) / 2;
  if (c->recfm == kRecfmF) half = floorTo(half, c->lrecl);
  n->midpos = n->lowpos + half;
  IxNode*& link = which == 1 ? p->lower : p->upper;
  link = n;
  c->ixcur = n;
  n->midkey = ixkey(f, n, 1);
  if (n->midkey == nullptr || !inKeySequence(c, n)) {
    if (n->midkey != nullptr) fioreport(f, kMsgKeySeq);
    link = nullptr;
    c->ixcur = p;
    freeNode(c, n);
    return buildFailed(f);
  }
  markSmall(c, n);
  ++c->ixcount;
  return n;
}

// Reads the record at x (a BDW in front of it is passed over, as the V
// read does): its offset and length, or false when the word is no
// descriptor.
bool recordAt(const ffc* c, const unsigned char* p, int32_t rem, int32_t x, int32_t* at, int32_t* len) {
  if (rem - x < 4) return false;
  const int32_t w = rdwcheck(c, p + x, rem - x);
  if (w < 4) return false;
  if (!(c->streamflags & kSfNoBdw) && rem - x >= 8) {
    const int32_t m = rdwcheck(c, p + x + 4, rem - x - 4);
    if (m >= 4 && w >= m + 4) {
      *at = x + 4;
      *len = m;
      return true;
    }
  }
  if (w > c->lrecl) return false;
  *at = x;
  *len = w;
  return true;
}

// Whether the bytes at x, fewer than 8 before the end of the unread data,
// begin a block descriptor: one is known by the record descriptor behind
// it, which is not in the buffer, so a chain that reaches it stands.
bool blockEnds(const ffc* c, const unsigned char* p, int32_t rem, int32_t x) {
  if ((c->streamflags & kSfNoBdw) || rem - x >= 8 || rem - x < 4) return false;
  if (p[x + 2] != 0 || p[x + 3] != 0) return false;
  const int32_t n = be16(p + x);
  return n > c->lrecl && n <= c->blksize;
}

// Whether the records that follow a candidate boundary at o form a chain of
// valid descriptors to within 4 bytes of the end of the unread data. With a
// key, the keys of the chain ascend and the first one lies in the range of
// the index node in use.
bool chainHolds(const ffc* c, const unsigned char* p, int32_t rem, int32_t o, int32_t k, const IxNode* node) {
  const bool keyed = hasKey(c);
  const int64_t need = int64_t(k) + c->keylen;
  int32_t x = 0;
  int32_t len = 0;
  if (!recordAt(c, p, rem, o, &x, &len)) return false;
  bool first = true;
  while (int64_t(rem) - x - len >= 4) {
    const unsigned char* key = p + x + k;
    if (keyed) {
      if (len < need) return false;
      if (first && node != nullptr) {
        int lo = fiokeycmp(c, key, node->lowkey, c->keylen);
        if (lo < 0 || (lo == 0 && node->up != nullptr && c->rba != 0)) return false;
        // The record at the node's high position may itself be the first
        // one after the jump.
        if (fiokeycmp(c, key, node->highkey, c->keylen) > 0) return false;
      }
    }
    int32_t nx = 0;
    int32_t nlen = 0;
    if (!recordAt(c, p, rem, x + len, &nx, &nlen)) return blockEnds(c, p, rem, x + len);
    if (keyed && nx + need <= rem) {
      if (nlen < need) return false;
      if (fiokeycmp(c, key, p + nx + k, c->keylen) >= 0) return false;
    }
    x = nx;
    len = nlen;
    first = false;
  }
  return true;
}

// One copy of the argument of the lookup in progress (tag "kkarg"), grown
// as keys need and kept for later lookups.
unsigned char* heldArgument = nullptr;
int32_t heldSize = 0;

const unsigned char* holdArgument(const unsigned char* arg, int32_t n) {
  if (n <= 0) return arg;
  if (n > heldSize) {
    kelgfree(heldArgument, "kkarg");
    heldArgument = static_cast<unsigned char*>(kelgcore(n, 0, "kkarg"));
    heldSize = n;
  }
  std::memcpy(heldArgument, arg, size_t(n));
  return heldArgument;
}

// Whether the n bytes at p are one whole block: a block descriptor whose
// records (checked as any chain) end exactly where it says. A block that
// fills the buffer, or all but a few bytes of it, has nothing behind it to
// prove it by, but its own records are proof enough.
bool wholeBlock(const ffc* c, const unsigned char* p, int32_t n, int32_t k, const IxNode* node) {
  if ((c->streamflags & kSfNoBdw) || n <= c->lrecl || n < 8) return false;
  int32_t x = 4;
  while (x < n) {
    const int32_t w = rdwcheck(c, p + x, n - x);
    if (w < 4 || w > c->lrecl) return false;
    x += w;
  }
  return x == n && chainHolds(c, p, n, 0, k, node);
}

unsigned char* notFound(fcb* f) {
  fionotfound(f);
  return nullptr;
}

// A lookup that found nothing leaves the file where its answer points (the
// start, or the end), so that a sequential READ continues from there.
unsigned char* notFoundAt(fcb* f) {
  if (!jump(f, false)) return nullptr;
  return notFound(f);
}

// Hands out a record the search read into the buffer: counted once, copied
// into the caller's area as the ordinary read does.
unsigned char* deliver(fcb* f, unsigned char* r, unsigned char* area, int32_t areaSize, int32_t prevlen) {
  ffc* c = f->curffc;
  int32_t n = c->reclen;
  const bool expand = (c->recflags & kRfTab) && c->tabs > 0;
  unsigned char* result = r;
  if (area != nullptr && areaSize >= n) {
    if (expand) {
      int32_t m = tabexpand(area, areaSize, r, n, 9, c->tabs);
      if (m == 0) return fail(f, kMsgTabExp);
      n = m;
    } else {
      std::memmove(area, r, size_t(n));
    }
    if ((c->accessopts & kAoFill) && prevlen > n && prevlen <= areaSize) {
      std::memset(area + n, c->fill, size_t(prevlen - n));
    }
    result = area;
  } else if (expand) {
    return fail(f, kMsgTabExp);
  }
  c->reclen = n;
  c->reccount++;
  return result;
}

// Positions at c->rba and reads on as an ordinary read.
unsigned char* positioned(fcb* f, bool arbitrary, unsigned char* area, int32_t areaSize, int32_t prevlen) {
  ffc* c = f->curffc;
  if (c->rba < 0) {
    c->rba = 0;
    return notFoundAt(f);
  }
  if (c->rba >= c->filesize) {
    c->rba = c->filesize;
    return notFoundAt(f);
  }
  if (c->recfm == kRecfmF) c->rba = floorTo(c->rba, c->lrecl);
  if (!jump(f, arbitrary)) return nullptr;
  c->reclen = prevlen;  // FILL pads from the previous record's length
  unsigned char* r = fioread(f, area, areaSize);
  if (r != nullptr || f->msg != nullptr) return r;
  // The address lay in the last record (or its line end): there is no
  // record at or after it, which is no end of file for the READ.
  c->rba = c->filesize;
  c->reclen = prevlen;
  return notFound(f);
}

unsigned char* scanned(fcb* f, int code, unsigned char* area, int32_t areaSize, int32_t prevlen) {
  ffc* c = f->curffc;
  unsigned char* r = keyscan(f);
  if (r == nullptr) return nullptr;
  if (r == scanEof()) {
    c->reclen = prevlen;
    return notFound(f);
  }
  if (code == kFioReadKey && fiokeycmp(c, r + c->keypos, c->keyarg, argLen(c)) != 0) {
    c->reclen = 0;
    return notFound(f);
  }
  return deliver(f, r, area, areaSize, prevlen);
}

unsigned char* keyedRead(fcb* f, int code, unsigned char* area, int32_t areaSize, int32_t prevlen) {
  ffc* c = f->curffc;
  IxNode* n = ixnode(f, 0);
  if (n == nullptr) return nullptr;
  const unsigned char* a = c->keyarg;
  const int32_t alen = argLen(c);
  // Only a full-length key of a file with a given KEYLEN can stop at a
  // sampled record; a generic key must find the first record that begins
  // with it, which may lie before the sample.
  const bool full = alen >= c->keylen && (c->keyflags & kKfKeylen) != 0;
  int cmp = fiokeycmp(c, a, n->lowkey, alen);
  if (cmp < 0 && code == kFioReadKey) {
    c->rba = 0;
    return notFoundAt(f);
  }
  if (cmp <= 0) {
    c->rba = n->lowpos;
    return positioned(f, false, area, areaSize, prevlen);
  }
  cmp = fiokeycmp(c, a, n->highkey, alen);
  if (cmp > 0) {
    c->rba = c->filesize;
    return notFoundAt(f);
  }
  if (cmp == 0 && full) {
    c->rba = n->highpos;
    return positioned(f, false, area, areaSize, prevlen);
  }
  for (int level = 0; level < kIxMaxLevels; ++level) {
    cmp = fiokeycmp(c, a, n->midkey, alen);
    if (cmp == 0 && full) {
      c->rba = n->midpos;
      return positioned(f, false, area, areaSize, prevlen);
    }
    const bool lower = cmp <= 0;
    if (n->small & (lower ? kIxSmallLower : kIxSmallUpper)) {
      c->rba = lower ? n->lowpos : n->midpos;
      return scanned(f, code, area, areaSize, prevlen);
    }
    n = ixnode(f, lower ? 1 : 2);
    if (n == nullptr) return nullptr;
  }
  return fail(f, kMsgIxLevels);
}

unsigned char* addressedRead(fcb* f, unsigned char* area, int32_t areaSize, int32_t prevlen) {
  ffc* c = f->curffc;
  const uint8_t both = kKfKeypos | kKfKeylen;
  if ((c->keyflags & both) == both && hasKey(c) && c->ixroot == nullptr) {
    const int64_t target = c->rba;
    if (ixnode(f, 0) == nullptr) return nullptr;
    c->rba = target;
  }
  // The boundary search checks the keys it meets against the whole file's,
  // not against the range of the node an earlier lookup ended in.
  c->ixcur = c->ixroot;
  const bool arbitrary = c->rba != 0;
  if (c->recfm == kRecfmU && c->eollen > 0 && c->rba > 0 && c->rba < c->filesize) {
    // Step back over the line end before the address, so that the partial
    // line skipped is that line end and a line starting at the address is
    // itself returned. The built-in scan takes LF, CR LF or CR: one byte
    // back reaches the end of any of them.
    const int32_t back = c->eol != nullptr ? c->eollen : 1;
    if (c->rba - back >= 0) c->rba -= back;
  }
  return positioned(f, arbitrary, area, areaSize, prevlen);
}

}  // namespace

IxNode* ixnode(fcb* f, int which) {
  ffc* c = f->curffc;
  if (which == 0) {
    if (c->ixroot == nullptr && buildRoot(f) == nullptr) return nullptr;
    c->ixcur = c->ixroot;
    return c->ixroot;
  }
  IxNode* p = c->ixcur;
  if (p == nullptr) {
    fioreport(f, kMsgIxLogic);
    return nullptr;
  }
  IxNode* child = which == 1 ? p->lower : p->upper;
  if (child == nullptr) child = buildChild(f, p, which);
  if (child == nullptr) return nullptr;
  c->ixcur = child;
  return child;
}

unsigned char* ixkey(fcb* f, IxNode* node, int slot) {
  ffc* c = f->curffc;
  int64_t* pos = slotPos(node, slot);
  c->rba = *pos;
  if (!jump(f, *pos != 0)) return nullptr;
  unsigned char* r = internalRead(f);
  if (r == nullptr) {
    if (f->msg == nullptr) fioreport(f, kMsgSeqRead);
    return nullptr;
  }
  if (!keyReadable(f)) return nullptr;
  unsigned char* k = copyKey(c, r + c->keypos);
  *pos = c->rba;
  return k;
}

unsigned char* keyscan(fcb* f) {
  ffc* c = f->curffc;
  if (!jump(f, false)) return nullptr;
  const int32_t alen = argLen(c);
  for (;;) {
    unsigned char* r = internalRead(f);
    if (r == nullptr) {
      if (f->msg != nullptr) return nullptr;
      c->status &= uint8_t(~kStEndOfData);
      c->reclen = 0;
      return scanEof();
    }
    if (int64_t(c->reclen) < int64_t(c->keypos) + c->keylen) return fail(f, kMsgRecSmall);
    if (fiokeycmp(c, r + c->keypos, c->keyarg, alen) >= 0) return r;
  }
}

int32_t rdwsync(fcb* f, int32_t skipped) {
  ffc* c = f->curffc;
  // The key's offset from the record's descriptor word.
  const int32_t k = c->keypos + ((c->rdwopts & kRoNoRdw) ? c->dwlen : 0);
  const IxNode* node = hasKey(c) ? (c->ixcur != nullptr ? c->ixcur : c->ixroot) : nullptr;
  // A jump inside the bytes already read keeps only the rest of that
  // buffer, which may end before any chain could be seen: fill it first.
  if (c->bufrem < c->blksize && !wholeRead(c) && fiorefill(f) == nullptr && f->msg != nullptr) return -1;
  for (;;) {
    const unsigned char* p = c->buf + c->bufpos;
    const int32_t rem = c->bufrem;
    const bool whole = wholeRead(c);
    bool again = false;
    for (int32_t i = 2; i <= rem - 2 && !again; ++i) {
      if (p[i] != 0 || p[i + 1] != 0) continue;
      const int32_t o = i - 2;
      const int32_t n = rdwcheck(c, p + o, rem - o);
      if (n < 4) continue;
      const int64_t r = int64_t(rem) - o - n;
      if (r < 4) {
        if (r == 0 && whole) return o;
        if (o == 0) {
          if (!whole) return wholeBlock(c, p, n, k, node) ? 0 : -3;
          continue;
        }
        if (!whole && skipped < 2 * int64_t(c->blksize)) {
          // Bring the candidate to the front and look again with the bytes
          // behind it.
          consume(c, o);
          skipped += o;
          if (fiorefill(f) == nullptr && f->msg != nullptr) return -1;
          again = true;
        }
        continue;
      }
      if (chainHolds(c, p, rem, o, k, node)) return o;
    }
    if (!again) return -1;
  }
}

int fiovsync(fcb* f) {
  ffc* c = f->curffc;
  const int32_t o = rdwsync(f, 0);
  if (o == -3) {
    fioreport(f, kMsgCantVerify);
    return 0;
  }
  if (o < 0) {
    if (f->msg != nullptr) return 0;
    if (wholeRead(c) && (c->accessopts & (kAoRba | kAoRec))) {
      c->rba = c->filesize;
      fionotfound(f);
      return 0;
    }
    fioreport(f, kMsgNoValidRdw);
    return 0;
  }
  consume(c, o);
  c->bdwlen = 0;
  c->blkused = 0;
  c->keyflags &= uint8_t(~kKfReposition);
  return 1;
}

unsigned char* fiokeyread(fcb* f, int code, unsigned char* area, int32_t areaSize) {
  ffc* c = f->curffc;
  c->recflags = 0;
  if (c->status & kStNotFound) return notFound(f);
  // Their descriptors carry no check that a jump into the file could find
  // a record boundary by.
  if (c->recfm == kRecfmV2 || c->recfm == kRecfmMfv) return fail(f, kMsgNoJump);
  if (code != kFioReadRba && !hasKey(c)) return fail(f, kMsgNoKey);
  // The index reads the file to its end and jumps back: the file must not
  // be closed under it.
  const uint8_t keep = c->keepopen;
  c->keepopen |= kKoKeepOpen;
  const int32_t prevlen = c->reclen;
  // The argument may lie in this file's own buffer (a key field of the
  // record last read from it), which the search reads over: it is compared
  // from a copy.
  const unsigned char* given = c->keyarg;
  if (code != kFioReadRba && c->keyarg != nullptr) c->keyarg = holdArgument(c->keyarg, argLen(c));
  unsigned char* r = code == kFioReadRba ? addressedRead(f, area, areaSize, prevlen)
                                         : keyedRead(f, code, area, areaSize, prevlen);
  c->keyarg = given;
  c->keepopen = keep;
  return r;
}

void ixfree(ffc* c) {
  freeNode(c, c->ixroot);
  c->ixcur = nullptr;
  c->ixcount = 0;
}

}  // namespace rsf
