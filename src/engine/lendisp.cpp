#include "engine/lendisp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/ioexec.h"
#include "fio/dirsvc.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/job.h"
#include "model/node.h"
#include "platform/paths.h"

namespace rsf {

Resolved resolved;
PointerTable pointers;
int32_t descriptorSkip = 0;

int32_t currentRecordLength = 0;

namespace {

// State of one resolution: a failure counts once, and the number of
// absolute terms decides whether the bounds check applies.
struct Resolution {
  bool failed = false;
  bool failCounted = false;
  int useCount = 0;
  // The block an absolute term of the program's own areas lies in; a field
  // based on it never reaches outside it (its length is cut like a field
  // at the end of the record area).
  const unsigned char* blockLo = nullptr;
  int64_t blockSize = 0;
};
Resolution res;

// The text a value-of operand resolves to; callers read the number from the
// operand's lenValue. Writable, so that a statement that writes through the
// address damages nothing but this text.
unsigned char valueText[] = "PtrVal set in lendisp.";
constexpr char kValueText[] = "PtrVal set in lendisp.";
static_assert(sizeof kValueText == sizeof valueText);

void resetLendisp() {
  resolved = Resolved{};
  if (pointers.values != nullptr) kelgfree(pointers.values, "ptv");
  if (pointers.states != nullptr) kelgfree(pointers.states, "ptw");
  pointers = PointerTable{};
  descriptorSkip = 0;
  currentRecordLength = 0;
  res = Resolution{};
  std::memcpy(valueText, kValueText, sizeof valueText);
}
const bool lendispReset = registerReset(Layer::Engine, resetLendisp);

bool currentIsCondition() {
  const StatementNode* n = program.current;
  return n != nullptr && isCondition(n);
}

void failure() {
  res.failed = true;
  if (res.failCounted) return;
  res.failCounted = true;
  StatementNode* n = program.current;
  if (n == nullptr) return;
  ++n->failCount;
  if (!isCondition(n)) rcraise(8);
}

unsigned char* areaStart() { return runNative.recordAddr; }

// The file the system names DSN, FN, FSIZE, ... speak of.
ffc* currentFile() { return runNative.runFcb != nullptr ? runNative.runFcb->curffc : nullptr; }

// 1-based offset of an absolute address from the byte before the record
// area, in full width: absolute terms need no bounds and may lie anywhere.
int64_t absoluteBase(const void* addr) {
  return int64_t(reinterpret_cast<intptr_t>(addr) - reinterpret_cast<intptr_t>(areaStart())) + 1;
}

unsigned char* dsnArea() {
  if (io.xdsn == nullptr) io.xdsn = static_cast<unsigned char*>(kelgcore(256, ' ', "xdsn"));
  unsigned char* a = io.xdsn;
  std::memset(a, ' ', 256);
  const ffc* f = currentFile();
  if (f == nullptr) {
    std::memcpy(a, "noDSN", 5);
    return a;
  }
  // path, name, "." and extension, then a blank; the area holds 255 of text.
  int n = 0;
  auto put = [&](const char* s) {
    if (s == nullptr) return;
    for (; *s != '\0' && n < 255; ++s) a[n++] = static_cast<unsigned char>(*s);
  };
  if ((f->fileopts & kFoDsnName) != 0 && f->dsn != nullptr) {
    put(f->dsn);
  } else {
    put(f->pth);
    put(f->name);
    if (f->ext[0] != '\0') {
      put(".");
      put(f->ext);
    }
  }
  return a;
}

// The 31-character volume label of the current file's drive, through the
// run's volume records. A file named without a path (a standard stream) is
// on the current drive; one without any name has no label.
unsigned char* volumeArea() {
  const ffc* f = currentFile();
  if (f == nullptr || runNative.runFcb == nullptr) return nullptr;
  const char* path = ((f->fileopts & kFoDsnName) != 0 && f->dsn != nullptr) ? f->dsn : f->pth;
  if (path == nullptr || (path[0] == '\0' && f->name[0] == '\0')) return nullptr;
  const char here[3] = {currentDrive(), ':', '\0'};
  // A path on a drive ("X:", or a drive list "DE:" whose first drive is
  // meant) or a share; anything else lies on the current drive.
  std::size_t letters = 0;
  while (std::isalpha(static_cast<unsigned char>(path[letters]))) ++letters;
  bool placed = (path[0] == '\\' && path[1] == '\\') || (letters > 0 && path[letters] == ':');
  const char* label = volumeLabelOf(runNative.runFcb, placed ? path : here);
  return reinterpret_cast<unsigned char*>(const_cast<char*>(label));
}

unsigned char* rbaArea() {
  if (io.rbaArea == nullptr) io.rbaArea = static_cast<unsigned char*>(kelgcore(8, 0, "rba"));
  const ffc* f = currentFile();
  uint64_t v = f != nullptr ? uint64_t(f->rba) : 0;
  for (int i = 7; i >= 0; --i) {
    io.rbaArea[i] = static_cast<unsigned char>(v);
    v >>= 8;
  }
  return io.rbaArea;
}

// Pointer k's value for a position or length term; a failure when the
// pointer has no value (unless the caller tolerates it).
int64_t pointerTerm(int32_t k, bool unsetFails, bool* outside) {
  *outside = false;
  if (pointers.values == nullptr || k < 0 || k >= pointers.count) logicerr(23003);
  unsigned char st = pointers.states[k];
  bool set = st != kPtrUnset && (st & kPtrSet) != 0;
  if (!set && unsetFails) {
    failure();
    return -1;
  }
  if (set && (st & kPtrOutside) != 0) *outside = true;
  return pointers.values[k];
}

int64_t positionOf(const FieldRef* t);

// Remembers the block that the system area of kind k, found at addr, lies in.
void noteBlock(unsigned char k, const void* addr) {
  const unsigned char* a = static_cast<const unsigned char*>(addr);
  const ffc* f = currentFile();
  switch (k) {
    case kPosFfc:
      res.blockLo = a;
      res.blockSize = int64_t(sizeof(ffc));
      break;
    case kPosCmw:
    case kPosKelname:
      res.blockLo = cmw;
      res.blockSize = kCmwSize;
      break;
    case kPosCn:
      res.blockLo = a;
      res.blockSize = int64_t(sizeof(StatementNode));
      break;
    case kPosParm:
      res.blockLo = a;
      res.blockSize = int64_t(std::strlen(drv.parm)) + 1;
      break;
    case kPosDsn:
      res.blockLo = a;
      res.blockSize = 256;
      break;
    case kPosFname:
      res.blockLo = a;
      res.blockSize = 8;
      break;
    case kPosFsize:
      res.blockLo = f != nullptr ? f->sizebe : a;
      res.blockSize = f != nullptr ? int64_t(sizeof f->sizebe) : 4;
      break;
    case kPosFhdr:
      res.blockLo = a;
      res.blockSize = 128;
      break;
    case kPosVolid:
      res.blockLo = a;
      res.blockSize = 32;
      break;
    default:  // the record address: an 8-byte area
      res.blockLo = io.rbaArea;
      res.blockSize = 8;
      break;
  }
}

// Adds an absolute term to the use count: +1, or -1 when subtracted.
void countAbsolute(const FieldRef* t) { res.useCount += (t->posFlags & kFrNegative) ? -1 : 1; }

int64_t positionOf(const FieldRef* t) {
  int64_t base = 0;
  bool outside = false;
  ffc* f;
  switch (t->posKind) {
    case kPosConst:
    case kPosImmediate:
      return t->posValue;
    case kPosInCount: {
      const StatementNode* n = program.current;
      f = n != nullptr ? static_cast<ffc*>(n->file) : nullptr;
      // A DIRDATA file counts the records of the entry it is reading.
      if (f != nullptr && f->kind == FileKind::Dir && (f->dirflags & kDfDirData) != 0) {
        if (const ffc* e = direntry(f); e != nullptr) return e->reccount;
      }
      return f != nullptr ? f->reccount : 0;
    }
    case kPosRc:
      return rsGetBE(kRsRetcd);
    case kPosLrecl:
    case kPosLreclValue:
      base = currentRecordLength;
      break;
    case kPosPtr0:
      refreshDefaultPointer();
      base = pointerTerm(0, true, &outside);
      break;
    case kPosPtr:
    case kPosDiff:
      base = pointerTerm(t->posBase, true, &outside);
      break;
    case kPosPtr0Value:
      refreshDefaultPointer();
      base = pointerTerm(0, !currentIsCondition(), &outside);
      break;
    case kPosPtrValue:
      base = pointerTerm(t->posBase, !currentIsCondition(), &outside);
      break;
    case kPosFfc:
    case kPosCmw:
    case kPosCn:
    case kPosKelname:
    case kPosParm:
    case kPosDsn:
    case kPosFname:
    case kPosFsize:
    case kPosFhdr:
    case kPosVolid:
    case kPosRba: {
      const void* addr = nullptr;
      switch (t->posKind) {
        case kPosFfc: {
          const StatementNode* n = program.current;
          f = (n != nullptr && !isCondition(n) && n->file != nullptr) ? static_cast<ffc*>(n->file)
                                                                        : currentFile();
          addr = f;
          break;
        }
        case kPosCmw:
          addr = cmw;
          break;
        case kPosCn:
          addr = program.current;
          break;
        case kPosKelname:
          addr = cmw != nullptr ? cmw + kRunState + 64 : nullptr;
          break;
        case kPosParm:
          addr = drv.parm;
          break;
        case kPosDsn:
          addr = dsnArea();
          break;
        case kPosFname:
          f = currentFile();
          addr = f != nullptr ? static_cast<const void*>(f->ddname) : "nofname ";
          break;
        case kPosFsize:
          f = currentFile();
          addr = f != nullptr ? static_cast<const void*>(f->sizebe + 4) : nullptr;
          break;
        case kPosFhdr:
          f = currentFile();
          addr = f != nullptr ? f->mfhdr : nullptr;
          break;
        case kPosVolid:
          addr = volumeArea();
          break;
        default:
          addr = rbaArea() + 4;
          break;
      }
      if (addr == nullptr) {
        failure();
        return -1;
      }
      noteBlock(t->posKind, addr);
      base = absoluteBase(addr);
      countAbsolute(t);
      break;
    }
    case kPosLine:
      base = lst.pageDepth - lst.linesLeft + 1;
      break;
    case kPosAbsolute:
      base = 1;
      countAbsolute(t);
      break;
    default:
      logicerr(23002);
  }
  if (res.failed) return -1;
  if (outside) countAbsolute(t);
  if ((t->posFlags & kFrNegative) != 0) base = -base;
  if ((t->posFlags & kFrChained) != 0 && t->next != nullptr) {
    int64_t rest = positionOf(t->next);
    if (res.failed) return -1;
    return base + rest;
  }
  return base + ((t->posFlags & kFrValueOf) != 0 ? t->posValue : t->posValue - 1);
}

int64_t lengthOf(const FieldRef* l, int64_t p, const unsigned char* addr);

int64_t lengthTerms(const FieldRef* l, int64_t p, const unsigned char* addr) {
  int64_t v;
  bool outside;
  switch (l->lenKind) {
    case kLenNone:
      return 0;  // a further term without a length part adds nothing
    case kLenLrecl:
    case kLenAny:
      v = currentRecordLength;
      break;
    case kLenPtr0:
      refreshDefaultPointer();
      v = pointerTerm(0, true, &outside);
      break;
    case kLenPtr:
      v = pointerTerm(l->lenBase, true, &outside);
      break;
    default:
      return lengthOf(l, p, addr);
  }
  if (res.failed) return -1;
  if ((l->lenFlags & kFrNegative) != 0) v = -v;
  if ((l->lenFlags & kFrChained) != 0 && l->next != nullptr) {
    int64_t rest = lengthTerms(l->next, p, addr);
    if (res.failed) return -1;
    return v + rest;
  }
  return v + l->lenValue;
}

int64_t lengthOf(const FieldRef* l, int64_t p, const unsigned char* addr) {
  switch (l->lenKind) {
    case kLenConst:
      return l->lenValue;
    case kLenLrecl:
    case kLenAny:
    case kLenPtr0:
    case kLenPtr:
      return lengthTerms(l, p, addr);
    case kLenRange: {
      const FieldRef* end = l->rangeEnd;
      if (end == nullptr) logicerr(23004);
      int64_t len;
      if (end->posKind == kPosAbsolute) {
        len = int64_t(reinterpret_cast<intptr_t>(end->address) - reinterpret_cast<intptr_t>(addr)) +
              1;
      } else {
        int saved = res.useCount;
        res.useCount = 0;
        int64_t pe = positionOf(end);
        res.useCount = saved;
        if (res.failed) return -1;
        len = pe - p + 1;
      }
      if (len < 1) {
        failure();
        return -1;
      }
      return len;
    }
    case kLenToEnd: {
      int64_t rest = int64_t(recordAreaSize()) - p;
      if (l->lenValue != 0 && l->lenValue < rest) return l->lenValue;
      return rest;
    }
    case kLenOfOp1:
    case kLenOfOp2: {
      const StatementNode* n = program.current;
      const FieldRef* other = n == nullptr ? nullptr : (l->lenKind == kLenOfOp1 ? n->op1 : n->op2);
      if (other == nullptr || other == l || other->lenKind == kLenOfOp1 ||
          other->lenKind == kLenOfOp2)
        logicerr(23001);
      return lengthOf(other, p, addr);
    }
    default:
      logicerr(23001);
  }
}

unsigned char* failed(FieldRef* f) {
  f->length = -1;
  f->address = nullptr;
  resolved.address = nullptr;
  resolved.length = -1;
  resolved.position = 0;
  return nullptr;
}

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

}  // namespace


int32_t recordOffset(const unsigned char* addr) {
  uint32_t before = uint32_t(reinterpret_cast<uintptr_t>(areaStart()) - 1);
  return int32_t(uint32_t(reinterpret_cast<uintptr_t>(addr)) - before);
}

void refreshDefaultPointer() {
  uint32_t ux = uint32_t(rsGetBE(kRsUxatptr));
  if (ux == runNative.pointerCopy) return;
  runNative.pointerCopy = ux;
  if (pointers.values == nullptr || pointers.count < 1) return;
  if (ux == 0) {
    pointers.states[0] = kPtrUnset;
    return;
  }
  // The field holds the low 32 bits of an address: the wrap-around
  // difference from the byte before the record area is exact within 2 GiB.
  uint32_t before = uint32_t(reinterpret_cast<uintptr_t>(areaStart()) - 1);
  int32_t off = int32_t(ux - before);
  pointers.values[0] = off;
  pointers.states[0] = (off >= 1 && off <= recordAreaSize()) ? '!' : '#';
}

unsigned char* lendispGeneral(FieldRef* f) {
  res = Resolution{};
  int64_t p = positionOf(f);
  if (res.failed) return failed(f);

  if ((f->posFlags & kFrValueOf) != 0) {
    f->lenValue = clamp32(p);
    resolved.position = 1;
    resolved.address = valueText;
    resolved.length = 4;
    resolved.requested = 4;
    return resolved.address;
  }

  if (f->posKind == kPosAbsolute) {
    int64_t len = lengthOf(f, 0, f->address);
    if (res.failed || len < 0) {
      if (!res.failed) failure();
      return failed(f);
    }
    resolved.requested = clamp32(len);
    // A named area of cmw with a length known only now (P HEAD LEN L) ends
    // at the end of the block, as a field ends at the end of the record area.
    intptr_t off = reinterpret_cast<intptr_t>(f->address) - reinterpret_cast<intptr_t>(cmw);
    if (cmw != nullptr && off >= 0 && off < kCmwSize && off + len > kCmwSize) {
      len = kCmwSize - off;
      const StatementNode* n = program.current;
      if (n != nullptr && !isCondition(n) && isFieldActionOpcode(n->opcode)) failure();
    }
    f->length = clamp32(len);
    resolved.address = f->address;
    resolved.length = f->length;
    resolved.position = -1;
    return f->address;
  }

  // An absolute term may lie in another block: form the address by integer
  // arithmetic rather than by stepping a pointer out of its object.
  unsigned char* addr =
      reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(areaStart()) + uintptr_t(p));
  int64_t len = lengthOf(f, p, addr);
  if (res.failed || len < 0) {
    if (!res.failed) failure();
    return failed(f);
  }
  resolved.requested = clamp32(len);
  if (res.useCount == 1) {
    f->posFlags |= kFrAbsolute;
    if (res.blockLo != nullptr) {
      int64_t off = int64_t(reinterpret_cast<intptr_t>(addr) - reinterpret_cast<intptr_t>(res.blockLo));
      if (off < 0 || off >= res.blockSize) {
        failure();
        return failed(f);
      }
      if (off + len > res.blockSize) {
        len = res.blockSize - off;
        const StatementNode* n = program.current;
        if (n != nullptr && !isCondition(n) && isFieldActionOpcode(n->opcode)) failure();
      }
    }
  } else if (res.useCount != 0) {
    failure();
    return failed(f);
  } else {
    f->posFlags &= ~kFrAbsolute;
    if (p < 0) {
      failure();
      return failed(f);
    }
    int64_t room = int64_t(recordAreaSize()) - p;
    if (room < len) {
      len = room;
      if (len <= 0) {
        failure();
        return failed(f);
      }
      const StatementNode* n = program.current;
      if (currentIsCondition()) {
        f->address = addr;
        f->length = clamp32(len);
        resolved.address = nullptr;
        resolved.length = f->length;
        resolved.position = clamp32(p + 1);
        return nullptr;
      }
      if (n != nullptr && isFieldActionOpcode(n->opcode)) failure();
    }
  }
  f->address = addr;
  f->length = clamp32(len);
  resolved.address = addr;
  resolved.length = f->length;
  resolved.position = clamp32(p + 1);
  return addr;
}


}  // namespace rsf
