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

#include "fio/ffc.h"

namespace rsf {

// The first LF or CR among the n bytes at p, and the first TAB before it.
// Returns the offset of that LF or CR, or n when there is none; *tab gets the
// offset of the first TAB before the result, or the result itself when there
// is none. Reads only the n bytes.
inline int32_t lineEndScan(const unsigned char* p, int32_t n, int32_t* tab) {
  int32_t t = -1;
  int32_t i = 0;
#if defined(__SSE2__)
  // LF, CR and TAB are the only bytes below 14 that matter; a byte below 14
  // stops the vector pass and is looked at alone. Printable text has none.
  const __m128i top = _mm_set1_epi8(13);
  for (;;) {
    unsigned mask;
    int32_t at;
    if (i + 32 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
      const __m128i la = _mm_cmpeq_epi8(_mm_min_epu8(a, top), a);
      const __m128i lb = _mm_cmpeq_epi8(_mm_min_epu8(b, top), b);
      mask = unsigned(_mm_movemask_epi8(la)) | unsigned(_mm_movemask_epi8(lb)) << 16;
      at = i;
      i += 32;
    } else if (i + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, top), a)));
      at = i;
      i += 16;
    } else if (i < n && n >= 16) {
      // The last bytes: one load that ends at n, the bytes already seen
      // masked off.
      at = n - 16;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, top), a)));
      mask &= ~0u << (i - at);
      i = n;
    } else {
      break;
    }
    while (mask != 0) {
      const int32_t k = at + __builtin_ctz(mask);
      mask &= mask - 1;
      if (p[k] == 10 || p[k] == 13) {
        *tab = t >= 0 ? t : k;
        return k;
      }
      if (p[k] == 9 && t < 0) t = k;
    }
    if (i >= n) {
      *tab = t >= 0 ? t : n;
      return n;
    }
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

// The next record of c, read through f, when READ (code 3, no area) would
// cut it out of the buffer without a refill; null, with nothing changed,
// otherwise. The record stays valid until the next request for the file.
// The caller makes c f's current file when it gets a record.
inline unsigned char* fioReadInBuffer(fcb* f, ffc* c) {
  if (!(c->status & kStOpen) || c->kind != kKindFile || c->buf == nullptr || c->dirflags != 0) return nullptr;
  const int32_t rem = c->bufrem;
  if (rem <= 1) return nullptr;  // a refill is due, or the end
  unsigned char* cur = c->buf + c->bufpos;
  int32_t n;
  int32_t delim;
  if (c->recfm == kRecfmF) {
    n = c->lrecl;
    if (rem < n) return nullptr;
    delim = 0;
  } else if (c->recfm == kRecfmU) {
    if (c->eol != nullptr || c->eollen == 0 || (c->keyflags & kKfReposition) || (c->streamflags & kSfCard))
      return nullptr;
    const int32_t lrecl = c->lrecl;
    const int64_t lim = int64_t(lrecl) + c->eollen;
    const int32_t limit = lim < rem ? int32_t(lim) : rem;
    int32_t tab;
    const int32_t k = lineEndScan(cur, limit, &tab);
    if (k == limit) return nullptr;  // no line end in sight: a refill or a long line
    n = k;
    if (cur[k] == 10) {
      delim = 1;
    } else if (k > lrecl) {
      delim = 0;  // a CR past the longest line only marks the cut
    } else if (k == rem - 1) {
      return nullptr;  // what follows the CR is not read yet
    } else {
      delim = cur[k + 1] == 10 ? 2 : 1;
    }
    const bool split = n > lrecl;
    if (split) {
      n = lrecl;
      delim = 0;
    }
    if (tab < n) return nullptr;  // TABs are the general request's
    c->fileopts = split ? uint8_t(c->fileopts | kFoLineSplit) : uint8_t(c->fileopts & ~kFoLineSplit);
    if (n > c->maxrec) c->maxrec = n;
  } else {
    return nullptr;
  }
  f->msg = nullptr;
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

// WRITE (code 10) of n bytes at area to c, through f, when the record fits
// in the buffer as it is; null, with nothing changed, otherwise. Sets reclen
// to n, as the caller of the general request does; the caller makes c f's
// current file when the record is written.
inline unsigned char* fioWriteInBuffer(fcb* f, ffc* c, unsigned char* area, int32_t n) {
  if (!(c->status & kStOpen) || c->kind != kKindFile || c->buf == nullptr || c->dirflags != 0 || n < 0 ||
      area == nullptr)
    return nullptr;
  int32_t took;
  if (c->recfm == kRecfmF) {
    const int32_t lrecl = c->lrecl;
    if (c->bufpos + lrecl > c->blksize) return nullptr;  // a flush is due
    unsigned char* dst = c->buf + c->bufpos;
    const int32_t k = n < lrecl ? n : lrecl;  // longer records are cut, uncounted
    std::memcpy(dst, area, size_t(k));
    if (k < lrecl) std::memset(dst + k, c->fill, size_t(lrecl - k));
    if (lrecl > c->maxrec) c->maxrec = lrecl;
    took = lrecl;
  } else if (c->recfm == kRecfmU && c->eol != nullptr && c->eollen > 0) {
    int32_t m = n;
    if (c->fileopts & kFoTrunc) {
      const unsigned char fill = c->fill;
      while (m > 0 && area[m - 1] == fill) --m;
    }
    if (m > c->lrecl) return nullptr;  // truncation is counted by the general request
    const int32_t el = c->eollen;
    if (int64_t(c->bufpos) + m + el > c->blksize) return nullptr;
    unsigned char* dst = c->buf + c->bufpos;
    std::memcpy(dst, area, size_t(m));
    std::memcpy(dst + m, c->eol, size_t(el));
    if (m > c->maxrec) c->maxrec = m;
    took = m + el;
  } else {
    return nullptr;
  }
  f->msg = nullptr;
  c->reclen = n;
  c->bufpos += took;
  c->rba = c->filepos + c->bufpos;
  c->reccount++;
  return area;
}

}  // namespace rsf
