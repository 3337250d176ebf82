#include "engine/steps.h"

#include <cstring>

#include "compiler/symbols.h"
#include "core/reset.h"
#include "engine/condeval.h"
#include "engine/ioexec.h"
#include "engine/keyread.h"
#include "engine/lendisp.h"
#include "engine/progress.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "fio/inbuffer.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"

namespace rsf {

Step stepTable[kStepSlots];
uint32_t stepShift = 0;
uintptr_t stepMask = 0;
int32_t stepCount = 0;

namespace {

void clearTable() { std::memset(static_cast<void*>(stepTable), 0, sizeof stepTable); }

// The nodes of the last job are gone; their addresses may come back.
void resetSteps() {
  clearTable();
  stepShift = 0;
  stepMask = 0;
  stepCount = 0;
}
const bool stepsReset = registerReset(Layer::Engine, resetSteps);

// Condition codes of the plain comparisons (EQ, LT, GT, NE, GE, LE).
constexpr unsigned char kCondFirst = 1;
constexpr unsigned char kCondLast = 6;
constexpr unsigned char kCfScanBit = 0x08;
constexpr unsigned char kStateByCondition = '%';

// Whether WRITE gets steps: not when the primary input keeps descriptor
// words, which a WRITE takes off its field.
bool writeSteps = false;

bool namesNodes(const FieldRef* f) {
  for (; f != nullptr; f = f->next) {
    if (f->posKind == kPosCn) return true;
    if (f->rangeEnd != nullptr && namesNodes(f->rangeEnd)) return true;
  }
  return false;
}

bool nodeNamesNodes(const StatementNode* n) {
  if (namesNodes(n->op1) || namesNodes(n->op2) || namesNodes(n->op3) || namesNodes(n->op4)) return true;
  if (n->callParms != nullptr) {
    for (FieldRef** p = n->callParms; *p != nullptr; ++p) {
      if (namesNodes(*p)) return true;
    }
  }
  return false;
}

// A field at a constant position in the record area, not a value.
bool constantPosition(const FieldRef* f) {
  return f != nullptr && f->posKind == kPosConst && (f->posFlags & (kFrValueOf | kFrChained)) == 0 &&
         f->posValue >= 0;
}

// A literal or a fixed area with a constant length, as lendisp serves it
// without the general path.
bool plainLiteral(const FieldRef* f) {
  if (f == nullptr || f->posKind != kPosAbsolute || (f->posFlags & (kFrValueOf | kFrChained)) != 0 ||
      f->lenKind != kLenConst || f->lenValue < 0 || f->address == nullptr)
    return false;
  const intptr_t off = reinterpret_cast<intptr_t>(f->address) - reinterpret_cast<intptr_t>(cmw);
  return cmw == nullptr || off < 0 || off >= kCmwSize || off + f->lenValue <= kCmwSize;
}

Step makeStep(const StatementNode* n) {
  Step st{};
  st.node = n;
  if (n->kind == kKindEmpty) {
    st.kind = StepKind::End;
    return st;
  }
  if (n->kind >= kKindPlain && n->kind <= kKindElse) {
    if (n->file == nullptr) return st;
    // Only files of the formats the steps serve get them; one whose records
    // the steps would hand to the general path every time gets none.
    const ffc* f = static_cast<const ffc*>(n->file);
    if (f->kind != FileKind::File || f->dirflags != 0) return st;
    const bool fixed = f->recfm == kRecfmF;
    if (n->opcode == kOpRead) {
      const bool lines = f->recfm == kRecfmU && f->eol == nullptr && f->eollen != 0 &&
                         (f->streamflags & kSfCard) == 0;
      if (!fixed && !lines) return st;
      // Keyed, positioned and addressed reads are the executor's.
      if (keyedRead(n) || (n->flags & kNfStartPos) != 0) return st;
      st.kind = StepKind::Read;
      return st;
    }
    if (n->opcode == kOpWrite && writeSteps) {
      if (!fixed && !(f->recfm == kRecfmU && f->eol != nullptr && f->eollen > 0)) return st;
      const FieldRef* from = n->op4;
      if (!constantPosition(from)) return st;
      if (from->lenKind == kLenConst && from->lenValue >= 0) {
        st.lenIsRecord = false;
      } else if ((from->lenKind == kLenLrecl || from->lenKind == kLenAny) &&
                 (from->lenFlags & (kFrNegative | kFrChained)) == 0) {
        st.lenIsRecord = true;
      } else {
        return st;
      }
      st.kind = StepKind::Write;
      st.pos = from->posValue;
      st.len = from->lenValue;
      return st;
    }
    return st;
  }
  // Conditions: a character comparison of a constant field with a literal
  // of the same length.
  if (n->opcode < kCondFirst || n->opcode > kCondLast || (n->cflags & kCfScanBit) != 0) return st;
  const FieldRef* a = n->op1;
  const FieldRef* b = n->op2;
  if (!constantPosition(a) || !plainLiteral(b) || a == b) return st;
  if (a->dataType == kTypeBinary || a->dataType == kTypePacked) return st;
  int32_t len;
  if (a->lenKind == kLenConst) {
    len = a->lenValue;
  } else if (a->lenKind == kLenOfOp2) {
    len = b->lenValue;
  } else {
    return st;
  }
  if (len != b->lenValue || len < 1) return st;
  if (pointers.values == nullptr || pointers.count <= kPtrDiff) return st;
  static constexpr uint8_t kHolds[kCondLast + 1] = {0, 0b010, 0b001, 0b100, 0b101, 0b110, 0b011};
  st.kind = StepKind::Compare;
  st.cond = kHolds[n->opcode];
  st.pos = a->posValue;
  st.len = len;
  st.lit = b->address;
  return st;
}

// Whether the nodes' slots under this shift and mask are all distinct. The
// table is empty before and after.
bool distinct(const StatementNode* head, const StatementNode* end, uint32_t shift, uintptr_t mask) {
  auto slotOf = [&](const StatementNode* n) -> Step& {
    return stepTable[(reinterpret_cast<uintptr_t>(n) >> shift) & mask];
  };
  bool apart = true;
  const StatementNode* marked = nullptr;  // the last node marked
  for (const StatementNode* n = head; n != nullptr; n = n->next) {
    if (slotOf(n).node != nullptr) {
      apart = false;
      break;
    }
    slotOf(n).node = n;
    marked = n;
    if (n == end) break;
  }
  for (const StatementNode* n = head; marked != nullptr && n != nullptr; n = n->next) {
    slotOf(n).node = nullptr;
    if (n == marked) break;
  }
  return apart;
}

}  // namespace

void prepareSteps() {
  resetSteps();
  int32_t count = 0;
  for (const StatementNode* n = program.head; n != nullptr; n = n->next) {
    if (nodeNamesNodes(n)) return;  // the program may write into its own nodes
    ++count;
    if (n == program.endNode) break;
  }
  if (program.startNode != nullptr && nodeNamesNodes(program.startNode)) return;
  if (count == 0 || count > kStepSlots / 2) return;
  // Both stay as resolution left them while the program runs.
  if (runNative.runFcb == nullptr) return;
  writeSteps = descriptorSkip == 0;

  // The smallest table and the shift that keep the nodes apart; nodes lie
  // some hundred bytes apart in the order they were made.
  uintptr_t size = 1;
  while (size < uintptr_t(count) * 2) size <<= 1;
  uint32_t shift = 0;
  uintptr_t mask = 0;
  bool found = false;
  for (; size <= kStepSlots && !found; size <<= 1) {
    for (uint32_t sh = 3; sh <= 9 && !found; ++sh) {
      if (distinct(program.head, program.endNode, sh, size - 1)) {
        shift = sh;
        mask = size - 1;
        found = true;
      }
    }
  }
  if (!found) {
    // Nodes that collide take the general path; the first one keeps its slot.
    shift = 4;
    mask = kStepSlots - 1;
  }
  stepShift = shift;
  stepMask = mask;
  for (const StatementNode* n = program.head; n != nullptr; n = n->next) {
    Step& slot = stepTable[(reinterpret_cast<uintptr_t>(n) >> shift) & mask];
    if (slot.node == nullptr) {
      slot = makeStep(n);
      if (slot.kind != StepKind::None && slot.kind != StepKind::End) ++stepCount;
    }
    if (n == program.endNode) break;
  }
  // The START node is a copy outside the list order when the list does not
  // reach it; it runs through the general path either way if it collides.
  if (const StatementNode* n = program.startNode; n != nullptr) {
    Step& slot = stepTable[(reinterpret_cast<uintptr_t>(n) >> shift) & mask];
    if (slot.node == nullptr) slot = makeStep(n);
  }
}

bool runReadStep(StatementNode* s, ExecResult* r) {
  ffc* f = static_cast<ffc*>(s->file);
  fcb* run = runNative.runFcb;
  if (f == nullptr || run == nullptr || (f->fileopts & kFoDsnName) != 0 || rsGetNative(kRsWorkLen) != 0)
    return false;
  // What the executor sets before it asks for the record; the general path
  // sets the same again when it takes over.
  io.currentInput = f;
  run->curffc = f;
  f->curlrecl = currentRecordLength;
  lst.shownFile = f;
  bool ended;
  unsigned char* rec = fioReadInBuffer(run, &ended);
  if (rec == nullptr) {
    if (!ended) return false;
    if (run->msg != nullptr) {
      *r = ioFail(537);
      return true;
    }
    setRecordLength(0);
    if ((f->status & kStNotFound) != 0) {
      ++s->failCount;
      rcraise(8);
    }
    *r = ExecResult::EndOfFile;
    return true;
  }
  const int32_t n = f->reclen;
  setRecordLength(n);
  if ((f->rdwopts & kRoPrimary) != 0) rsSetBE(kRsUxincnt, f->reccount);
  setRecordArea(rec, n);
  *r = ExecResult::Done;
  return true;
}

// The bytes a WRITE step writes: its field in the record area, false when
// the field does not lie wholly inside the area (the general path then
// takes the statement).
inline bool writeArea(const Step* st, unsigned char** addr, int32_t* len) {
  const int64_t n = st->lenIsRecord ? int64_t(currentRecordLength) + st->len : st->len;
  const int64_t p = st->pos;
  if (n < 0 || int64_t(rsGetNative(kRsRecordAreaSize)) - p < n) return false;
  *addr = runNative.recordAddr + p;
  *len = int32_t(n);
  return true;
}

bool runWriteStep(StatementNode* s, const Step* st, ExecResult* r) {
  ffc* f = static_cast<ffc*>(s->file);
  fcb* run = runNative.runFcb;
  if (f == nullptr || run == nullptr || (f->fileopts & kFoDsnName) != 0 || descriptorSkip != 0 ||
      rsGetNative(kRsWorkLen) != 0)
    return false;
  unsigned char* addr;
  int32_t len;
  if (!writeArea(st, &addr, &len)) return false;
  ffc* const before = run->curffc;
  run->curffc = f;
  bool failed;
  if (fioWriteInBuffer(run, addr, len, true, &failed) == nullptr && !failed) {
    run->curffc = before;
    return false;
  }
  FieldRef* from = s->op4;
  from->posFlags &= ~kFrAbsolute;
  from->address = addr;
  from->length = len;
  if (failed) {
    // A failed statement keeps its file as the current one, so that the
    // end of the run names it.
    io.currentInput = f;
    *r = ioFail(538);
    return true;
  }
  if ((f->rdwopts & kRoTruncated) != 0) {
    rcraise(5);
    f->rdwopts &= uint8_t(~kRoTruncated);
  }
  *r = ExecResult::Done;
  return true;
}

// Where the run goes after a node whose successor is n: the end node in the
// normal mode only counts the pass for the progress line and hands over to
// the first executable statement, so that step is taken here at once, unless
// the progress count comes due with it (the run loop then takes it).
inline StatementNode* after(StatementNode* n) {
  if (n != program.endNode || runMode != kModeNormal || progressCountdown <= 1) return n;
  --progressCountdown;
  return program.firstExec;
}

// Whether the dispatch would only count s and run its executor: no TIMES,
// no STOPAFT limit reached now, not suspended.
inline bool plainRun(const StatementNode* s) {
  return s->times <= 0 && runMode != kModeSuspended && (s->stopAft <= 0 || s->execCount + 1 < s->stopAft);
}

bool runPlainRead(StatementNode* s) {
  if (!plainRun(s)) return false;
  ffc* f = static_cast<ffc*>(s->file);
  fcb* run = runNative.runFcb;  // made before the steps
  if (f == nullptr || (f->fileopts & kFoDsnName) != 0 || rsGetNative(kRsWorkLen) != 0) return false;
  ffc* const before = run->curffc;
  run->curffc = f;
  Cut why;
  unsigned char* rec = fioCut(run, f, &why);
  if (rec == nullptr) {
    run->curffc = before;
    return false;
  }
  s->execCount += 1;
  io.currentInput = f;
  f->curlrecl = currentRecordLength;
  lst.shownFile = f;
  const int32_t n = f->reclen;
  setRecordLength(n);
  if ((f->rdwopts & kRoPrimary) != 0) rsSetBE(kRsUxincnt, f->reccount);
  setRecordArea(rec, n);
  s->flags &= static_cast<unsigned char>(~kNfTimesActive);
  program.current = after(s->nextTrue);
  return true;
}

bool runPlainWrite(StatementNode* s, const Step* st) {
  if (!plainRun(s)) return false;
  ffc* f = static_cast<ffc*>(s->file);
  fcb* run = runNative.runFcb;  // made before the steps; no descriptor skip
  if (f == nullptr || (f->fileopts & kFoDsnName) != 0 || rsGetNative(kRsWorkLen) != 0 ||
      (f->rdwopts & kRoTruncated) != 0)
    return false;
  unsigned char* addr;
  int32_t len;
  if (!writeArea(st, &addr, &len)) return false;
  ffc* const before = run->curffc;
  run->curffc = f;
  bool failed;
  if (fioWriteInBuffer(run, addr, len, false, &failed) == nullptr) {
    run->curffc = before;
    return false;
  }
  s->execCount += 1;
  FieldRef* from = s->op4;
  from->posFlags &= ~kFrAbsolute;
  from->address = addr;
  from->length = len;
  s->flags &= static_cast<unsigned char>(~kNfTimesActive);
  program.current = after(s->nextTrue);
  return true;
}

// The plain comparison: both operands inside their areas and of one
// length. Sets the DIFF pointer as the comparison does.
bool runCompareStep(StatementNode* s, const Step* st) {
  const int64_t p = st->pos;
  const int32_t len = st->len;
  if (int64_t(rsGetNative(kRsRecordAreaSize)) - p < len) return false;
  const unsigned char* a = runNative.recordAddr + p;
  const unsigned char* b = st->lit;
  int32_t at = 0;
  if (len == 1) {
    at = a[0] == b[0] ? 1 : 0;
  } else {
    while (at < len && a[at] == b[at]) ++at;
  }
  int32_t diff = 0;
  if (at < len) {
    diff = int32_t(a[at]) - int32_t(b[at]);
    const uint32_t low = uint32_t(reinterpret_cast<uintptr_t>(a + at));
    rsSetBE(kRsUxadiff, int32_t(low));
    pointers.values[kPtrDiff] = int32_t(p + at + 1);
    pointers.states[kPtrDiff] = kStateByCondition;
  } else {
    rsSetBE(kRsUxadiff, 0);
    pointers.values[kPtrDiff] = 0;
    pointers.states[kPtrDiff] = kPtrUnset;
  }
  // The condition's codes as the differences it holds for: bit 0 below,
  // bit 1 equal, bit 2 above.
  const int which = diff < 0 ? 0 : diff == 0 ? 1 : 2;
  const bool holds = ((st->cond >> which) & 1) != 0;
  program.current = holds ? after(s->nextTrue) : (runMode == kModeSuspended ? s->nextAlt : after(s->nextFalse));
  return true;
}

}  // namespace rsf
