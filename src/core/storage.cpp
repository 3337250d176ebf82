#include "core/storage.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/diag.h"
#include "core/logicerr.h"

namespace rsf {

StorageSwitches storageSwitches;

namespace {

// Layout of a guard area (head and tail are identical). With 8-byte links
// the two links fill the slots of two 4-byte links and the 8 reserved bytes,
// so the area stays 128 bytes with its text fields where they always were.
constexpr int kOffNext = 0;
constexpr int kOffPrev = 8;
constexpr int kOffSeq = 16;
constexpr int kOffHdrLen = 20;
constexpr int kOffReqLen = 24;
constexpr int kOffTotLen = 28;
constexpr int kOffPfx = 32;
constexpr int kPfxLen = 48;
constexpr int kOffAdr = 80;
constexpr int kAdrLen = 16;
constexpr int kOffId = 96;
constexpr int kIdLen = 32;
static_assert(kOffId + kIdLen == kGuardSize);
static_assert(sizeof(void*) <= 8);

constexpr int kNoRoundFrom = 64000;

int32_t gotSeq = 0;                  // successful allocations so far
int32_t relCount = 0;                // kelgfree calls so far
unsigned char* listFirst = nullptr;  // gcorelst: heap-block starts
unsigned char* listLast = nullptr;

unsigned char* loadPtr(const unsigned char* at) {
  unsigned char* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}
void storePtr(unsigned char* at, unsigned char* p) {
  std::memset(at, 0, 8);
  std::memcpy(at, &p, sizeof p);
}
int32_t loadInt(const unsigned char* at) {
  int32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void storeInt(unsigned char* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

// The tail of a guarded block lies in its last 128 bytes.
unsigned char* tailOf(unsigned char* block) {
  return block + loadInt(block + kOffTotLen) - kGuardSize;
}

// Sets a link in the head and in the tail, so they stay identical.
void setLink(unsigned char* block, int off, unsigned char* to) {
  storePtr(block + off, to);
  storePtr(tailOf(block) + off, to);
}

// The heap's own view of a block: its usable size as the heap records it,
// in memory order. Reading the bytes in front of the block would be reading
// outside it.
void pfxText(char* dst, const unsigned char* block) {
  uint64_t usable = block != nullptr ? malloc_usable_size(const_cast<unsigned char*>(block)) : 0;
  unsigned char raw[8] = {};
  std::memcpy(raw, &usable, sizeof usable);
  c2h(dst, kPfxLen, block != nullptr ? raw : nullptr, 8);
}

// The low 4 bytes of the block's address, in memory order.
void adrText(char* dst, const unsigned char* block) {
  unsigned char raw[sizeof(void*)];
  std::memcpy(raw, &block, sizeof block);
  c2h(dst, kAdrLen, raw, 4);
}

const char* tagOr(const char* tag) { return tag != nullptr ? tag : "NoDesc"; }

[[noreturn]] void lengthFailure(int32_t length, const char* tag) {
  std::fprintf(diag(), "kelgcore err: lenreqd=%ld  \"%s\" \n", static_cast<long>(length),
               tagOr(tag));
  endProcess(1);
}

}  // namespace

int parseStorageSwitch(const char* arg, const char** rest) {
  if (rest != nullptr) *rest = nullptr;
  if (arg == nullptr || std::strncmp(arg, "-cor", 4) != 0) return 0;
  const char* code = arg + 4;
  if (code[0] == '\0' || code[1] == '\0') return 0;
  StorageSwitches& s = storageSwitches;
  const char* after = code + 2;
  if (std::strncmp(code, "M1", 2) == 0) {
    s.traceGot = true;
  } else if (std::strncmp(code, "M2", 2) == 0) {
    s.traceRel = true;
  } else if (std::strncmp(code, "A4", 2) == 0) {
    // Accepted for compatibility; it changes nothing.
  } else if (std::strncmp(code, "HT", 2) == 0) {
    s.guards = true;
  } else if (std::strncmp(code, "NR", 2) == 0) {
    s.keep = true;
  } else if (std::strncmp(code, "TR", 2) == 0) {
    // Release numbers beyond 32 bits can never be reached; they saturate.
    int64_t number = 0;
    while (*after == '=' || (*after >= '0' && *after <= '9')) {
      if (*after != '=' && number <= INT32_MAX) number = number * 10 + (*after - '0');
      ++after;
    }
    int32_t point = number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
    if (s.trCount == 0) {
      s.toggle1 = point;
      s.toggle2 = 0;
    } else {
      s.toggle2 = point;
    }
    ++s.trCount;
  } else {
    return 0;
  }
  if (rest != nullptr && *after != '\0') *rest = after;
  return 1;
}

const char* c2h(char* dst, int dstSize, const void* src, int len) {
  static const char kTooSmall[] = "c2h: Destn too small for source.";
  if (dst == nullptr || dstSize <= 0) return kTooSmall;
  std::memset(dst, ' ', static_cast<size_t>(dstSize));
  dst[dstSize - 1] = '\0';
  if (len <= 0) {
    dst[0] = '\0';
    return dst;
  }
  int64_t needed = (len + 3) / 4 + 2 * static_cast<int64_t>(len) + (len + 15) / 16;
  if (needed > dstSize) return kTooSmall;
  if (src == nullptr) {
    dst[needed - 1] = '\0';
    return dst;
  }
  static const char kHex[] = "0123456789abcdef";
  const unsigned char* s = static_cast<const unsigned char*>(src);
  char* o = dst;
  for (int i = 0; i < len; ++i) {
    *o++ = kHex[s[i] >> 4];
    *o++ = kHex[s[i] & 0x0F];
    int done = i + 1;
    if (done % 4 == 0 || done == len) *o++ = ' ';
    if (done % 16 == 0 && done < len) *o++ = '\n';
  }
  *o = '\0';
  return dst;
}

int kelgcorv(const void* area, const char* where) {
  const unsigned char* given =
      area != nullptr ? static_cast<const unsigned char*>(area) - kGuardSize : nullptr;
  const char* problem = nullptr;
  bool found = false;
  unsigned char* before = nullptr;
  unsigned char* lastGood = nullptr;
  for (unsigned char* b = listFirst; b != nullptr; b = loadPtr(b + kOffNext)) {
    if (b == given) found = true;
    if (loadPtr(b + kOffPrev) != before) {
      problem = "prv ptr conflict.";
      break;
    }
    if (std::memcmp(b, tailOf(b), kGuardSize) != 0) {
      problem = "Head and Tail differ.";
      break;
    }
    lastGood = b;
    before = b;
  }
  if (problem == nullptr) {
    if (given != nullptr && !found) {
      problem = "Tail not found.";
    } else if (before != listLast) {
      problem = "Last found differs from gcorelst.";
    }
  }
  if (problem == nullptr) return 1;
  std::FILE* f = diag();
  std::fprintf(f, "** kelgcorv: %s: %s \n", where != nullptr ? where : "", problem);
  if (lastGood != nullptr) {
    char id[kIdLen + 1] = {};
    std::memcpy(id, lastGood + kOffId, kIdLen);
    std::fprintf(f, "             Last good = Got:%03d  id=%s \n",
                 static_cast<int>(loadInt(lastGood + kOffSeq)), id);
  } else {
    // The first block of the list failed: no block passed.
    std::fprintf(f, "             Last good = Got:000  id=(none) \n");
  }
  std::fflush(f);
  endProcess(8301);
}

void* kelgcore(int32_t length, int32_t fill, const char* tag) {
  if (length <= 0) lengthFailure(length, tag);
  kelgcorv(nullptr, "g1");
  const int guard = (storageSwitches.guards || listFirst != nullptr) ? kGuardSize : 0;
  int64_t total = static_cast<int64_t>(length) + 2 * guard;
  if (total < kNoRoundFrom) total = (total + 7) & ~int64_t{7};
  // The head records the total as a 32-bit number; a block it cannot
  // describe is treated as one the heap cannot give.
  // A zero fill comes from calloc, so a large block (an I/O buffer of a
  // big BLKSIZE) takes memory only where it is used.
  unsigned char* block = nullptr;
  if (total <= INT32_MAX) {
    block = static_cast<unsigned char*>(fill == 0 ? std::calloc(1, static_cast<size_t>(total))
                                                  : std::malloc(static_cast<size_t>(total)));
  }
  if (block == nullptr) {
    if (tag != nullptr) lengthFailure(length, tag);
    return nullptr;
  }
  if (fill > 0) std::memset(block, fill & 0xFF, static_cast<size_t>(total));

  ++gotSeq;
  // The head is built only when a guard area or the trace needs it, so an
  // ordinary run pays for nothing but the rounding and the fill.
  unsigned char head[kGuardSize] = {};
  if (guard == kGuardSize || storageSwitches.traceGot) {
    storeInt(head + kOffSeq, gotSeq);
    storeInt(head + kOffHdrLen, kGuardSize);
    storeInt(head + kOffReqLen, length);
    storeInt(head + kOffTotLen, static_cast<int32_t>(total));
    const char* id = tagOr(tag);
    size_t idLen = std::strlen(id);
    if (idLen > kIdLen - 1) idLen = kIdLen - 1;
    std::memcpy(head + kOffId, id, idLen);
    char adr[kAdrLen];
    adrText(adr, block);
    std::memcpy(head + kOffAdr, adr, kAdrLen);
    char pfx[kPfxLen];
    pfxText(pfx, block);
    std::memcpy(head + kOffPfx, pfx, kPfxLen);
  }

  if (guard == kGuardSize) {
    storePtr(head + kOffPrev, listLast);
    if (storageSwitches.guards) {
      std::memcpy(block, head, kGuardSize);
      std::memcpy(block + total - kGuardSize, head, kGuardSize);
    }
    if (listLast != nullptr) {
      setLink(listLast, kOffNext, block);
    } else {
      listFirst = block;
    }
    listLast = block;
  }
  if (storageSwitches.traceGot) {
    std::fprintf(diag(), "Got %04d: pfx=%s L=0x%04x    adr=%s id=%s \n", static_cast<int>(gotSeq),
                 reinterpret_cast<const char*>(head + kOffPfx), static_cast<unsigned>(total),
                 reinterpret_cast<const char*>(head + kOffAdr),
                 reinterpret_cast<const char*>(head + kOffId));
  }
  kelgcorv(nullptr, "g2");
  return block + guard;
}

int kelgfreeBlock(void** p, const char* tag) {
  StorageSwitches& s = storageSwitches;
  ++relCount;
  if ((s.toggle1 > 0 && relCount == s.toggle1) || (s.toggle2 > 0 && relCount == s.toggle2)) {
    s.keep = !s.keep;
  }
  unsigned char* area = p != nullptr ? static_cast<unsigned char*>(*p) : nullptr;
  // A guarded run treats every block as guarded, so that releasing a block
  // twice is caught by the list check rather than by the heap.
  const int guard = (s.guards || listFirst != nullptr) ? kGuardSize : 0;
  unsigned char* block = area != nullptr ? area - guard : nullptr;
  if (s.traceRel) {
    char pfx[kPfxLen];
    char adr[kAdrLen];
    pfxText(pfx, block);
    adrText(adr, block);
    const char* status = s.keep ? " (Kept)" : (area != nullptr ? "" : "NULL ptr");
    std::fprintf(diag(), "Rel %04d: pfx=%s  %-10s adr=%s id=%s \n", static_cast<int>(relCount), pfx,
                 status, adr, tagOr(tag));
  }
  if (area != nullptr) {
    if (guard == kGuardSize) {
      kelgcorv(area, "r1");
      unsigned char* next = loadPtr(block + kOffNext);
      unsigned char* prev = loadPtr(block + kOffPrev);
      if (prev != nullptr) {
        setLink(prev, kOffNext, next);
      } else {
        listFirst = next;
      }
      if (next != nullptr) {
        setLink(next, kOffPrev, prev);
      } else {
        listLast = prev;
      }
    }
    if (!s.keep) std::free(block);
  }
  if (p != nullptr) *p = nullptr;
  kelgcorv(nullptr, "r2");
  return 1;
}

StorageCounts storageCounts() { return StorageCounts{gotSeq, relCount}; }

void storagePhase(const char* name) {
  if (!storageSwitches.traceGot && !storageSwitches.traceRel) return;
  std::fprintf(diag(), "\n** %s **\n", name);
}

}  // namespace rsf
