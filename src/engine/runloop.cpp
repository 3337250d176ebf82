#include "engine/runloop.h"

#include <cstring>

#include "compiler/filedef.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "engine/actions.h"
#include "engine/condeval.h"
#include "engine/ioexec.h"
#include "engine/lendisp.h"
#include "engine/progress.h"
#include "engine/resolve.h"
#include "engine/steps.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/node.h"

namespace rsf {

int32_t runMode = kModeNormal;
bool eojRequested = false;
bool abnormalEnd = false;

namespace {
void resetRunLoop() {
  runMode = kModeNormal;
  eojRequested = false;
  abnormalEnd = false;
}
const bool runLoopReset = registerReset(Layer::Engine, resetRunLoop);
}  // namespace

namespace {

bool isReadOf(const StatementNode* n, const ffc* f) {
  return isStatement(n) && (n->opcode == kOpRead || n->opcode == kOpDummyRead) && n->file == f;
}

// Ends the run: the loop stops at once at the end node.
void endRun() {
  if (program.current != nullptr) program.current->flags &= static_cast<unsigned char>(~kNfTimesActive);
  runMode = kModeEnding;
  program.current = program.endNode;
}

// Retires s (see retireStatement).
int retireNode(StatementNode* s) {
  if (s->flags & kNfRetired) return 1;
  if (s->opcode == kOpStart) {
    // A START in normal mode is never retired; the START statement itself
    // takes its count back when it runs in normal mode.
    if (runMode == kModeNormal) return 1;
    s->flags |= kNfRetired;
    StatementNode* h = s;
    while (h->kind != kKindPlain && h->kind != kKindIf && h->prev != nullptr) h = h->prev;
    for (StatementNode* n = program.head; n != nullptr; n = n->next) {
      if (n != h && n->nextAlt == h) n->nextAlt = h->nextAlt;
    }
    if (h == program.startNode) program.startNode = h->nextAlt;
  } else {
    s->flags |= kNfRetired;
  }

  StatementNode* t = s->nextTrue;
  StatementNode* a = s;
  if (t != nullptr && (t->kind == kKindEmpty || t->kind == kKindPlain || t->kind == kKindIf) &&
      s->prev != nullptr && isCondition(s->prev) && s->prev->nextFalse == t) {
    // s is the only statement its condition chain governs: the chain goes too.
    a = s->prev;
    while (a->prev != nullptr && isCondition(a->prev)) a = a->prev;
    StatementNode* before = a->prev;
    if (before != nullptr) {
      before->nextTrue = t;
    } else {
      program.firstExec = t;
    }
    t->prev = before;
  }
  // Nodes that followed a now follow what preceded it, so a later retire
  // finds the heads and condition chains of the program as it now runs.
  StatementNode* aPrev = a->prev;
  for (StatementNode* n = program.head; n != nullptr; n = n->next) {
    if (n->nextFalse == a) n->nextFalse = t;
    if (n->nextTrue == a) n->nextTrue = t;
    if (n->prev == a) n->prev = aPrev;
    if (isStatement(n) && (n->opcode == kOpGoto || n->opcode == kOpGosub) &&
        (n->file == a || n->file == s)) {
      n->file = t;
      // A jump to itself would loop for ever: it retires on its next run.
      if (t == n) n->stopAft = n->execCount;
    }
    if (n == program.endNode) break;
  }
  if (program.firstExec == s) program.firstExec = t;

  int inputs = 0;
  int outputs = 0;
  for (StatementNode* n = program.head; n != nullptr && n != program.endNode; n = n->next) {
    if (!isStatement(n) || (n->flags & kNfRetired)) continue;
    if (isIoOpcode(n->opcode)) {
      if (n->selid == 0) continue;
      if (n->opcode == kOpRead) {
        ++inputs;
      } else {
        ++outputs;
      }
    } else if (isReportOpcode(n->opcode)) {
      ++outputs;
    }
  }
  return inputs > 0 && outputs > 0 ? 1 : 0;
}

// The record area after the end of f: the work area when there is one,
// else the second line buffer of cmw filled with f's fill character.
void resetRecordAreaAfterEof(const ffc* f) {
  int32_t area;
  int32_t len;
  if (runNative.workArea != nullptr) {
    area = rsGetNative(kRsWorkLen);
    len = f->reclen;
    setRecordArea(runNative.workArea, area);
  } else {
    area = kLineBufLen;
    len = 80;
    std::memset(cmw + kLineBuf, f->fill, kLineBufLen);
    setRecordArea(cmw + kLineBuf, area);
  }
  if (len > area) len = area;
  setRecordLength(len);
}

// End of file on the current input file while s ran. Returns true when s
// must run again (the next file of a concatenation takes over).
bool endOfFile(StatementNode* s) {
  ffc* f = io.currentInput;
  s->flags &= static_cast<unsigned char>(~kNfTimesActive);
  s->execCount -= 1;
  if (f == nullptr) {
    endRun();
    return false;
  }
  f->status |= kStEndOfData;
  fcb* run = runNative.runFcb;

  ffc* n = f->next;
  if (n != nullptr && (n->dirflags & kDfEntry)) n = n->next;
  if (n != nullptr && (n->rdwopts & kRoCat)) {
    for (StatementNode* m = program.head; m != nullptr; m = m->next) {
      if (m->file != f) continue;
      if (isStatement(m) && m->opcode >= kOpRead) {
        m->file = n;
      } else if (isCondition(m) && (m->cflags & kCfFileDefaulted)) {
        m->file = n;
        if (m->opcode == kCondEof) n->status |= kStEofTested;
      }
    }
    run->curffc = f;
    kelfio(run, kFioClose, nullptr, 0);
    if (f->rdwopts & kRoPrimary) {
      f->rdwopts &= static_cast<uint8_t>(~kRoPrimary);
      n->rdwopts |= kRoPrimary;
      fileDefs.primaryInput = n;
      rsSetBE(kRsUxincnt, 0);
    }
    io.currentInput = n;
    run->curffc = n;
    n->rdwopts |= 0x08;  // reached through concatenation
    return true;
  }
  if ((f->rdwopts & kRoPrimary) && !(f->status & kStEofTested)) {
    endRun();
    return false;
  }
  if (!(f->keepopen & kKoKeepOpen)) {
    StatementNode* saved = program.current;
    for (StatementNode* m = program.head; m != nullptr && m != program.endNode; m = m->next) {
      if (!isReadOf(m, f)) continue;
      program.current = m;
      if (retireNode(m) == 0) runMode = kModeEnding;
    }
    program.current = saved;
  }
  resetRecordAreaAfterEof(f);
  program.current = s->nextTrue;
  return false;
}

// Runs statement s (kind 1-3) with its TIMES and STOPAFT rules and acts on
// the executor's result. A READ or WRITE step st runs in place of the I/O
// executor.
[[gnu::always_inline]] inline void dispatch(StatementNode* s, const Step* st) {
  if (s->times > 0) {
    s->timesLeft = s->times;
    s->flags |= kNfTimesActive;
  }
  if (runMode == kModeSuspended && s->opcode != kOpStart && s != program.startNode) {
    program.current = s->nextTrue;
    return;
  }
  for (;;) {
    s->execCount += 1;
    if (s->stopAft > 0 && s->execCount >= s->stopAft) {
      if (retireNode(s) == 0) runMode = kModeEnding;
    }
    const int32_t failedBefore = s->failCount;
    // The I/O executor below kOpFirstAction, the action executor from
    // there; a prepared step stands for the I/O executor.
    ExecResult r;
    const bool stepped = st != nullptr && (st->kind == StepKind::Read    ? runReadStep(s, &r)
                                           : st->kind == StepKind::Write ? runWriteStep(s, st, &r)
                                                                         : false);
    if (!stepped) r = isIoOpcode(s->opcode) ? ioExecute() : actionExecute();
    // RETURN makes its GOSUB the current statement.
    StatementNode* c = program.current;
    switch (r) {
      case ExecResult::Done:
        if ((c->flags & kNfTimesActive) && --c->timesLeft > 0) {
          if (c != s) st = nullptr;
          s = c;
          continue;
        }
        c->flags &= static_cast<unsigned char>(~kNfTimesActive);
        program.current = c->nextTrue;
        return;
      case ExecResult::Failed:
        // A failure that also counted as a field failure counts once: the
        // summary reports it through the error message.
        if (s->failCount > failedBefore) s->failCount -= 1;
        rcraise(44);
        abnormalEnd = true;
        endRun();
        return;
      case ExecResult::Jump:
        program.current = static_cast<StatementNode*>(s->file);
        return;
      case ExecResult::EndOfJob:
        eojRequested = true;
        endRun();
        return;
      case ExecResult::ResumeAlt:
        program.current = s->nextAlt;
        return;
      case ExecResult::EndOfFile:
        if (endOfFile(s)) continue;
        return;
      default:
        logicerr(22002);
    }
  }
}

// The loop over the nodes. With kSteps, a node of a shape prepared at run
// start runs its step, and a step whose case is not the plain one leaves
// the node to the general path; a program without steps runs the same loop
// without looking for them.
template <bool kSteps>
void runLoop() {
  const uint32_t shift = stepShift;
  const uintptr_t mask = stepMask;
  const Step* last = nullptr;  // the step of the node run last, if it had one
  while (program.current != nullptr) {
    StatementNode* s = program.current;
    const Step* st = nullptr;
    if constexpr (kSteps) {
      if (last != nullptr && last->next != nullptr && last->next->node == s) {
        st = last->next;
      } else {
        st = stepFor(s, shift, mask);
        if (last != nullptr) last->next = st;
      }
      last = st;
      const StepKind step = st != nullptr ? st->kind : StepKind::None;
      if (step == StepKind::Read) {
        if (runPlainRead(s)) continue;
      } else if (step == StepKind::Write) {
        if (runPlainWrite(s, st)) continue;
      } else if (step == StepKind::Compare) {
        if (runCompareStep(s, st)) continue;
        st = nullptr;
      } else {
        // The end node's hand-over, when the progress count does not come
        // due with it (then the general path below takes it).
        if (step == StepKind::End && runMode == kModeNormal && progressCountdown > 1) {
          --progressCountdown;
          program.current = program.firstExec;
          continue;
        }
        st = nullptr;  // the dispatch runs only READ and WRITE steps
      }
    }
    if (isCondition(s)) {
      evalCondition();
    } else if (isStatement(s)) {
      dispatch(s, st);
    } else if (--progressCountdown == 0) {
      progressTick();  // at the end node: the pass is not over yet, take it again
    } else if (runMode == kModeNormal) {
      program.current = program.firstExec;
    } else if (runMode == kModeSuspended) {
      program.current = program.startNode;
    } else {
      break;
    }
  }
}

}  // namespace

int retireStatement() { return retireNode(program.current); }

int runProgram() {
  rsSetBE(kRsRetcd, 0);
  const int32_t workLen = rsGetNative(kRsWorkLen);
  if (runNative.workArea != nullptr) setRecordArea(runNative.workArea, workLen);
  setRecordLength(workLen >= 1 && workLen <= 80 ? workLen : 80);
  program.current = runMode == kModeSuspended ? program.startNode : program.firstExec;
  if (fileDefs.primaryInput == nullptr) {
    // Without input the program makes exactly one pass.
    runMode -= 1;
    if (runMode != kModeEnding) logicerr(22001);
  }
  progressStart();
  prepareSteps();
  if (stepCount > 0) {
    runLoop<true>();
  } else {
    runLoop<false>();
  }
  progressEnd();
  return pendingError();
}

}  // namespace rsf
