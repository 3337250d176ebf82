/*
 * Decides the condition at program.current and then moves program.current to the branch that the
 * outcome selects. evalCondition clears condState, answers file-state and pointer tests itself and
 * passes comparisons to compare, which resolves op2 and then op1 through the shared resolved
 * record. From there a statement goes to the scan, the mask test, the numeric or the character
 * comparison, and these leave their outcome in condState.result. Scans and character comparisons
 * also move pointers through setPointerTo and setPointerNone, which later pointer tests read.
 * Operands that cannot be resolved or read make the condition false, so the false branch is taken.
 */
#include "engine/condeval.h"

#include <cstring>

#include "compiler/symbols.h"
#include "core/logicerr.h"
#include "core/numeric.h"
#include "core/reset.h"
#include "engine/convert.h"
#include "engine/lendisp.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"

namespace rsf {

// Replaced at the start of evalCondition, so it describes only the latest condition; a path that
// returns without setting result leaves it false.
CondState condState;
// Grows with every execution that cuts a mask, not once per statement, and runs on until the
// engine reset.
int32_t maskTruncCount = 0;

namespace {
void resetConditions() {
  condState = CondState{};
  maskTruncCount = 0;
}
// The bool exists only so that its initializer registers the reset before the run starts.
const bool conditionsReset = registerReset(Layer::Engine, resetConditions);
}  // namespace

namespace {

// Condition codes of the comparisons and mask tests.
constexpr unsigned char kEq = 1;
constexpr unsigned char kLt = 2;
constexpr unsigned char kGt = 3;
constexpr unsigned char kNe = 4;
constexpr unsigned char kGe = 5;
constexpr unsigned char kLe = 6;
constexpr unsigned char kOnes = 8;
constexpr unsigned char kMixed = 9;
constexpr unsigned char kZeros = 10;

constexpr unsigned char kCfScan = 0x08;
constexpr unsigned char kCfReverse = 0x20;
constexpr int32_t kMaxMask = 256;

constexpr unsigned char kStateByCondition = '%';

// diff counts by its sign alone. A code outside the six relations, such as a mask code, never
// holds.
bool opHolds(unsigned char code, int32_t diff) {
  if (diff == 0) return code == kEq || code == kGe || code == kLe;
  if (diff < 0) return code == kLt || code == kNe || code == kLe;
  return code == kGt || code == kNe || code == kGe;
}

int32_t sign(int diff) { return diff < 0 ? -1 : diff > 0 ? 1 : 0; }

bool isAbsolute(const FieldRef* f) { return f->posKind == kPosAbsolute || (f->posFlags & kFrAbsolute); }

// A field the test needs lies outside the record or work area.
void missingField(StatementNode* n) {
  // An equality test, or an op1 of length kind kLenAny, just comes out false; the other tests also
  // raise the return code to 6 and count in execCount. The caller's result is not touched here.
  if (n->opcode != kEq && n->op1->lenKind != kLenAny) {
    rcraise(6);
    n->execCount += 1;
  }
  if (n->cflags & kCfScan) setPointerNone(n->condPointer);
}

// Mask classes of one position against the mask, as condition codes.
bool maskMatches(unsigned char code, const unsigned char* data, const unsigned char* mask, int32_t len) {
  // A single byte has one class: with mask F0, data F5 is ones, 05 is zeros and 95 is mixed. A
  // zero mask byte selects no bits and matches no class.
  if (len == 1) {
    unsigned char m = mask[0];
    if (m == 0) return false;
    unsigned char b = data[0] & m;
    unsigned char cls = b == m ? kOnes : b == 0 ? kZeros : kMixed;
    return cls == code;
  }
  // A longer mask is judged as a whole. Mixed holds when one byte is partly on, or when one byte
  // is fully on and another fully off: mask F0 0F on data F0 00 is mixed although neither byte is.
  bool allOn = true;
  bool noneOn = true;
  bool anyFull = false;
  bool anyEmpty = false;
  for (int32_t i = 0; i < len; ++i) {
    unsigned char m = mask[i];
    unsigned char b = data[i] & m;
    if (b != m) allOn = false;
    if (b != 0) noneOn = false;
    if (b == 0) {
      anyEmpty = true;
    } else if (b == m) {
      anyFull = true;
    } else if (code == kMixed) {
      return true;  // some but not all of this byte's mask bits
    }
  }
  if (code == kOnes) return allOn;
  if (code == kZeros) return noneOn;
  return anyFull && anyEmpty;
}

// Mask test over count positions from start, step bytes apart. Returns the
// matching position or null.
const unsigned char* maskTest(unsigned char code, const unsigned char* start, int32_t count, int32_t step,
                              const unsigned char* mask, int32_t maskLen) {
  if (maskLen == 1 && mask[0] == 0) return nullptr;
  const unsigned char* p = start;
  for (int32_t i = 0; i < count; ++i, p += step) {
    if (maskMatches(code, p, mask, maskLen)) return p;
  }
  return nullptr;
}

// A mask longer than 256 bytes is cut to 256 (the summary warns).
int32_t maskLength(int32_t len) {
  if (len <= kMaxMask) return len;
  maskTruncCount += 1;
  rcraise(6);
  return kMaxMask;
}

// The numeric value of a resolved binary, packed or zoned operand. A zoned
// field is read as the zoned conversions read it (digits, an overpunched or
// written sign), not compared as characters.
bool numericValue(const FieldRef* f, const unsigned char* addr, int32_t len, int64_t* out) {
  // The type is tested before the length because the limits differ: binary takes 1 to 8 bytes,
  // packed up to kPackedMaxLen. A kFrValueOf operand carries its number in lenValue, so its
  // address and length are ignored.
  if (f->dataType == kTypeZoned) return zonedValue(addr, len, out);
  if (f->dataType == kTypeBinary) {
    if (f->posFlags & kFrValueOf) {
      *out = f->lenValue;
      return true;
    }
    if (len < 1 || len > 8) return false;
    return binload64(out, addr, len) == 0;
  }
  if (len < 1 || len > kPackedMaxLen) return false;
  return packbin64(out, addr, len) == 0;
}

// compare chose this path by op1's type alone, so op2's type is checked here. Both sides become
// 64-bit values, which lets fields of different type and length compare by value. kPtrDiff is left
// as it was.
void compareNumeric(StatementNode* n) {
  const FieldRef* op2 = n->op2;
  if (op2->dataType != kTypeBinary && op2->dataType != kTypePacked && op2->dataType != kTypeZoned) {
    errnote(901);
    condState.result = false;
    return;
  }
  int64_t left = 0;
  int64_t right = 0;
  if (!numericValue(n->op1, condState.left, condState.leftLen, &left) ||
      !numericValue(op2, condState.right, condState.rightLen, &right)) {
    // Invalid packed data or an unusable binary length: a data failure.
    rcraise(6);
    n->failCount += 1;
    condState.result = false;
    return;
  }
  condState.diff = left < right ? -1 : left > right ? 1 : 0;
  condState.result = opHolds(n->opcode, condState.diff);
}

// Compares the common length first, then the longer operand's tail against padChar: with a blank
// as pad, "AB" equals "AB  ". The first tail byte other than the pad makes the longer operand the
// greater one, whatever that byte is.
void compareCharacters(StatementNode* n) {
  const unsigned char* a = condState.left;
  const unsigned char* b = condState.right;
  const int32_t la = condState.leftLen;
  const int32_t lb = condState.rightLen;
  const int32_t common = la < lb ? la : lb;
  int32_t at = -1;
  int32_t diff = 0;
  if (std::memcmp(a, b, size_t(common)) != 0) {
    at = 0;
    while (a[at] == b[at]) ++at;
    diff = int32_t(a[at]) - int32_t(b[at]);
  } else if (la != lb) {
    const unsigned char pad = n->padChar;
    const unsigned char* longer = la > lb ? a : b;
    const int32_t longLen = la > lb ? la : lb;
    for (int32_t i = common; i < longLen; ++i) {
      if (longer[i] != pad) {
        at = i;
        diff = la > lb ? 1 : -1;
        break;
      }
    }
  }
  condState.diff = diff;
  if (at >= 0) {
    // The offset is applied to op1 even when op2 is the longer operand, so the pointer can lie
    // past op1's end.
    setPointerTo(kPtrDiff, a + at, isAbsolute(n->op1));
  } else {
    setPointerNone(kPtrDiff);
  }
  condState.result = opHolds(n->opcode, diff);
}

// Scans op1 for op2. op1Ok tells whether op1 resolved within the area.
void scan(StatementNode* n, bool op1Ok) {
  const FieldRef* op1 = n->op1;
  const int32_t step = n->stopAft > 0 ? n->stopAft : 1;
  const bool reverse = (n->cflags & kCfReverse) != 0;
  const unsigned char* start = op1->address;
  // Still op1's length, because compare resolved op1 last; another lendisp call before this point
  // would spoil it and resolved.requested.
  int32_t len = resolved.length;
  condState.left = start;
  condState.leftLen = len;
  unsigned char* area = runNative.recordAddr;
  const int32_t areaLen = recordAreaSize();
  if (!op1Ok) {
    if (len <= 0 || start == nullptr) {
      // An op1 with no usable bytes that still starts inside the record area is an ordinary "not
      // found"; only a start outside it counts as a missing field.
      const bool inside = start != nullptr && start >= area && start < area + areaLen;
      if (!inside) {
        missingField(n);
      } else {
        setPointerNone(n->condPointer);
      }
      condState.result = false;
      return;
    }
    if (reverse && step > 1) {
      // Keeps backward starts in step with the requested end after the cut. With 20 bytes
      // requested, 13 present and step 4, len becomes 13 + 3 - 4 = 12, so the last start is offset
      // 11, two steps before offset 19.
      len += (resolved.requested - len) % step - step;
      if (len <= 0) {
        setPointerNone(n->condPointer);
        condState.result = false;
        return;
      }
    }
  }
  const int32_t l2 = condState.rightLen;
  int32_t starts = len;
  // Otherwise len counts start positions and op2 may run past op1's end. With kLenAny op2 must fit
  // inside op1: 10 bytes searched for 3 give 8 starts instead of 10.
  if (op1->lenKind == kLenAny) {
    starts = len - l2 + 1;
    if (starts <= 0) {
      missingField(n);
      condState.result = false;
      return;
    }
  }
  // The searched bytes must stay in the record area, or, for an absolute
  // area, inside the area the operand names.
  const unsigned char* limit = isAbsolute(op1) ? start + condState.leftLen : area + areaLen;
  int32_t lastOff = starts - 1;
  // The last start at which all of op2 stays below limit: 10 bytes left and an op2 of 4 give
  // offset 6. The searches below read without further bounds checks and rely on this.
  const int64_t maxOff = int64_t(limit - start) - l2;
  if (lastOff > maxOff) lastOff = maxOff < 0 ? -1 : int32_t(maxOff);
  if (lastOff < 0) {
    missingField(n);
    condState.result = false;
    return;
  }
  const unsigned char* first = start;
  const unsigned char* last = start + lastOff;
  const int32_t steps = lastOff / step;
  const unsigned char* match = nullptr;
  const unsigned char* mask = condState.right;
  const unsigned char code = n->opcode;
  if (code == kOnes || code == kMixed || code == kZeros) {
    const int32_t ml = maskLength(l2);
    match = reverse ? maskTest(code, last, steps + 1, -step, mask, ml)
                    : maskTest(code, first, steps + 1, step, mask, ml);
  } else if (code == kEq && step == 1 && !reverse) {
    // memchr looks only at valid start positions, up to last; the memcmp may read beyond last but
    // stays below limit. It needs an op2 of at least one byte.
    const unsigned char* p = first;
    while (p <= last) {
      const void* hit = std::memchr(p, mask[0], size_t(last - p) + 1);
      if (hit == nullptr) break;
      p = static_cast<const unsigned char*>(hit);
      if (std::memcmp(p + 1, mask + 1, size_t(l2 - 1)) == 0) {
        match = p;
        break;
      }
      ++p;
    }
  } else {
    const unsigned char* p = reverse ? last : first;
    for (int32_t i = 0; i <= steps; ++i, p += reverse ? -step : step) {
      if (opHolds(code, sign(std::memcmp(p, mask, size_t(l2))))) {
        match = p;
        break;
      }
    }
  }
  if (match != nullptr) {
    setPointerTo(n->condPointer, match, false);
  } else {
    setPointerNone(n->condPointer);
  }
  condState.result = match != nullptr;
}

void compare(StatementNode* n) {
  FieldRef* op1 = n->op1;
  FieldRef* op2 = n->op2;
  if (op1 == nullptr || op2 == nullptr) logicerr(22101);  // a comparison has two operands
  // op2 goes first and its length is saved at once, since resolving op1 overwrites resolved and
  // scan reads op1's values from there.
  unsigned char* a2 = lendisp(op2);
  if (a2 == nullptr) {
    missingField(n);
    return;
  }
  condState.right = a2;
  condState.rightLen = resolved.length;
  unsigned char* a1 = lendisp(op1);
  condState.left = a1;
  condState.leftLen = resolved.length;
  if (n->cflags & kCfScan) {
    scan(n, a1 != nullptr);
    return;
  }
  if (a1 == nullptr) {
    missingField(n);
    return;
  }
  const unsigned char code = n->opcode;
  if (code == kOnes || code == kMixed || code == kZeros) {
    int32_t ml = maskLength(condState.rightLen);
    // The mask is applied to op1's bytes only.
    if (ml > condState.leftLen) ml = condState.leftLen;
    condState.result = ml > 0 && maskTest(code, a1, 1, 1, a2, ml) != nullptr;
    return;
  }
  if (code > kLe) {
    errnote(902);
    condState.result = false;
    return;
  }
  if (op1->dataType == kTypeBinary || op1->dataType == kTypePacked || op1->dataType == kTypeZoned) {
    compareNumeric(n);
    return;
  }
  compareCharacters(n);
}

bool pointerSet(const FieldRef* f) {
  if (f == nullptr) logicerr(22102);  // a pointer test names its pointer
  const int32_t k = f->posBase;
  // The default pointer must be refreshed before its state is read below.
  if (k == kPtrDefault) refreshDefaultPointer();
  if (k < 0 || k >= pointers.count) logicerr(22103);
  return (pointers.states[k] & kPtrSet) != 0;
}

}  // namespace

// Records the position as a record offset, where 1 to recordAreaSize() is inside. The default and
// difference pointers are also mirrored as the low 32 bits of the address. outsideAllowed matters
// for kPtrDiff alone: when false, its outside flag is dropped.
void setPointerTo(int32_t k, const unsigned char* addr, bool outsideAllowed) {
  if (k < 0 || k >= pointers.count) logicerr(22104);
  const int32_t off = recordOffset(addr);
  unsigned char state = kStateByCondition;
  if (off <= 0 || off > recordAreaSize()) state |= kPtrOutside;
  const uint32_t low = uint32_t(reinterpret_cast<uintptr_t>(addr));
  if (k == kPtrDefault) {
    rsSetBE(kRsUxatptr, int32_t(low));
    runNative.pointerCopy = low;
  } else if (k == kPtrDiff) {
    rsSetBE(kRsUxadiff, int32_t(low));
    if (!outsideAllowed) state &= static_cast<unsigned char>(~kPtrOutside);
  }
  pointers.values[k] = off;
  pointers.states[k] = state;
}

// Clears the mirrored addresses along with the table entry, so the two stay in agreement.
void setPointerNone(int32_t k) {
  if (k < 0 || k >= pointers.count) logicerr(22104);
  if (k == kPtrDefault) {
    rsSetBE(kRsUxatptr, 0);
    runNative.pointerCopy = 0;
  } else if (k == kPtrDiff) {
    rsSetBE(kRsUxadiff, 0);
  }
  pointers.values[k] = 0;
  pointers.states[k] = kPtrUnset;
}

void evalCondition() {
  StatementNode* n = program.current;
  condState = CondState{};
  ffc* f = static_cast<ffc*>(n->file);
  switch (n->opcode) {
    case kCondEof:
      condState.result = f != nullptr && (f->status & kStEndOfData);
      break;
    case kCondDir:
      condState.result = f != nullptr && (f->dirflags & kDfScan04);
      break;
    case kCondData:
      // Not the plain opposite of kCondDir: without a file both tests are false.
      condState.result = f != nullptr && !(f->dirflags & kDfScan04);
      break;
    case kCondPtr1:
      condState.result = !pointerSet(n->op1);
      break;
    case kCondPtr2:
      condState.result = pointerSet(n->op1);
      break;
    default:
      if (isComparisonOpcode(n->opcode)) compare(n);
      break;
  }
  if (condState.result) {
    program.current = n->nextTrue;
  } else {
    // A suspended run leaves a false condition by nextAlt; a true one goes to nextTrue in any
    // mode.
    program.current = runMode == kModeSuspended ? n->nextAlt : n->nextFalse;
  }
}

}  // namespace rsf
