// Tracked storage: every dynamic block of the program is taken by kelgcore
// and given back by kelgfree under a tag naming the object. Owns the
// storage-debugging switches (allocation and release traces, guard areas
// with the live-block list gcorelst and its verifier, keeping released
// blocks), their parsing from "-cor..." arguments, the phase markers and the
// small hex formatter c2h. Every line it writes goes to the diagnostic
// stream. What a block holds and how long it lives is the caller's affair.
#pragma once
#include <cstdint>

namespace rsf {

// Process-wide debugging settings. Set by parseStorageSwitch before the
// first allocation and not changed afterwards (the keep switch also flips
// at the keep-toggle points).
struct StorageSwitches {
  bool traceGot = false;  // M1: one "Got" line per allocation
  bool traceRel = false;  // M2: one "Rel" line per release
  bool guards = false;    // HT: 128-byte head and tail, blocks listed in gcorelst
  bool keep = false;      // NR: released blocks leave the list but stay allocated
  int32_t toggle1 = 0;    // TR: release counts at which keep flips; 0 = unset
  int32_t toggle2 = 0;
  int trCount = 0;  // TR switches seen so far
};
extern StorageSwitches storageSwitches;

// Size of each guard area and of the head kept in front of a guarded block.
constexpr int kGuardSize = 128;

// Recognises a storage switch: "-cor" (case-sensitive) followed at once by
// one of M1, M2, A4, HT, NR, TR; after TR a release number made of the
// digits that follow ('=' before or between them is skipped). Applies it to
// storageSwitches and returns 1. Text left after the code (or the number) is
// returned in *rest (pointing into arg) for the caller to scan as a further
// argument; *rest is null when nothing is left. Any other argument, "-cor"
// with another code included, returns 0, leaves the settings alone and sets
// *rest to null. rest may be null when the caller does not want the text.
int parseStorageSwitch(const char* arg, const char** rest);

// Takes length bytes under tag (at most 31 characters are kept; null means
// none). fill 0-255 sets every byte of the block first, a negative fill
// leaves what the heap gives. The block is 8-aligned. A length of 0 or below
// ends the process with exit status 1 after the "kelgcore err:" line; so does
// exhaustion when a tag is given. Without a tag, exhaustion returns null.
void* kelgcore(int32_t length, int32_t fill, const char* tag);

// Releases the block whose caller's area p addresses (null is accepted and
// only counted and traced) and sets p to null. The tag serves the trace only.
// Returns 1. The typed form below is what callers use.
int kelgfreeBlock(void** p, const char* tag);
template <typename T>
inline int kelgfree(T*& p, const char* tag) {
  void* v = const_cast<void*>(static_cast<const void*>(p));
  int r = kelgfreeBlock(&v, tag);
  p = nullptr;
  return r;
}

// Walks gcorelst. area, when not null, is a caller's area (as kelgcore
// returned it) that must be on the list. Returns 1 when the list is sound;
// otherwise writes the two "** kelgcorv:" lines naming `where` and ends the
// process with exit status 8301. Without guard areas the list is empty and
// the check passes.
int kelgcorv(const void* area, const char* where);

// Hex text of len source bytes: "%02x" per byte, a blank after every 4 bytes
// and after the last, a line feed after every 16 bytes when more follow, then
// a NUL. Needs ceil(len/4) + 2*len + ceil(len/16) bytes of dst. dst is first
// filled with blanks and NUL-terminated in its last byte. With src null the
// text is that many blanks less one. Returns dst, or the fixed text
// "c2h: Destn too small for source." when dst is too small.
const char* c2h(char* dst, int dstSize, const void* src, int len);

// Allocations and releases counted so far (the numbers of the trace lines).
struct StorageCounts {
  int32_t allocations;
  int32_t releases;
};
StorageCounts storageCounts();

// Writes "\n** <name> **\n" to the diagnostic stream while either trace is
// on, so traces can be placed in the run ("eon", "AA", "SS", "FF").
void storagePhase(const char* name);

}  // namespace rsf
