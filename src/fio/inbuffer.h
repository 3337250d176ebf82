// Sequential requests that lie wholly inside a file's buffer: the next
// record cut out of the buffer in place, a record appended behind those the
// buffer holds. They serve the run loop's READ and WRITE without the request
// dispatch, and do exactly what `kelfio` READ (code 3, no area) and WRITE
// (code 10) do in that case, field for field of the `ffc` and the `fcb`.
//
// Only the shapes written out here are served: an open ordinary file with a
// buffer, RECFM F, or RECFM U with the built-in line-end scan (input) or a
// line-end text (output). Anything else, and every case in which the general
// request would refill, flush, cut, count a truncation, look at a TAB or at
// in-stream data, answers null and has changed nothing: the caller then
// makes the general request, which does all of it. Also owns the one-pass
// scan for the end of a text line.
#pragma once
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RSF_SCAN_AVX2 1
#endif

#include "fio/ffc.h"
#include "fio/kelfio.h"

namespace rsf {

#if defined(__SSE2__) || defined(RSF_SCAN_AVX2)
// The first LF or CR among the bytes of mask (bit j: byte at + j), or -1;
// a TAB met before it is noted in *tab when none was. Serves the 16- and
// the 32-byte scan alike.
inline int32_t lowHit(const unsigned char* p, int32_t at, uint32_t mask, int32_t* tab) {
  for (; mask != 0; mask &= mask - 1) {
    const int32_t k = at + __builtin_ctz(mask);
    if (p[k] == 10 || p[k] == 13) return k;
    if (p[k] == 9 && *tab < 0) *tab = k;
  }
  return -1;
}
#endif

#if defined(__SSE2__)
// Bits of the 16 bytes at p that are below 14: LF, CR and TAB are the only
// such bytes that matter, and printable text has none.
inline unsigned lowBytes(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(13)), v)));
}
#endif

#if defined(RSF_SCAN_AVX2)
// Whether the processor has 32-byte vectors; the scan uses them when so.
inline const bool scanWide = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// Bytes below 14 among the 32 at p, as a vector of 0xFF bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i lowBytesWide(const unsigned char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(13)), v);
}

// lineEndScan in 32-byte vectors, for n of 32 and more.
__attribute__((target("avx2"), noinline)) inline int32_t lineEndScanWide(const unsigned char* p, int32_t n,
                                                                        int32_t* tab) {
  int32_t t = -1;
  int32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a = lowBytesWide(p + i);
    const __m256i b = lowBytesWide(p + i + 32);
    if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) continue;
    if (const int32_t k = lowHit(p, i, uint32_t(_mm256_movemask_epi8(a)), &t); k >= 0) {
      *tab = t >= 0 ? t : k;
      return k;
    }
    if (const int32_t k = lowHit(p, i + 32, uint32_t(_mm256_movemask_epi8(b)), &t); k >= 0) {
      *tab = t >= 0 ? t : k;
      return k;
    }
  }
  for (; i < n; i += 32) {
    // The last load ends at n; the bytes it shares with the one before are
    // masked off.
    const int32_t at = i + 32 <= n ? i : n - 32;
    const uint32_t m = uint32_t(_mm256_movemask_epi8(lowBytesWide(p + at))) & (~0u << (i - at));
    if (const int32_t k = lowHit(p, at, m, &t); k >= 0) {
      *tab = t >= 0 ? t : k;
      return k;
    }
  }
  *tab = t >= 0 ? t : n;
  return n;
}
#endif

// The first LF or CR among the n bytes at p, and the first TAB before it.
// Returns the offset of that LF or CR, or n when there is none; *tab gets the
// offset of the first TAB before the result, or the result itself when there
// is none. Reads only the n bytes.
inline int32_t lineEndScan(const unsigned char* p, int32_t n, int32_t* tab) {
#if defined(RSF_SCAN_AVX2)
  if (n >= 32 && scanWide) return lineEndScanWide(p, n, tab);
#endif
  int32_t t = -1;
  int32_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    for (; i + 32 <= n; i += 32) {
      const unsigned m = lowBytes(p + i) | lowBytes(p + i + 16) << 16;
      if (m != 0) {
        if (const int32_t k = lowHit(p, i, m, &t); k >= 0) {
          *tab = t >= 0 ? t : k;
          return k;
        }
      }
    }
    for (; i < n; i += 16) {
      // The last load ends at n; the bytes it shares with the one before
      // are masked off.
      const int32_t at = i + 16 <= n ? i : n - 16;
      const unsigned m = lowBytes(p + at) & (~0u << (i - at));
      if (m != 0) {
        if (const int32_t k = lowHit(p, at, m, &t); k >= 0) {
          *tab = t >= 0 ? t : k;
          return k;
        }
      }
    }
    *tab = t >= 0 ? t : n;
    return n;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char b = p[i];
    if (b == 10 || b == 13) break;
    if (b == 9 && t < 0) t = i;
  }
  *tab = t >= 0 ? t : i;
  return i;
}

// What fioCut found: the record, a refill the general request would make
// now, or a case that is the general request's.
enum class Cut : uint8_t { Record, Refill, General };

// The next record of c for READ (code 3, no area) when it lies whole in the
// buffer; null otherwise, with *why Refill or General and nothing changed.
// The record stays valid until the next request for the file; the caller
// has made c the fcb's current file.
__attribute__((always_inline)) inline unsigned char* fioCut(fcb* f, ffc* c, Cut* why) {
  *why = Cut::General;
  if (!(c->status & kStOpen) || c->kind != FileKind::File || c->buf == nullptr || c->dirflags != 0) return nullptr;
  const int32_t rem = c->bufrem;
  unsigned char* cur = c->buf + c->bufpos;
  int32_t n = c->lrecl;
  int32_t delim = 0;
  if (c->recfm == kRecfmF) {
    if (rem <= 1 || rem < n) {
      *why = Cut::Refill;
      return nullptr;
    }
  } else if (c->recfm == kRecfmU) {
    if (c->eol != nullptr || c->eollen == 0 || (c->keyflags & kKfReposition) || (c->streamflags & kSfCard))
      return nullptr;
    if (rem <= 1) {
      *why = Cut::Refill;
      return nullptr;
    }
    const int32_t lrecl = n;
    const int64_t lim = int64_t(lrecl) + c->eollen;
    const int32_t limit = lim < rem ? int32_t(lim) : rem;
    int32_t tab;
    const int32_t k = lineEndScan(cur, limit, &tab);
    n = k;
    if (k == limit) {
      // A line longer than lrecl is cut there (general); otherwise the data
      // ran out before a line end.
      if (limit < lim) *why = Cut::Refill;
      return nullptr;
    }
    if (cur[k] == 10) {
      delim = 1;
    } else if (k > lrecl) {
      return nullptr;  // a CR past the longest line only marks the cut
    } else if (k == rem - 1) {
      *why = Cut::Refill;  // what follows the CR is not read yet
      return nullptr;
    } else {
      delim = cur[k + 1] == 10 ? 2 : 1;
    }
    if (n > lrecl || tab < n) return nullptr;  // a line cut at lrecl; TABs
    c->fileopts &= uint8_t(~kFoLineSplit);
    if (n > c->maxrec) c->maxrec = n;
  } else {
    return nullptr;
  }
  *why = Cut::Record;
  f->msg = nullptr;
  c->keyflags &= uint8_t(~kKfNoRecord);  // a record is read: an UPDATE may rewrite it
  c->recflags = 0;
  const int64_t addr = c->filepos - rem;
  c->bufpos += n + delim;
  c->bufrem = rem - (n + delim);
  c->delimlen = delim;
  c->reclen = n;
  c->recaddr = addr;
  c->recsize = n;
  c->rba = addr;  // F and U keep no descriptor word
  c->reccount++;
  return cur;
}

// The next record of f->curffc for READ (code 3, no area) when it is cut
// out of the buffer, after refills where the general request would refill.
// Null with *ended false: the general request must serve this read, and
// nothing has changed since the last refill, if any. Null with *ended true:
// a refill found the end of the data (f->msg null) or failed (f->msg holds
// the reported message), as the general request would have.
inline unsigned char* fioReadInBuffer(fcb* f, bool* ended) {
  ffc* c = f->curffc;
  *ended = false;
  for (;;) {
    Cut why;
    if (unsigned char* rec = fioCut(f, c, &why)) return rec;
    // The general request refills here and starts again; at the end of
    // the data it decides itself.
    if (why != Cut::Refill || (c->status & kStEndOfData)) return nullptr;
    f->msg = nullptr;
    c->keyflags &= uint8_t(~kKfNoRecord);
    c->recflags = 0;
    if (c->recfm == kRecfmU) c->fileopts &= uint8_t(~kFoLineSplit);
    if (fiorefill(f) == nullptr) {
      *ended = true;
      return nullptr;
    }
  }
}

// WRITE (code 10) of n bytes at area to f->curffc when the record goes into
// the buffer whole, after a flush where the general request would flush
// (only with mayFlush; without it a flush due is left to the caller).
// Null with *failed false: the general request must serve this write, and
// nothing has changed. Null with *failed true: the flush failed and was
// reported ("Write failed."), as the general request would have. Sets
// reclen to n, as the caller of the general request does.
inline unsigned char* fioWriteInBuffer(fcb* f, unsigned char* area, int32_t n, bool mayFlush, bool* failed) {
  ffc* c = f->curffc;
  *failed = false;
  if (!(c->status & kStOpen) || c->kind != FileKind::File || c->buf == nullptr || c->dirflags != 0 || n < 0 ||
      area == nullptr)
    return nullptr;
  int32_t m = n;      // bytes of the record
  int32_t took;       // bytes it takes in the buffer
  int32_t el = 0;
  if (c->recfm == kRecfmF) {
    took = c->lrecl;
    if (m > took) m = took;  // longer records are cut, uncounted
  } else if (c->recfm == kRecfmU && c->eol != nullptr && c->eollen > 0) {
    if (c->fileopts & kFoTrunc) {
      const unsigned char fill = c->fill;
      while (m > 0 && area[m - 1] == fill) --m;
    }
    if (m > c->lrecl) return nullptr;  // truncation is counted by the general request
    el = c->eollen;
    took = m + el;
  } else {
    return nullptr;
  }
  const bool full = int64_t(c->bufpos) + took > c->blksize;
  if (full && !mayFlush) return nullptr;
  f->msg = nullptr;
  c->reclen = n;
  if (full && fioflush(c) == 0) {
    fioreport(f, kMsgWriteFailed);
    *failed = true;
    return nullptr;
  }
  unsigned char* dst = c->buf + c->bufpos;
  std::memcpy(dst, area, size_t(m));
  if (el == 0) {
    if (m < took) std::memset(dst + m, c->fill, size_t(took - m));
    if (took > c->maxrec) c->maxrec = took;
  } else {
    dst[m] = static_cast<unsigned char>(c->eol[0]);
    for (int32_t j = 1; j < el; ++j) dst[m + j] = static_cast<unsigned char>(c->eol[j]);
    if (m > c->maxrec) c->maxrec = m;
  }
  c->bufpos += took;
  c->rba = c->filepos + c->bufpos;
  c->reccount++;
  return area;
}

}  // namespace rsf
