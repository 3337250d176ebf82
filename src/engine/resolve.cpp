#include "engine/resolve.h"

#include <cstdlib>
#include <cstring>

#include "compiler/filedef.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "core/diag.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/ioexec.h"
#include "engine/lendisp.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/job.h"
#include "model/node.h"

namespace rsf {

unsigned char* workAreaBlock = nullptr;
int32_t workAreaLen = 0;
int32_t filesOpenedAtStart = 0;

namespace {
void resetResolution() {
  if (workAreaBlock != nullptr) kelgfree(workAreaBlock, "wrec");
  workAreaLen = 0;
  filesOpenedAtStart = 0;
}
const bool resolutionReset = registerReset(Layer::Engine, resetResolution);
}  // namespace

namespace {

constexpr int32_t kWorkSlack = 16;  // room for the guard text behind the work area

// One pending ELSE or ELSEIF while linking (tag "uml", released as "umlw").
struct ElseEntry {
  ElseEntry* below;
  StatementNode* node;
};


// The pointer tables: one slot per registered pointer name plus the end
// marker slot.
void buildPointerTables() {
  int32_t n = pointerNames.count;
  releasePointerNames();
  pointers.count = n;
  pointers.values = static_cast<int32_t*>(kelgcore((n + 1) * int32_t(sizeof(int32_t)), 0, "ptv"));
  pointers.values[n] = kPointerEnd;
  pointers.states = static_cast<unsigned char*>(kelgcore(n + 1, ' ', "ptw"));
  pointers.states[n] = 0;
}

// The end node: the last node when it is still empty, else a new one.
StatementNode* appendEndNode() {
  StatementNode* last = program.head;
  while (last != nullptr && last->next != nullptr) last = last->next;
  program.current = last;
  StatementNode* end = newStatementNode();
  end->kind = kKindEmpty;
  end->nextTrue = end->nextFalse = end->nextAlt = nullptr;
  program.endNode = end;
  return end;
}

void freeElseStack(ElseEntry*& top) {
  while (top != nullptr) {
    ElseEntry* below = top->below;
    kelgfree(top, "umlw");
    top = below;
  }
}

// Links every node to its successors, walking backwards from the node
// before the end node. A THEN block is a run of THEN statements entered
// when the chain is true; an ELSE statement pairs with the innermost open
// IF and continues after the construct; AND binds tighter than OR.
// Returns 0 or the error number (521).
int linkNodes(StatementNode* end) {
  StatementNode* after = end;
  StatementNode* onTrue = end;
  StatementNode* onFalse = end;
  StatementNode* thenStart = end;
  ElseEntry* stack = nullptr;
  for (StatementNode* n = end->prev; n != nullptr; n = n->prev) {
    n->nextFalse = onFalse;
    n->nextTrue = onTrue;
    if (isCondition(n) && stack != nullptr && n->next != nullptr &&
        (n->next->kind == kKindThen || n->next->kind == kKindThenIf)) {
      n->nextFalse = onFalse = stack->node;
      ElseEntry* below = stack->below;
      kelgfree(stack, "umlw");
      stack = below;
    }
    switch (n->kind) {
      case kKindPlain:
      case kKindIf:
        if (stack != nullptr) {
          freeElseStack(stack);
          return errnote(521);
        }
        after = onTrue = onFalse = n;
        break;
      case kKindThen:
        onTrue = thenStart = n;
        break;
      case kKindElse:
      case kKindElseIf: {
        onFalse = n;
        onTrue = after;
        // Tagged storage never comes back empty (exhaustion ends the process),
        // so the "no storage for the ELSE stack" error cannot arise here.
        auto* e = static_cast<ElseEntry*>(kelgcore(sizeof(ElseEntry), -1, "uml"));
        e->below = stack;
        e->node = n;
        stack = e;
        break;
      }
      case kKindAnd:
        onTrue = n;
        break;
      case kKindOr:
        onFalse = n;
        onTrue = thenStart;
        break;
      case kKindThenIf:
        onFalse = stack != nullptr ? stack->node : after;
        onTrue = thenStart = n;
        break;
      default:
        logicerr(7101);  // only the end node is empty, and it is not walked
    }
  }
  // ELSE statements left on the stack at the first node have no IF.
  if (stack != nullptr) {
    freeElseStack(stack);
    return errnote(521);
  }
  return 0;
}

bool isStartStatement(const StatementNode* n) { return isStatement(n) && n->opcode == kOpStart; }

// START: gives every node its restart successor for the suspended mode and
// puts the START copy of the primary READ at the head of the program.
void applyStart(StatementNode* end) {
  StatementNode* read = fileDefs.primaryRead;
  if (read == nullptr) {
    // START needs the primary input's READ to restart from.
    errnote(50);
    return;
  }
  const FieldRef* into = read->op4;
  if (into != nullptr && !(into->posKind == kPosConst && into->posValue == 0)) {
    errnote(50);
    return;
  }
  StatementNode* target = end;
  StatementNode* n = end->prev;
  while (n != nullptr) {
    if (!isStartStatement(n)) {
      n->nextAlt = target;
      n = n->prev;
      continue;
    }
    // Walk back through the construct that holds this START.
    bool passedFalseBranch = false;
    StatementNode* stop = n;
    for (StatementNode* m = n; m != nullptr; m = m->prev) {
      m->nextAlt = passedFalseBranch ? m->nextFalse : target;
      if (m->kind == kKindElse || m->kind == kKindElseIf || m->kind == kKindOr) {
        passedFalseBranch = true;
      }
      stop = m;
      if (m->kind == kKindPlain || m->kind == kKindIf) break;
    }
    target = stop;
    n = stop->prev;
  }
  auto* copy = static_cast<StatementNode*>(kelgcore(sizeof(StatementNode), 0, "CN"));
  *copy = *read;
  copy->selid = 0;
  copy->prev = nullptr;
  copy->next = program.head;
  copy->nextTrue = copy->nextFalse = copy->nextAlt = target;
  copy->execCount = 0;
  copy->failCount = 0;
  copy->flags &= static_cast<unsigned char>(~(kNfTimesActive | kNfRetired));
  program.head = copy;
  program.startNode = copy;
}

bool needsFile(const StatementNode* n) {
  if (n->opcode == kCondDir || n->opcode == kCondData || n->opcode == kCondEof) return true;
  return n->op1 != nullptr && n->op1->posKind == kPosInCount;
}

// Counts the output and action statements and gives FLAG statements and
// file conditions their default file. Returns 0 or 523/524.
int checkPass() {
  ffc* primary = fileDefs.primaryInput;
  int counted = 0;
  for (StatementNode* n = program.head; n != nullptr; n = n->next) {
    if (isStatement(n)) {
      if (isFileOutputOpcode(n->opcode) || isReportOpcode(n->opcode)) ++counted;
      if (n->opcode == kOpFlag && n->file == nullptr) {
        if (primary == nullptr) return errnote(523);
        n->file = primary;
      }
    } else if (isCondition(n) && needsFile(n)) {
      if (n->file == nullptr && primary != nullptr) {
        n->file = primary;
        n->cflags |= kCfFileDefaulted;
      }
      auto* f = static_cast<ffc*>(n->file);
      if (f == nullptr || f->opentype == 0) return errnote(523);
      if (n->opcode == kCondEof) f->status |= kStEofTested;
    }
  }
  if (counted == 0) return errnote(524);
  return 0;
}

// GOTO and GOSUB get the node their label names; GG the end node.
int labelPass(StatementNode* end) {
  for (StatementNode* n = program.head; n != nullptr; n = n->next) {
    if (!isStatement(n)) continue;
    if (n->opcode == kOpGoto || n->opcode == kOpGosub) {
      auto* label = static_cast<LabelEntry*>(n->file);
      if (label == nullptr || label->node == nullptr) {
        // The message names this statement: the statement that rcraise keeps
        // is the one the summary shows with the return code. RETCD is not
        // changed (it is raised to the value it already holds).
        program.current = n;
        rcraise(rsGetBE(kRsRetcd));
        return errnote(522);
      }
      n->file = label->node;
    } else if (n->opcode == kOpGotoGet) {
      n->file = end;
    }
  }
  return 0;
}

void allocateWorkArea() {
  int32_t workLen = rsGetNative(kRsWorkLen);
  int32_t len = workLen > 0 ? workLen : kDefaultWorkLen;
  workAreaBlock = static_cast<unsigned char*>(kelgcore(len + kWorkSlack, rsByte(kRsWorkFill), "wrec"));
  std::memcpy(workAreaBlock + len, kWorkGuard, sizeof(kWorkGuard));
  workAreaLen = len;
  setRecordLength(len);
  setRecordArea(workAreaBlock, len);
  runNative.workArea = workLen > 0 ? workAreaBlock : nullptr;
}

bool hasPath(const ffc* f) { return f->pth != nullptr && f->pth[0] != '\0'; }
bool isDeferred(const ffc* f) { return (f->fileopts & kFoDefer) != 0; }
bool isEntryFile(const ffc* f) { return (f->dirflags & kDfEntry) != 0; }
bool isRealFile(const ffc* f) { return (f->opentype & (0x01 | kOpenCall)) == 0; }

// Opens f at start. Returns 0 or 571 (its buffer released).
int openAtStart(ffc* f) {
  fcb* run = runNative.runFcb;
  run->curffc = f;
  if (kelfio(run, kFioOpen, nullptr, 0) == nullptr) {
    kelgfree(f->buf, "ffbfof");
    // The message names the file whose open failed, with the reason the
    // record I/O library gave.
    io.currentInput = f;
    return errnote(571);
  }
  return 0;
}

}  // namespace

void prepareFile(ffc* f) {
  const int32_t defaultBlk = rsGetNative(kRsDefaultBlksize);
  const ffc* primary = fileDefs.primaryInput;
  if (f->opentype & kOpenInput) {
    if (f->lrecl == 0 && f->blksize == 0) f->blksize = defaultBlk;
    if (std::strcmp(f->name, "SYSIN") == 0 && drv.currentLevel != nullptr &&
        drv.currentLevel->stream != nullptr) {
      f->stream = drv.currentLevel->stream;
      f->streamflags |= kSfStream;
    }
  } else if (f->opentype & kOpenOutput) {
    if (f->lrecl == 0 && f->blksize == 0) {
      f->blksize = primary != nullptr ? primary->blksize : defaultBlk;
    }
    if (f->recfm == kRecfmUnset) {
      if (f->lrecl != 0) {
        f->recfm = kRecfmF;
      } else if (primary != nullptr) {
        f->recfm = primary->recfm;
        f->dwlen = primary->dwlen;
        // The same text with this file's line end in place of the input's;
        // an input whose length is not known yet leaves it to the open.
        int32_t lrecl = primary->lrecl + primary->eollen - f->eollen;
        f->lrecl = primary->lrecl > 0 && lrecl > 0 ? lrecl : 0;
      }
    }
  }
  if (f->recfm == kRecfmUnset) {
    if (f->lrecl != 0) {
      f->recfm = kRecfmF;
    } else {
      f->recfm = kRecfmU;
      if (f->blksize == 0) f->blksize = defaultBlk;
    }
  }
  if (f->recfm != kRecfmF && f->blksize == 0) f->blksize = defaultBlk;
  if ((f->rdwopts & (kRoRdwKept | kRoNoRdw)) == 0) {
    f->rdwopts |= (rsByte(kRsFileDefaults) & kDefaultNoRdw) ? kRoNoRdw : kRoRdwKept;
  }
  if ((f->rdwopts & kRoNoRdw) == 0) {
    f->rdwopts |= kRoRdwKept;
    f->keypos += f->dwlen;
  }
  if (f->recfm != kRecfmU) {
    f->tabs = 0;
  } else if ((f->opentype & kOpenInput) && f->tabs > 0 && rsGetNative(kRsWorkLen) == 0) {
    errnote(578);
  }
}

int resolveProgram() {
  releaseTokenList();
  buildPointerTables();
  StatementNode* end = appendEndNode();
  if (linkNodes(end) != 0) return pendingError();
  program.firstExec = program.head;
  program.startNode = nullptr;
  bool hasStart = false;
  for (StatementNode* n = program.head; n != end; n = n->next) {
    if (isStartStatement(n)) hasStart = true;
  }
  if (hasStart) {
    runMode = kModeSuspended;
    applyStart(end);
  }
  if (checkPass() != 0) return pendingError();
  if (labelPass(end) != 0) return pendingError();
  program.current = nullptr;
  rsSetBE(kRsRetcd, 48);
  allocateWorkArea();

  if (runNative.runFcb == nullptr) runNative.runFcb = fcbnew();
  fcb* run = runNative.runFcb;
  ffc* primary = fileDefs.primaryInput;
  filesOpenedAtStart = 0;
  descriptorSkip = 0;
  if (primary != nullptr) {
    io.currentInput = primary;
    run->curffc = primary;
    prepareFile(primary);
    if (hasPath(primary) && !isDeferred(primary)) {
      if (openAtStart(primary) != 0) return pendingError();
    }
    if ((primary->rdwopts & kRoNoRdw) == 0) {
      if (primary->recfm == kRecfmV) descriptorSkip = 4;
      if (primary->recfm == kRecfmV2 || primary->recfm == kRecfmMfv) descriptorSkip = 2;
    }
  }
  ffc* files = run->ffclist;
  for (ffc* f = files; f != nullptr; f = f->next) {
    if (!isRealFile(f)) continue;
    if (f != primary) prepareFile(f);
    if (!isDeferred(f) && !isEntryFile(f)) ++filesOpenedAtStart;
  }
  if (pendingError() != 0) return pendingError();
  for (ffc* f = files; f != nullptr; f = f->next) {
    if (!isRealFile(f) || (f->status & kStOpen) || isDeferred(f) || isEntryFile(f)) continue;
    if (openAtStart(f) != 0) return pendingError();
  }
  return pendingError();
}

}  // namespace rsf
