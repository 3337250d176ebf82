#include "fio/recfmt.h"

#include <cstring>

#include "core/datearea.h"
#include "core/logicerr.h"
#include "core/storage.h"
#include "fio/inbuffer.h"
#include "fio/kelfio.h"
#include "fio/keyed.h"
#include "platform/file.h"

namespace rsf {

namespace {

constexpr unsigned char kTab = 9;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCr = 13;
constexpr int kMfvHeaderLen = 128;

inline int32_t be16(const unsigned char* p) { return int32_t(p[0]) << 8 | int32_t(p[1]); }
inline void putBe16(unsigned char* p, int32_t v) {
  p[0] = static_cast<unsigned char>((v >> 8) & 0xFF);
  p[1] = static_cast<unsigned char>(v & 0xFF);
}

unsigned char* fail(fcb* f, const char* msg) {
  fioreport(f, msg);
  return nullptr;
}

bool isVFamily(const ffc* c) { return c->recfm == kRecfmV || c->recfm == kRecfmV2 || c->recfm == kRecfmMfv; }

}  // namespace

int32_t rdwcheck(const ffc* c, const unsigned char* p, int32_t avail) {
  if (avail < 4 || p[2] != 0 || p[3] != 0) return 0;
  int32_t n = be16(p);
  if (int64_t(n) < int64_t(c->keypos) + c->keylen) return 0;
  if (n <= c->lrecl) return n;
  if ((c->streamflags & kSfNoBdw) || n > c->blksize || c->bdwlen != 0 || avail < 8) return 0;
  const unsigned char* q = p + 4;
  if (q[2] != 0 || q[3] != 0) return 0;
  int32_t m = be16(q);
  if (m < 4 || m > c->lrecl || int64_t(m) < int64_t(c->keypos) + c->keylen) return 0;
  return n;
}

namespace {

// End of data: with FILL, the caller's area loses the previous record.
unsigned char* endOfData(ffc* c, unsigned char* area, int32_t areaSize, int32_t prevlen) {
  if (area != nullptr && (c->accessopts & kAoFill) && prevlen > 0 && prevlen <= areaSize) {
    std::memset(area, c->fill, size_t(prevlen));
  }
  return nullptr;
}

// Hands out the record of n bytes at data, which lay at file address addr.
unsigned char* handout(fcb* f, unsigned char* data, int32_t n, int64_t addr, unsigned char* area,
                       int32_t areaSize, int32_t prevlen) {
  ffc* c = f->curffc;
  bool expand = (c->recflags & kRfTab) && c->tabs > 0;
  int32_t disk = n;
  unsigned char* result;
  if (area != nullptr && areaSize >= n) {
    if (expand) {
      int32_t m = tabexpand(area, areaSize, data, n, kTab, c->tabs);
      if (m == 0) return fail(f, kMsgTabExp);
      n = m;
    } else {
      std::memcpy(area, data, size_t(n));
    }
    if ((c->accessopts & kAoFill) && prevlen > n && prevlen <= areaSize) {
      std::memset(area + n, c->fill, size_t(prevlen - n));
    }
    result = area;
  } else {
    if (expand && !(c->streamflags & kSfInternal)) return fail(f, kMsgTabExp);
    result = data;
  }
  c->reclen = n;
  c->recaddr = addr;
  c->recsize = disk;
  c->rba = fiorecpos(c);
  c->reccount++;
  return result;
}

// File address of the byte at buffer offset off.
inline int64_t addrOf(const ffc* c, int32_t off) { return c->filepos - (c->bufpos + c->bufrem) + off; }

inline void consume(ffc* c, int32_t n) {
  c->bufpos += n;
  c->bufrem -= n;
}

// What a format step asks of the read loop.
enum class Step { Record, Restart, End, Failed };

}  // namespace

int32_t tabexpand(unsigned char* dst, int32_t size, const unsigned char* src, int32_t length,
                  unsigned char tab, int32_t interval) {
  if (interval <= 0) {
    if (length > size) return 0;
    std::memcpy(dst, src, size_t(length));
    return length;
  }
  int32_t o = 0;
  int32_t i = 0;
  while (i < length) {
    const void* t = std::memchr(src + i, tab, size_t(length - i));
    int32_t run = t != nullptr ? int32_t(static_cast<const unsigned char*>(t) - (src + i)) : length - i;
    if (int64_t(o) + run > size) return 0;
    std::memcpy(dst + o, src + i, size_t(run));
    o += run;
    i += run;
    if (t == nullptr) break;
    int64_t next = (int64_t(o) / interval + 1) * interval;
    if (next > size) return 0;
    std::memset(dst + o, ' ', size_t(next - o));
    o = int32_t(next);
    ++i;
  }
  return o;
}

void mfvheader(const ffc* c, unsigned char* hdr) {
  std::memset(hdr, 0, kMfvHeaderLen);
  hdr[0] = 0x30;
  hdr[1] = 0x7E;
  unsigned char da[kDateAreaSize];
  datearea(da);
  // Date area bytes 34-52 read "YYYY/MM/DD HH:MM:SS".
  const unsigned char* t = da + 34;
  const int pick[14] = {2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 0, 1};
  for (int i = 0; i < 14; ++i) hdr[8 + i] = t[pick[i]];
  std::memcpy(hdr + 22, hdr + 8, 14);
  hdr[37] = 0x3E;
  hdr[39] = 0x01;
  hdr[48] = 0x01;
  putBe16(hdr + 56, (c->blksize - 2) & 0xFFFF);
  hdr[108] = 0x5E;
  hdr[109] = 0x1C;
  hdr[110] = 0x02;
  hdr[111] = 0x02;
}

unsigned char* fioread(fcb* f, unsigned char* area, int32_t areaSize) {
  ffc* c = f->curffc;
  const int32_t prevlen = c->reclen;
  // Each pass is one fresh attempt at the next record; a pass restarts only
  // after a refill, which either added bytes or marked the end of the data,
  // so the loop ends with the file.
  for (;;) {
    c->recflags = 0;
    if (c->bufrem <= 1) {
      if (c->bufrem == 0 && (c->status & kStEndOfData)) return endOfData(c, area, areaSize, prevlen);
      if (fiorefill(f) == nullptr) {
        return f->msg != nullptr ? nullptr : endOfData(c, area, areaSize, prevlen);
      }
    }
    unsigned char* cur = c->buf + c->bufpos;
    const int32_t rem = c->bufrem;
    const bool eod = (c->status & kStEndOfData) != 0;
    Step step = Step::Record;
    unsigned char* data = cur;
    int32_t n = 0;
    int64_t addr = addrOf(c, c->bufpos);

    if (c->recfm == kRecfmU) {
      c->fileopts &= uint8_t(~kFoLineSplit);
      const int32_t lrecl = c->lrecl;
      const int32_t eollen = c->eollen;
      int64_t lim = int64_t(lrecl) + eollen;
      const int32_t limit = lim < rem ? int32_t(lim) : rem;
      int32_t i = 0;
      int32_t delim = -1;  // -1: no line end found
      int32_t tabAt = -1;  // built-in scan: where its TAB is (-1: not scanned)
      if (eollen == 0) {
        int32_t len = c->curlrecl;
        if (len <= 0 || len > c->blksize) return fail(f, kMsgEolNoLrecl);
        if (len > rem) {
          if (eod) {
            c->status &= uint8_t(~kStEndOfData);
            len = rem;
          } else {
            step = Step::Restart;
          }
        }
        i = len;
        delim = 0;
      } else if (c->eol == nullptr) {
        // Built-in scan: LF, CR LF or a lone CR ends a line; a CR standing
        // past the longest line only marks where the line is cut.
        const int32_t k = lineEndScan(cur, limit, &tabAt);
        if (k < limit && cur[k] == kCr) {
          i = k;
          if (k > lrecl) {
            delim = 0;
          } else if (k == rem - 1) {
            if (eod) delim = 1;
            else step = Step::Restart;
          } else {
            delim = cur[k + 1] == kLf ? 2 : 1;
          }
        } else if (k < limit) {
          i = k;
          delim = 1;
        } else {
          i = limit;
        }
      } else {
        const unsigned char first = static_cast<unsigned char>(c->eol[0]);
        int32_t s = 0;
        i = limit;
        while (s < limit) {
          const void* p = std::memchr(cur + s, first, size_t(limit - s));
          if (p == nullptr) break;
          int32_t k = int32_t(static_cast<const unsigned char*>(p) - cur);
          // Too few bytes left for the whole text here, and so at every
          // later place: no line end. Whether that is a line cut at lrecl or
          // data that ran short is decided below.
          if (rem - k < eollen) break;
          if (std::memcmp(cur + k, c->eol, size_t(eollen)) == 0) {
            i = k;
            delim = eollen;
            break;
          }
          s = k + 1;
        }
      }
      if (step == Step::Record && delim < 0) {
        if (limit < lim) {
          // The data ran out before a line end.
          if (eod) {
            c->status &= uint8_t(~kStEndOfData);  // the last line has no line end
          } else {
            step = Step::Restart;
          }
        }
        delim = 0;
      }
      if (step == Step::Restart) {
        if (fiorefill(f) == nullptr) {
          return f->msg != nullptr ? nullptr : endOfData(c, area, areaSize, prevlen);
        }
        continue;
      }
      if (i > lrecl) {
        i = lrecl;
        delim = 0;
        c->fileopts |= kFoLineSplit;  // the rest of the line is the next record
      }
      consume(c, i + delim);
      if (c->keyflags & kKfReposition) {
        c->keyflags &= uint8_t(~kKfReposition);  // a partial line after a jump is skipped
        continue;
      }
      if ((c->streamflags & kSfCard) && i >= 2 && cur[0] == '/' && cur[1] == '*' &&
          (i == 2 || cur[2] == ' ')) {
        // End of in-stream data: the line stays unread.
        c->bufpos -= i + delim;
        c->bufrem += i + delim;
        c->rba = addr;
        return endOfData(c, area, areaSize, prevlen);
      }
      // The built-in scan saw the line's first TAB on its way to the end.
      if (tabAt >= 0 ? tabAt < i : std::memchr(cur, kTab, size_t(i)) != nullptr) c->recflags |= kRfTab;
      c->delimlen = delim;
      if (i > c->maxrec) c->maxrec = i;
      n = i;
    } else if (c->recfm == kRecfmF) {
      n = c->lrecl;
      if (rem < n) {
        if (!eod) {
          if (fiorefill(f) == nullptr) {
            return f->msg != nullptr ? nullptr : endOfData(c, area, areaSize, prevlen);
          }
          continue;
        }
        c->status &= uint8_t(~kStEndOfData);
        n = rem;  // a short last record
      }
      consume(c, n);
      c->delimlen = 0;
    } else {
      if (!isVFamily(c)) logicerr(4201);  // opening settles the record format
      // Both words of a BDW and its first RDW, when the buffer can hold
      // them; a smaller buffer is read a record at a time.
      if (rem < 8 && rem < c->blksize && !eod) {
        if (fiorefill(f) == nullptr) {
          return f->msg != nullptr ? nullptr : endOfData(c, area, areaSize, prevlen);
        }
        continue;
      }
      const int32_t dw = c->dwlen;
      if (rem < dw) {
        if (c->keyflags & kKfReposition) {
          c->rba = c->filesize;
          fionotfound(f);
          return nullptr;
        }
        return fail(f, kMsgDescShort);
      }
      int32_t len = 0;
      int32_t pad = 0;
      int32_t avail = rem;
      if (c->recfm == kRecfmV) {
        // After a jump into the file the next record boundary is found
        // first; the read then starts afresh from it.
        if (c->keyflags & kKfReposition) {
          if (fiovsync(f) == 0) return nullptr;
          continue;
        }
        int32_t w = rdwcheck(c, cur, avail);
        if (w < 4) return fail(f, kMsgBadRdw);
        len = w;
        if (c->bdwlen == 0 && !(c->streamflags & kSfNoBdw)) {
          int32_t m = rdwcheck(c, cur + 4, avail - 4);
          if (m >= 4 && w >= m + 4) {
            c->bdwlen = w;
            if (w > c->maxblk) c->maxblk = w;
            c->blkused = 4;
            consume(c, 4);
            cur += 4;
            avail -= 4;
            addr += 4;
            len = m;
          } else if (c->bufpos == 0 && c->reccount == 0 &&
                     !(c->accessopts & (kAoKey | kAoRba | kAoRec))) {
            c->streamflags |= kSfNoBdw;  // the first word is an RDW: no blocks here
          }
        }
        // A word longer than LRECL passed only as a BDW; if it is not one it
        // is no record either.
        if (len > c->lrecl) return fail(f, kMsgBadRdw);
      } else if (c->recfm == kRecfmV2) {
        len = be16(cur) + 2;
      } else {
        len = ((int32_t(cur[0]) & 0x0F) << 8 | cur[1]) + 2;
        pad = (4 - len % 4) % 4;
      }
      if (len > c->blksize) return fail(f, kMsgRdwBig);
      if (len + pad > c->blksize && !(eod && avail < len + pad)) return fail(f, kMsgRdwBig);
      if (len + pad > avail) {
        if (!eod) {
          if (fiorefill(f) == nullptr) {
            return f->msg != nullptr ? nullptr : endOfData(c, area, areaSize, prevlen);
          }
          continue;
        }
        if (len > avail) return fail(f, kMsgInsuff);
        pad = 0;  // the last record may lack its padding
      }
      consume(c, len + pad);
      if (c->recfm == kRecfmMfv && c->reccount == 0 && c->mfhdr == nullptr) {
        if ((cur[0] & 0x30) != 0x30) return fail(f, kMsgMfvHdr);
        int32_t keep = len > kMfvHeaderLen ? len : kMfvHeaderLen;
        c->mfhdr = static_cast<unsigned char*>(kelgcore(keep, 0, "mfhdr"));
        std::memcpy(c->mfhdr, cur, size_t(len));
        continue;
      }
      if (len > c->maxrec) c->maxrec = len;
      if (c->bdwlen != 0) {
        c->blkused += len + pad;
        if (c->blkused == c->bdwlen) {
          c->bdwlen = 0;
        } else if (c->blkused > c->bdwlen) {
          return fail(f, kMsgBdwExceed);
        }
      }
      if (c->rdwopts & kRoNoRdw) {
        cur += dw;
        len -= dw;
        addr += dw;
      }
      data = cur;
      n = len;
      c->delimlen = 0;
    }
    return handout(f, data, n, addr, area, areaSize, prevlen);
  }
}

namespace {

bool flushOrFail(fcb* f) {
  if (fioflush(f->curffc) == 0) {
    fioreport(f, kMsgWriteFailed);
    return false;
  }
  return true;
}

inline int32_t stripFill(const unsigned char* area, int32_t n, unsigned char fill) {
  while (n > 0 && area[n - 1] == fill) --n;
  return n;
}

}  // namespace

unsigned char* fiowrite(fcb* f, unsigned char* area) {
  ffc* c = f->curffc;
  int32_t n = c->reclen;
  if (n < 0 || area == nullptr) n = 0;
  const unsigned char fill = c->fill;
  const bool trunc = (c->fileopts & kFoTrunc) != 0;
  int32_t took = 0;

  if (c->recfm == kRecfmF) {
    const int32_t lrecl = c->lrecl;
    if (c->bufpos + lrecl > c->blksize && !flushOrFail(f)) return nullptr;
    unsigned char* dst = c->buf + c->bufpos;
    int32_t k = n < lrecl ? n : lrecl;  // longer records are cut, uncounted
    if (k > 0) std::memcpy(dst, area, size_t(k));
    if (k < lrecl) std::memset(dst + k, fill, size_t(lrecl - k));
    if (lrecl > c->maxrec) c->maxrec = lrecl;
    took = lrecl;
  } else if (c->recfm == kRecfmU) {
    if (trunc) n = stripFill(area, n, fill);
    if (n > c->lrecl) {
      n = c->lrecl;
      c->trunccount++;
      c->rdwopts |= kRoTruncated;
      if (trunc) n = stripFill(area, n, fill);
    }
    // Without a line-end text an output line ends in CR LF.
    const char* eol = c->eol != nullptr ? c->eol : "\r\n";
    const int32_t el = c->eol != nullptr ? c->eollen : (c->eollen > 0 ? 2 : 0);
    if (int64_t(c->bufpos) + n + el > c->blksize && !flushOrFail(f)) return nullptr;
    unsigned char* dst = c->buf + c->bufpos;
    if (n > 0) std::memcpy(dst, area, size_t(n));
    if (el > 0) std::memcpy(dst + n, eol, size_t(el));
    if (n > c->maxrec) c->maxrec = n;
    took = n + el;
  } else {
    if (!isVFamily(c)) logicerr(4202);  // opening settles the record format
    const bool v = c->recfm == kRecfmV;
    const bool mfv = c->recfm == kRecfmMfv;
    const int32_t d = v ? 4 : 2;
    const int32_t b = (v && !(c->streamflags & kSfNoBdw)) ? 4 : 0;
    if (c->lrecl < d) return fail(f, kMsgBufsize);
    if (trunc) n = stripFill(area, n, fill);
    if (n > c->lrecl - d) {
      n = c->lrecl - d;
      c->reclen = n;
      c->trunccount++;
      c->rdwopts |= kRoTruncated;
      if (trunc) n = stripFill(area, n, fill);
    }
    // The length must fit its descriptor without touching the type bits.
    const int32_t maxData = mfv ? 0x0FFF : (v ? 0xFFFF - 4 : 0xFFFF);
    if (n > maxData) return fail(f, kMsgDescTooLong);
    const int32_t p = mfv ? (4 - (d + n) % 4) % 4 : 0;
    // A block length must fit its 16-bit BDW.
    const int32_t blockLimit = (b > 0 && c->blksize > 0xFFFF) ? 0xFFFF : c->blksize;
    if (b + d + n + p > blockLimit) return fail(f, kMsgBufsize);
    // Records appended to a file that already holds data go behind the
    // header it has; only a new, replaced or empty file gets one.
    const bool behindData = mfv && c->bufpos == 0 && !(c->fileopts & kFoReset) && c->fh.valid() &&
                            fileSize(c->handle) > 0;
    if (c->bufpos == 0 && !behindData) {
      if (mfv) {
        if (c->mfhdr != nullptr) return fail(f, kMsgDupMfv);
        c->mfhdr = static_cast<unsigned char*>(kelgcore(kMfvHeaderLen, 0, "ffc->mfhdr"));
        mfvheader(c, c->mfhdr);
        std::memcpy(c->buf, c->mfhdr, kMfvHeaderLen);
        c->bufpos = kMfvHeaderLen;
      } else {
        std::memset(c->buf, 0, size_t(b));
        c->bufpos = b;
      }
    }
    if (c->bufpos + n + d + p > blockLimit) {
      if (!flushOrFail(f)) return nullptr;
      std::memset(c->buf, 0, size_t(b));
      c->bufpos = b;
    }
    unsigned char* dst = c->buf + c->bufpos;
    if (n > 0) std::memcpy(dst + d, area, size_t(n));
    if (v) {
      putBe16(dst, n + 4);
      dst[2] = 0;
      dst[3] = 0;
    } else if (mfv) {
      dst[0] = static_cast<unsigned char>(0x40 | (n >> 8));
      dst[1] = static_cast<unsigned char>(n & 0xFF);
    } else {
      putBe16(dst, n);
    }
    if (p > 0) std::memset(dst + d + n, 0, size_t(p));
    took = d + n + p;
    if (b > 0) {
      int32_t blk = c->bufpos + took;
      putBe16(c->buf, blk);
      if (blk > c->maxblk) c->maxblk = blk;
    }
    if (d + n > c->maxrec) c->maxrec = d + n;
  }
  c->bufpos += took;
  c->rba = c->filepos + c->bufpos;
  c->reccount++;
  return area;
}

unsigned char* fioupdate(fcb* f, unsigned char* area) {
  ffc* c = f->curffc;
  const int32_t n = c->reclen;
  if (n == 0) return area;
  // Only the bytes the record took in the file may be rewritten: anything
  // longer would run over its line end or the next record.
  if (area == nullptr || n < 0 || n > c->recsize || !c->fh.valid()) return fail(f, kMsgUpdateFailed);
  const int64_t old = c->filepos;
  c->rba = c->recaddr;
  bool ok = fioreposition(f, 0) == 1;
  if (ok && writeFull(c->fh.get(), area, size_t(n)) != n) {
    c->errcode = kErrcodeWriteFailed;
    ok = false;
  }
  c->rba = old;
  if (fioreposition(f, 0) != 1) ok = false;
  if (!ok) return fail(f, kMsgUpdateFailed);
  return area;
}

}  // namespace rsf
