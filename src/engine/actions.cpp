#include "engine/actions.h"

#include <array>
#include <cstring>
#include <string>

#include "callib/rsfcall.h"
#include "compiler/verbs.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/arith.h"
#include "engine/dataops.h"
#include "engine/ioexec.h"
#include "engine/lendisp.h"
#include "engine/resolve.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "platform/process.h"

namespace rsf {

ReturnEntry* returnTop = nullptr;

namespace {

// The first entry of the return stack, made at the first GOSUB.
ReturnEntry* returnFirst = nullptr;

void resetReturnStack() {
  for (ReturnEntry* e = returnFirst; e != nullptr;) {
    ReturnEntry* next = e->next;
    kelgfree(e, "rt");
    e = next;
  }
  returnFirst = returnTop = nullptr;
}
const bool returnStackReset = registerReset(Layer::Engine, resetReturnStack);

StatementNode* currentStatement() { return program.current; }

ExecResult doGosub() {
  ReturnEntry* e;
  if (returnTop == nullptr) {
    if (returnFirst == nullptr) {
      returnFirst = static_cast<ReturnEntry*>(kelgcore(sizeof(ReturnEntry), 0, "rt1"));
    }
    e = returnFirst;
  } else {
    e = returnTop->next;
    if (e == nullptr) {
      e = static_cast<ReturnEntry*>(kelgcore(sizeof(ReturnEntry), 0, "rt"));
      e->prev = returnTop;
      returnTop->next = e;
    }
  }
  e->stmt = currentStatement();
  returnTop = e;
  return ExecResult::Jump;
}

ExecResult doReturn() {
  // More RETURNs than GOSUBs: there is no statement to go back to.
  if (returnTop == nullptr) logicerr(27010);
  program.current = returnTop->stmt;
  returnTop = returnTop->prev;
  return ExecResult::Done;
}

ExecResult doJump() { return ExecResult::Jump; }

ExecResult doFlag() {
  StatementNode* s = currentStatement();
  auto* f = static_cast<ffc*>(s->file);
  if (f == nullptr) logicerr(27011);  // resolution gives every FLAG a file
  f->dirflags |= kDfScan02;
  if (s->subcode == kFlagEod) f->dirflags |= kDfEndOfDirectory;
  return ExecResult::Done;
}

ExecResult doSpaceLine() {
  StatementNode* s = currentStatement();
  lstDestination(kDestListing);
  lstprint(nullptr, s->subcode, s->arg);
  return ExecResult::Done;
}

ExecResult doSleep() {
  sleepSeconds(currentStatement()->arg);
  return ExecResult::Done;
}

// An ending run (a STOPAFT left no input or output) stays ending: SUSP and
// START only switch between suspended and normal. Brought back to normal,
// the passes would go on without a READ, over the same record, for ever.
ExecResult doSusp() {
  if (runMode != kModeEnding) runMode = kModeSuspended;
  return program.startNode != nullptr ? ExecResult::ResumeAlt : ExecResult::EndOfJob;
}

ExecResult doStart() {
  // A START met in normal flow (also the last pass of an ending run) does
  // not count as executed.
  if (runMode != kModeSuspended) currentStatement()->execCount -= 1;
  if (runMode == kModeSuspended) runMode = kModeNormal;
  return ExecResult::Done;
}

ExecResult doEoj() { return ExecResult::EndOfJob; }

ExecResult doCancel() {
  errnote(513);
  return ExecResult::Failed;
}

bool isLiteral(const FieldRef* f) { return f->posKind == kPosAbsolute && !(f->posFlags & kFrSystemArea); }

// Where the area that holds a CALL parameter ends: the routines copy
// without knowing field lengths, so every byte they read or write must lie
// in the record area, the work area, cmw or the literal the parameter is.
// A literal's buffer is zero-filled behind its bytes, so its text ends at
// its first zero byte.
const unsigned char* areaEnd(const FieldRef* f, const unsigned char* p) {
  const unsigned char* rec = runNative.recordAddr;
  const int32_t recLen = recordAreaSize();
  if (rec != nullptr && p >= rec && p < rec + recLen) return rec + recLen;
  if (workAreaBlock != nullptr && p >= workAreaBlock && p < workAreaBlock + workAreaLen) {
    return workAreaBlock + workAreaLen;
  }
  if (cmw != nullptr && p >= cmw && p < cmw + kCmwSize) return cmw + kCmwSize;
  if (isLiteral(f)) return p + std::strlen(reinterpret_cast<const char*>(p));
  return p + (f->length > 0 ? f->length : 0);
}

// The source and every target must hold what the routine reads and writes.
bool callParmsFit(const char* name, unsigned char* const* parms, const FieldRef* const* refs, int count) {
  if (count == 0) return true;
  int32_t need;
  const unsigned char* src = parms[0];
  const unsigned char* srcEnd = areaEnd(refs[0], src);
  if (std::strcmp(name, "DUPSTR") == 0) {
    // The source text ends at a NUL inside its area (a literal's own
    // terminating zero counts); each target takes the text without it.
    const unsigned char* limit = isLiteral(refs[0]) ? srcEnd + 1 : srcEnd;
    const void* nul = std::memchr(src, 0, size_t(limit - src));
    if (nul == nullptr) return false;
    need = int32_t(static_cast<const unsigned char*>(nul) - src);
  } else if (std::strcmp(name, "DUP2") == 0 || std::strcmp(name, "BR14") == 0) {
    need = 2;
    if (srcEnd - src < need) return false;
  } else if (std::strcmp(name, "CALLTEST") == 0) {
    need = 1;
    if (srcEnd - src < need) return false;
  } else {
    return true;  // the library touches nothing for a name it does not know
  }
  for (int i = 1; i < count; ++i) {
    if (areaEnd(refs[i], parms[i]) - parms[i] < need) return false;
  }
  return true;
}

ExecResult doCall() {
  StatementNode* s = currentStatement();
  unsigned char* parms[kMaxCallParms + 1] = {};
  const FieldRef* refs[kMaxCallParms] = {};
  int count = 0;
  for (FieldRef* p = s->op4; p != nullptr; p = p->next) {
    if (count == kMaxCallParms || !resolveOrFail(p)) {
      errnote(547);
      return ExecResult::Failed;
    }
    refs[count] = p;
    parms[count++] = p->address;
    // The further terms of this parameter's position or length.
    while ((p->posFlags & kFrChained) || (p->lenFlags & kFrChained)) p = p->next;
  }
  if (count != s->arg) {
    errnote(547);
    return ExecResult::Failed;
  }
  const ffc* routine = static_cast<const ffc*>(s->file);
  if (routine == nullptr) logicerr(27012);  // the compiler names every CALL's routine
  if (!callParmsFit(routine->name, parms, refs, count)) {
    errnote(547);
    return ExecResult::Failed;
  }
  int r = rsfcall(routine->name, parms);
  if (r < 0) {
    errnote(567);
    return ExecResult::Failed;
  }
  rcraise(r);
  return ExecResult::Done;
}

ExecResult doSystem() {
  StatementNode* s = currentStatement();
  if (!resolveOrFail(s->op4)) return ExecResult::Done;
  // The command is the field's bytes, blanks included; a copy carries the
  // terminating zero so the record is not touched.
  std::string cmd(reinterpret_cast<const char*>(resolved.address), size_t(resolved.length));
  rsSetBE(kRsRetcms, runCommand(cmd.c_str()));
  return ExecResult::Done;
}

ExecResult doPrint() {
  StatementNode* s = currentStatement();
  if (s->opcode == kOpLog && (s->flags & kNfLogClear)) return ExecResult::Done;
  unsigned dest = kDestListing;
  if (s->opcode == kOpPlog) dest = kDestListing | kDestTerminal;
  if (s->opcode == kOpLog) dest = kDestTerminal;
  if (!resolveOrFail(s->op4)) return ExecResult::Done;
  const unsigned char* text = resolved.address;
  const int32_t textLen = resolved.length;
  const int before = pendingError();
  // The reply field is resolved before the text goes out: the listing only
  // writes where it is told.
  unsigned char* reply = nullptr;
  int32_t replyLen = 0;
  if (s->opcode == kOpLog && s->op2 != nullptr) {
    reply = lendisp(s->op2);
    replyLen = reply != nullptr ? resolved.length : 0;
  }
  lstDestination(dest);
  lstPrintLength(textLen);
  lstSetReply(reply, replyLen);
  lstprint(text, s->subcode, s->selid);
  lstSetReply(nullptr, 0);
  // Only an error of this print (the console of a reply) ends the run; one
  // left pending by an earlier condition waits for the summary.
  return before == 0 && pendingError() != 0 ? ExecResult::Failed : ExecResult::Done;
}

ExecResult doDummyWrite() { return ExecResult::Done; }

ExecResult doDummyRead() {
  io.currentInput = static_cast<ffc*>(currentStatement()->file);
  return ExecResult::EndOfFile;
}

// The statements the compiler refuses never reach a running program.
ExecResult notExecutable() { logicerr(27009); }

constexpr std::array<Executor, 256> kActions = [] {
  std::array<Executor, 256> t{};
  for (auto& e : t) e = notExecutable;
  t[kOpGosub] = doGosub;
  t[kOpReturn] = doReturn;
  t[kOpGoto] = doJump;
  t[kOpGotoGet] = doJump;
  t[kOpFlag] = doFlag;
  t[kOpSpace] = doSpaceLine;
  t[kOpLine] = doSpaceLine;
  t[kOpSleep] = doSleep;
  t[kOpSusp] = doSusp;
  t[kOpStart] = doStart;
  t[kOpEoj] = doEoj;
  t[kOpCall] = doCall;
  t[kOpCancel] = doCancel;
  t[kOpSystem] = doSystem;
  t[kOpPrint] = doPrint;
  t[kOpPlog] = doPrint;
  t[kOpLog] = doPrint;
  t[kOpDummyWrite] = doDummyWrite;
  t[kOpDummyRead] = doDummyRead;
  t[26] = assignValue;
  t[kOpPtrAssign] = assignValue;
  t[kOpLrecl] = assignValue;
  t[kOpRc] = assignValue;
  t[kOpGen] = generate;
  for (unsigned char op : {kOpAdd, kOpSub, kOpMult, kOpDiv}) t[op] = arithmetic;
  t[kOpMove] = moveModify;
  t[kOpAssign] = moveModify;
  t[kOpCmprs] = compressRecord;
  t[kOpExpand] = expandRecord;
  t[kOpTranslate] = translateField;
  t[kOpConvert] = convertStatement;
  t[kOpCvdate] = refreshDate;
  t[kOpTouch] = touchFile;
  return t;
}();
static_assert(kActions.size() == 256, "one action per opcode byte");

}  // namespace

ExecResult actionExecute() { return kActions[currentStatement()->opcode](); }

}  // namespace rsf
