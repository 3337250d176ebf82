#include "compiler/statement.h"

#include <cctype>
#include <cstring>

#include "compiler/condition.h"
#include "compiler/ctlinput.h"
#include "compiler/cursor.h"
#include "compiler/operand.h"
#include "compiler/options.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "compiler/verbs.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

CompilerState compilerState;
LabelEntry* labelHead = nullptr;

namespace {

constexpr int kPrefixLen = 10;  // carriage control and statement number of the echo line
constexpr int kJoinMax = 256;   // a joined text this long always gets its own block
// A field of the statement tails: a position (P/POS with a length, n AT p,
// or a position alone, whose length the tail completes).
constexpr uint32_t kFieldOptions = opLengthFirst | opAt | opPositionOnly;

bool fromControlLine() { return drv.controlLineCount > 0 && !drv.fromCommandLine; }

bool isEnd(const tk* t) { return t == nullptr || (t->markFlags & tk::endOfList) != 0; }

bool inStatementBuffer(const char* p) {
  return cmw != nullptr && p >= reinterpret_cast<char*>(cmw + kStmtBuf) &&
         p < reinterpret_cast<char*>(cmw + kStmtBuf + kStmtBufLen);
}

bool inLineBuffer(const char* p, int32_t len) {
  return cmw != nullptr && p != nullptr && len >= 0 &&
         p >= reinterpret_cast<char*>(cmw + kLineBuf + kPrefixLen) &&
         p + len <= reinterpret_cast<char*>(cmw + kLineBuf + kLineBufLen);
}

// The letters of t as typed, when its text lost them to the upper-casing of
// words: a substituted value carries them; a word standing where it was
// written finds them in the line buffer. Null when the text is as typed
// (quoted, hex, an environment value) or nothing keeps the letters.
const char* typedLetters(const tk* t) {
  if (const char* typed = tkTypedText(t)) return typed;
  if ((t->lexFlags & tk::word) == 0 || (t->markFlags & tk::foreign) != 0 ||
      (t->bldFlags & tk::ownText) != 0 || !inLineBuffer(t->linePos, t->len))
    return nullptr;
  return t->linePos;
}

// A copy of t's typed letters for a symbol value (tag "eqd"; it lives as
// long as the value), or null when t has none.
char* typedValueCopy(const tk* t) {
  const char* typed = typedLetters(t);
  if (typed == nullptr) return nullptr;
  char* c = static_cast<char*>(kelgcore(t->len + 1, 0, "eqd"));
  if (t->len > 0) std::memcpy(c, typed, size_t(t->len));
  return c;
}

// Marks t consumed without the cursor's symbol bookkeeping: for tokens this
// module retires itself (joined pieces, EQU values, NOP words).
void retire(tk* t, bool counted) {
  if ((t->lexFlags & tk::consumed) != 0) return;
  bool visible = !tkHidden(t);
  t->lexFlags |= tk::consumed;
  if (counted && visible) --tokState.tokensLeft;
}

// ---------------------------------------------------------------------------
// Joining split pieces.

// Joins t with the pieces that follow it (each `continued` piece takes the
// next one). Returns t.
tk* joinPieces(tk* t) {
  // The pieces: t and each one a `continued` piece points on to.
  int64_t total = 0;
  tk* last = t;
  bool anyTyped = false;
  for (tk* p = t;; p = p->next) {
    total += p->len;
    last = p;
    // A substituted value without a typed copy (an environment value, a
    // quoted value) is as it was given; the written pieces beside it keep
    // their letters only in the line buffer, which a joined text no longer
    // points into. Either way the joined word needs a typed copy.
    if (p->typedText != nullptr || (p->markFlags & tk::foreign) != 0) anyTyped = true;
    if ((p->bldFlags & tk::continued) == 0 || isEnd(p->next)) break;
  }
  int len = int(total);
  // In place only from the start of the written word (its first piece), so
  // the text cannot run past the word's own bytes.
  bool inPlace = len <= t->origLen && t->linePos != nullptr && len < kJoinMax && inStatementBuffer(t->text) &&
                 (t->bldFlags & (tk::ownText | tk::wasSplit)) == tk::wasSplit;
  char local[kJoinMax];
  char* out = inPlace ? local : static_cast<char*>(kelgcore(len + 1, 0, "unch"));
  // A substituted piece keeps its typed letters in the joined word too. The
  // pieces of a quoted word were never upper-cased: their text is as typed
  // (and their line positions may lie left of it by the squeezed quotes).
  char* typed = anyTyped ? static_cast<char*>(kelgcore(len + 1, 0, "unct")) : nullptr;
  bool quotedWord = (t->lexFlags & (tk::quoted | tk::hex)) != 0;
  int at = 0;
  bool foreignText = (t->markFlags & tk::foreign) != 0;
  uint8_t lastJoin = t->bldFlags & tk::joinNext;
  for (tk* p = t;; p = p->next) {
    if (p->len > 0) std::memcpy(out + at, p->text, size_t(p->len));
    if (typed != nullptr && p->len > 0) {
      const char* from = quotedWord ? tkTypedText(p) : typedLetters(p);
      std::memcpy(typed + at, from != nullptr ? from : p->text, size_t(p->len));
    }
    at += p->len;
    if (p != t) {
      if ((p->markFlags & tk::foreign) != 0) foreignText = true;
      lastJoin = p->bldFlags & tk::joinNext;
      if ((p->markFlags & tk::valueToken) == 0) p->lexFlags |= tk::consumed;
      --tokState.splitCount;
    }
    if (p == last) break;
  }
  out[len] = 0;
  if (inPlace) {
    // Written back where the word stood, so the statement and line buffers
    // keep their correspondence.
    std::memcpy(t->text, local, size_t(len) + 1);
  } else {
    if ((t->bldFlags & tk::ownText) != 0) kelgfree(t->text, "tkcd");
    t->text = out;
    t->bldFlags |= tk::ownText;
  }
  t->len = len;
  if (typed != nullptr) {
    if (t->ownTyped) kelgfree(t->typedText, "tkcd");
    t->typedText = typed;
    t->typedLen = len;
    t->ownTyped = true;
  }
  if (foreignText) t->markFlags |= tk::foreign;
  t->bldFlags =
      static_cast<uint8_t>((t->bldFlags & ~(tk::wasSplit | tk::continued | tk::joinNext)) | lastJoin);
  return t;
}

// The text of t and the pieces that continue it, end to end, into out.
int joinedText(const tk* t, char* out, int cap) {
  int len = 0;
  for (const tk* p = t;; p = p->next) {
    if (len + p->len >= cap) return -1;
    std::memcpy(out + len, p->text, size_t(p->len));
    len += p->len;
    if ((p->bldFlags & tk::continued) == 0 || isEnd(p->next)) break;
  }
  out[len] = 0;
  return len;
}

// ---------------------------------------------------------------------------
// Symbol substitution.

// The empty value that ENVFAIL NUL/CANCEL and a replacement text stand for.
tk envFailValue;

// Puts copies of the value tokens of sym in place of the reference ref.
// Returns the last copy, after which the walk goes on.
tk* substitute(tk* ref, SymbolEntry* sym) {
  tk* value = sym->value;
  bool undefinedEnv =
      sym->kind == kSymEnv && (sym->symFlags & kSymUndefined) != 0 && (sym->symFlags & kSymRedefined) == 0;
  if (undefinedEnv) {
    std::memset(&envFailValue, 0, sizeof envFailValue);
    envFailValue.lexFlags = tk::word;
    envFailValue.markFlags = tk::symbolRef | tk::valueEnd | tk::valueToken;
    static char empty[1] = {0};
    envFailValue.text = empty;
    if (runOptions.envFail == EnvFail::Text && runOptions.envFailText != nullptr) {
      envFailValue.text = runOptions.envFailText;
      envFailValue.len = runOptions.envFailLen;
    }
    value = &envFailValue;
  }
  if (value == nullptr) logicerr(3301);
  // The list must close with an end mark.
  {
    const tk* v = value;
    while (v->next != nullptr && v != &envFailValue) v = v->next;
    if ((v->markFlags & tk::valueEnd) == 0) logicerr(3301);
  }

  const tk saved = *ref;  // the reference as it was written
  bool refContinued = (saved.bldFlags & tk::continued) != 0;

  // A piece of the same written word before the reference stands on its own
  // from here on, unless the value is only an end mark.
  tk* before = ref->prev;
  if (before != nullptr && (before->bldFlags & tk::continued) != 0 &&
      (value->markFlags & tk::valueEnd) == 0) {
    before->text[before->len] = 0;
    before->bldFlags = static_cast<uint8_t>((before->bldFlags & ~tk::continued) ^ tk::joinNext);
    ++tokState.tokensLeft;
  }

  // The reference is replaced; it no longer counts.
  if (!tkHidden(ref)) --tokState.tokensLeft;
  tk* after = ref->next;
  tk* slot = ref;
  bool prevEmpty = true;
  bool first = true;
  for (const tk* v = value; v != nullptr; v = (v == &envFailValue) ? nullptr : v->next) {
    if (!first) {
      tk* n = newTokenSlot();
      n->prev = slot;
      n->next = after;
      slot->next = n;
      if (after != nullptr) after->prev = n;
      slot = n;
    } else {
      if ((slot->bldFlags & tk::ownText) != 0) kelgfree(slot->text, "tkcd");
      if (slot->ownTyped) kelgfree(slot->typedText, "tkcd");
    }
    slot->text = v->text;
    slot->len = v->len;
    // Shared with the value, which lives for the run.
    slot->typedText = v->typedText;
    slot->typedLen = v->typedLen;
    slot->ownTyped = false;
    slot->linePos = saved.linePos;
    slot->origLen = saved.origLen;
    slot->lexFlags = static_cast<uint8_t>(v->lexFlags & ~(tk::consumed | tk::last | tk::bad));
    uint8_t mf = static_cast<uint8_t>(
        (v->markFlags & ~(tk::valueToken | tk::afterEquals | tk::afterComma | tk::endOfList)) | tk::foreign);
    if ((mf & (tk::symbolRef | tk::valueEnd)) == (tk::symbolRef | tk::valueEnd)) {
      mf = static_cast<uint8_t>(mf & ~(tk::symbolRef | tk::valueEnd));
    }
    if (first || prevEmpty) mf |= saved.markFlags & (tk::afterEquals | tk::afterComma);
    slot->markFlags = mf;
    uint8_t bf = 0;
    if (refContinued) bf |= tk::joinNext;
    bool lastValue = v->next == nullptr || v == &envFailValue;
    if (lastValue && (v->markFlags & tk::symbolRef) != 0) {
      bf |= saved.bldFlags & (tk::wasSplit | tk::continued);
      slot->lexFlags |= saved.lexFlags & tk::quoted;
    }
    slot->bldFlags = bf;
    if (!tkHidden(slot)) ++tokState.tokensLeft;
    prevEmpty = slot->len == 0;
    first = false;
  }
  const tk* lastV = value;
  while (lastV != &envFailValue && lastV->next != nullptr) lastV = lastV->next;
  if ((lastV->markFlags & tk::symbolRef) == 0 && refContinued) ++tokState.tokensLeft;
  if (saved.lexFlags & tk::last) slot->lexFlags |= tk::last;
  return slot;
}

// Whether a found symbol is put in place of t.
bool replaces(const tk* t, const SymbolEntry* sym) {
  if (sym == nullptr) return false;
  if ((t->lexFlags & tk::quoted) != 0 && sym->kind == kSymEqu) return false;
  bool env = sym->kind == kSymEnv && (sym->symFlags & kSymRedefined) == 0;
  if (env && runOptions.noEnvVar) return false;
  if (env && (sym->symFlags & kSymUndefined) != 0 && runOptions.envFail == EnvFail::Same) return false;
  return true;
}

void substituteAll() {
  tk* t = tokState.head;
  if (t == nullptr) return;
  // EQU's own name is never replaced.
  if (!isEnd(t) && (t->lexFlags & tk::word) != 0 && t->len == 3 && std::memcmp(t->text, "EQU", 3) == 0) {
    t = t->next;
    while (!isEnd(t) && (t->bldFlags & tk::continued) != 0) t = t->next;
    if (!isEnd(t)) t = t->next;
  }
  while (!isEnd(t)) {
    if ((t->lexFlags & tk::comment) != 0) break;
    if ((t->lexFlags & tk::consumed) != 0 || !tkHasToken(t)) {
      t = t->next;
      continue;
    }
    if ((t->bldFlags & tk::wasSplit) != 0) {
      char whole[kStmtBufLen + 1];
      int n = joinedText(t, whole, int(sizeof whole));
      if (n >= 0 && (findSymbol(whole, n) != nullptr || tokState.tokenTotal == 1)) joinPieces(t);
    }
    SymbolEntry* sym = findSymbol(t->text, t->len);
    if (replaces(t, sym)) t = substitute(t, sym);
    t = t->next;
  }
}

void joinAll() {
  for (tk* t = tokState.head; !isEnd(t); t = t->next) {
    if ((t->lexFlags & tk::consumed) != 0 && (t->markFlags & tk::valueToken) == 0) continue;
    if ((t->bldFlags & tk::continued) != 0) joinPieces(t);
  }
}

// ---------------------------------------------------------------------------
// Statement-wide words.

// NOPCTL takes effect after this line: the line that switches it on is
// still listed when it is not the first control line.
void listCurrentLine() {
  if (drv.controlLineCount > 1 && !compilerState.nopCtl) lstprint(cmw + kLineBuf, kPtNumbered, 0);
}

void statementWideWords() {
  for (tk* t = tokState.head; !isEnd(t); t = t->next) {
    if ((t->lexFlags & (tk::consumed | tk::comment)) != 0 || !tkHasToken(t)) continue;
    if (t->len >= 2 && t->text[0] == '%' && (t->lexFlags & tk::quoted) == 0 && fromControlLine() &&
        t->text[1] >= '1' && t->text[1] <= '9' && t->text[1] - '0' > drv.positionalCount) {
      tokState.cur = t;
      errnote(152);
      return;
    }
    if (t->len < 3 || std::memcmp(t->text, "NOP", 3) != 0 || !canMatchKeyword(t)) continue;
    if (matchesAlias(t, "NOPTOT,NOPSUM")) {
      compilerState.nopTot = true;
    } else if (matchesAlias(t, "NOP,NOPRINT")) {
      compilerState.nopTot = true;
      listCurrentLine();
      compilerState.nopCtl = true;
    } else if (matchesAlias(t, "NOPCTL")) {
      listCurrentLine();
      compilerState.nopCtl = true;
    } else {
      continue;
    }
    tokState.cur = t;
    consume();
  }
}

// Words that stand alone as statements and are therefore no labels.
constexpr const char* kOneWordStatements =
    "E,R,L,GG,PR,EL,END,EOJ,LOG,PRT,RET,WTO,PLOG,QUIT,STOP,ELSE,DUMMY,PDUMP,PRINT,PUNCH,SPACE,"
    "CANCEL,PRTCTL,REPORT,RETURN";

bool isOneWordStatement(const tk* t) {
  if (t->len > 6 || (t->lexFlags & tk::quoted) != 0) return false;
  return matchesAlias(t, kOneWordStatements);
}

// ---------------------------------------------------------------------------
// Statement kinds without a node.

void compileEnd() {
  cmw[kLineBuf] = static_cast<unsigned char>(compilerState.spacingChar);
  compilerState.spacingChar = '0';
  if (matchKeyword("FAIL") != nullptr) matchKeyword("EOJ");
  compilerState.prevKind = kKindEnded;
}

void compileCancel() {
  compilerState.prevKind = kKindEnded;
  compilerState.cancelled = true;
  // As many messages as stop the reading: the run is not started.
  msgState.reported = 999;
}

void compileInclude() {
  tk* t = current();
  if (t == nullptr) {
    errnote(156);
    return;
  }
  // A word keeps its typed letters in the line buffer; a quoted name is its
  // own text (the line still holds its doubled quotes).
  const char* name = tkTypedText(t);
  if (name == nullptr) {
    const bool asWritten = (t->lexFlags & tk::word) != 0 && (t->markFlags & tk::foreign) == 0 &&
                           inLineBuffer(t->linePos, t->len);
    name = asWritten ? t->linePos : t->text;
  }
  openIncludeLevel(name, t->len);
  if (pendingError() != 0) return;
  consume();
  compilerState.includePending = true;
}

// A copy of t for a symbol's value list: its own text (tag "eqd"), no place
// in the line, marked as a value token.
tk* copyValueToken(const tk* t) {
  tk* c = newTokenSlot();
  c->text = static_cast<char*>(kelgcore(t->len + 1, 0, "eqd"));
  if (t->len > 0) std::memcpy(c->text, t->text, size_t(t->len));
  c->len = t->len;
  // The line the value was written on is gone by the time it is used.
  c->typedText = typedValueCopy(t);
  c->typedLen = c->typedText != nullptr ? t->len : 0;
  c->linePos = nullptr;
  c->origLen = 0;
  c->lexFlags = static_cast<uint8_t>(t->lexFlags & ~(tk::consumed | tk::last | tk::bad | tk::comment));
  c->markFlags = static_cast<uint8_t>((t->markFlags & ~tk::endOfList) | tk::valueToken);
  c->bldFlags = static_cast<uint8_t>(t->bldFlags & ~tk::ownText);
  return c;
}

tk* emptyValueMark(uint8_t marks) {
  tk* c = newTokenSlot();
  c->text = static_cast<char*>(kelgcore(1, 0, "eqd"));
  c->lexFlags = tk::word;
  c->markFlags = static_cast<uint8_t>(marks | tk::valueToken);
  return c;
}

void appendValue(tk** head, tk** tail, tk* c) {
  c->prev = *tail;
  c->next = nullptr;
  if (*tail != nullptr) {
    (*tail)->next = c;
  } else {
    *head = c;
  }
  *tail = c;
}

void compileEqu() {
  tk* name = current();
  if (name == nullptr) {
    errnote(31);
    return;
  }
  SymbolEntry* existing = findSymbol(name->text, name->len);
  bool redefineEnv = false;
  if (existing != nullptr) {
    if (existing->kind != kSymEnv || (existing->symFlags & kSymRedefined) != 0) {
      errnote(82);
      return;
    }
    redefineEnv = true;
  }
  if ((name->lexFlags & tk::word) == 0 || (name->lexFlags & tk::quoted) != 0 || tokState.tokensLeft < 2) {
    errnote(31);
    return;
  }
  SymbolEntry* sym = existing;
  if (redefineEnv) {
    sym->symFlags |= kSymRedefined;
  } else {
    addSymbol(name->text, name->len);
    sym = symbols.current;
    sym->kind = fromControlLine() ? kSymEqu : kSymCommand;
  }
  consume();

  tk* head = nullptr;
  tk* tail = nullptr;
  if (!redefineEnv && sym->kind == kSymEqu) appendValue(&head, &tail, emptyValueMark(tk::symbolRef));
  bool firstTaken = false;
  for (tk* t = tokState.cur; !isEnd(t); t = t->next) {
    if ((t->lexFlags & (tk::consumed | tk::comment)) != 0 || !tkHasToken(t)) continue;
    bool isMark = (t->markFlags & (tk::symbolRef | tk::valueEnd)) != 0;
    bool selfRef = t->len == sym->nameLen && std::memcmp(t->text, sym->name, size_t(t->len)) == 0;
    if (selfRef) {
      tokState.cur = t;
      errnote(31);
    }
    if (redefineEnv) {
      if (!firstTaken && !isMark) {
        tk* v = sym->value;
        int n = selfRef ? 1 : t->len;
        char* text = static_cast<char*>(kelgcore(n + 1, 0, "eqd"));
        std::memcpy(text, selfRef ? "0" : t->text, size_t(n));
        v->text = text;
        v->len = n;
        v->typedText = selfRef ? nullptr : typedValueCopy(t);
        v->typedLen = v->typedText != nullptr ? n : 0;
        firstTaken = true;
      }
    } else {
      tk* c = copyValueToken(t);
      if (selfRef) {
        c->text[0] = '0';
        c->text[1] = 0;
        c->len = 1;
        if (c->typedText != nullptr) kelgfree(c->typedText, "eqd");
        c->typedLen = 0;
      }
      appendValue(&head, &tail, c);
      if (!isMark) ++sym->count;
    }
    retire(t, true);
  }
  tokState.cur = nullptr;
  if (redefineEnv) {
    sym->symFlags = static_cast<uint8_t>(sym->symFlags & ~kSymUndefined);
    return;
  }
  if (sym->kind == kSymEqu) {
    appendValue(&head, &tail, emptyValueMark(tk::valueEnd));
  } else if (tail != nullptr) {
    tail->markFlags |= tk::symbolRef | tk::valueEnd | tk::valueToken;
  }
  sym->value = head;
}

// ---------------------------------------------------------------------------
// Statement tail.

void readCallParms(StatementNode* n) {
  if (pendingError() != 0) return;
  int count = 0;
  FieldRef* prevTerm = nullptr;
  while (rewind() != nullptr && pendingError() == 0) {
    FieldRef* f = nullptr;
    FieldRef** slot = prevTerm == nullptr ? &n->op4 : &prevTerm->next;
    // A parameter is a position whose address the routine gets: after P or
    // POS the length is optional, and a length keyword belongs to the
    // parameter it follows, not to a later one.
    if (tokState.tokensLeft > 1) matchKeyword("P,POS");
    if (parseOperand(slot, opLength | opLenHere | opAt | opPositionOnly | opLiteral) != 0) return;
    f = *slot;
    if (f->lenKind == kLenNone) {
      f->lenKind = kLenConst;
      f->lenValue = 1;
    }
    ++count;
    // The next parameter hangs after the last term of this one; position
    // and length terms share the chain, as the run-time walk expects.
    prevTerm = f;
    while (((prevTerm->posFlags | prevTerm->lenFlags) & kFrChained) != 0 && prevTerm->next != nullptr) {
      prevTerm = prevTerm->next;
    }
  }
  if (count > kMaxCallParms) {
    errnote(96);
    return;
  }
  n->arg = count;
  // One native pointer per parameter and the closing null.
  n->callParms = static_cast<FieldRef**>(kelgcore(int32_t(sizeof(FieldRef*)) * (count + 1), 0, "call"));
}

void readPrintTail(StatementNode* n) {
  fieldAlloc(&n->op4);
  if (rewind() != nullptr) {
    if (findKeyword("FR,FROM") != nullptr) {
      // A FROM field: a position with a length or a range end.
      matchKeyword("P,POS");
      parseOperand(&n->op4, opLength | opRange | opPositionOnly | opAt | opQuoted);
    } else if (rewind() != nullptr && matchKeyword("L,LRECL,LEN,LENGTH,RECSIZE") != nullptr) {
      parseOperand(&n->op4, opLengthOnly);
    } else if (rewind() != nullptr) {
      parseOperand(&n->op4, kFieldOptions | opQuoted);
    }
  } else if (n->opcode >= kOpCp && n->opcode <= kOpStack && n->op4->lenKind == kLenNone) {
    errnote(95);
  }
  FieldRef* f = n->op4;
  if (f->lenKind == kLenNone) {
    f->lenKind = kLenLrecl;
    f->lenValue = 0;
  }
  if (f->posKind == kPosNone) {
    f->posKind = kPosConst;
    f->posValue = 0;
  }
}

int statementTail(StatementNode* n) {
  if (findKeyword("TIMES") != nullptr) n->times = readNumber();
  if (findKeyword("STOPAFT,STOP,S") != nullptr) {
    if (current() == nullptr) {
      errnote(131);
    } else {
      n->stopAft = readNumber();
    }
  } else {
    if (n->stopAft == 0 && n->opcode == kOpLog && n->op2 == nullptr) n->stopAft = 50;
    if (n->stopAft == 0 && compilerState.countEqual && !compilerState.containsOr && !compilerState.catMark) {
      n->stopAft = 1;
    }
  }
  switch (n->opcode) {
    case kOpWrite:
    case kOpUpdate:
    case kOpInsert:
      if (pendingError() == 0 && rewind() != nullptr) {
        // The operand replaces the record field the file definition set.
        fieldAlloc(&n->op4);
        if (parseOperand(&n->op4, kFieldOptions | opQuoted) == 0 && n->op4->lenKind == kLenNone) {
          n->op4->lenKind = kLenLrecl;
        }
      }
      break;
    case kOpCall:
      readCallParms(n);
      break;
    case kOpCp:
    case kOpSystem:
    case kOpStack:
    case kOpJecl:
    case kOpPrint:
    case kOpPlog:
    case kOpLog:
      readPrintTail(n);
      break;
    default:
      break;
  }
  n->selid = compilerState.stmtCounter++;
  return n->selid;
}

// ---------------------------------------------------------------------------
// Dispatch.

// Compiles the statement at the cursor by its first word. Returns false for
// statements that end here without a kind (END, EQU, OPTION, ...).
void dispatch() {
  tk* t = current();
  if ((t->lexFlags & tk::quoted) != 0) {
    compileVerb(kKindPlain);
    return;
  }
  StatementNode* n = program.current;
  switch (t->text[0]) {
    case 'A':
      if (matchKeyword("A,AND") != nullptr) return parseCondition(kKindAnd);
      break;
    case 'E':
    case 'L':
      if (matchKeyword("ELSE,EL,L") != nullptr) {
        if (matchKeyword("IF,I") != nullptr) return parseCondition(kKindElseIf);
        compileVerb(kKindElse);
        return;
      }
      if (matchKeyword("ELSEIF,LI") != nullptr) return parseCondition(kKindElseIf);
      if (matchKeyword("EQU") != nullptr) return compileEqu();
      if (matchKeyword("EOF") != nullptr) {
        // Recognised but not supported by this system.
        n->kind = kKindPlain;
        n->opcode = kOpUnsupported;
        errnote(1);
        return;
      }
      if (matchKeyword("END,E") != nullptr) return compileEnd();
      break;
    case 'I':
      if (matchKeyword("IF,I") != nullptr) return parseCondition(kKindIf);
      if (matchKeyword("INC,INCLUDE") != nullptr) return compileInclude();
      break;
    case 'N':
      matchKeyword("NOW,N");
      break;
    case 'T':
      if (matchKeyword("THEN,TH,T") != nullptr) {
        if (matchKeyword("IF,I") != nullptr) return parseCondition(kKindThenIf);
        compileVerb(kKindThen);
        return;
      }
      if (matchKeyword("THENIF,TI") != nullptr) return parseCondition(kKindThenIf);
      break;
    default:
      if (matchKeyword("OR,O") != nullptr) return parseCondition(kKindOr);
      if (matchKeyword("OPT,OPTION,OPTIONS") != nullptr) return compileOption(false);
      if (matchKeyword("REPORT,R") != nullptr) return compileOption(true);
      if (matchKeyword("PRTCTL") != nullptr) {
        compilerState.nopCtl = false;
        return;
      }
      if (matchKeyword("CAT") != nullptr) return compileCat();
      if (matchKeyword("CANCEL,QUIT") != nullptr) return compileCancel();
      if (matchKeyword("CKPT") != nullptr) {
        // Recognised but not supported by this system.
        n->kind = kKindPlain;
        n->opcode = kOpCkpt;
        errnote(1);
        return;
      }
      if (matchKeyword("PDUMP") != nullptr) {
        // Recognised but not supported by this system.
        n->kind = kKindPlain;
        n->opcode = kOpGotoPdump;
        errnote(1);
        return;
      }
      break;
  }
  compileVerb(kKindPlain);
}

}  // namespace

// ---------------------------------------------------------------------------

LabelEntry* compileLabel(bool define) {
  tk* t = current();
  if (t == nullptr || tokState.tokensLeft == 0) {
    errnote(5);
    return nullptr;
  }
  char rebuilt[kStmtBufLen + 1];
  const char* name = t->text;
  int len = t->len;
  bool fromLine = false;
  if ((t->bldFlags & tk::joinNext) != 0 && t->linePos != nullptr && t->origLen < int(sizeof rebuilt)) {
    // The name came out of a substitution inside a longer written word:
    // take the word as written.
    for (int i = 0; i < t->origLen; ++i) {
      rebuilt[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t->linePos[i])));
    }
    rebuilt[t->origLen] = 0;
    name = rebuilt;
    len = t->origLen;
    fromLine = true;
  }
  LabelEntry* e = labelHead;
  LabelEntry* last = nullptr;
  for (; e != nullptr; last = e, e = e->next) {
    if (int(std::strlen(e->name)) == len && std::memcmp(e->name, name, size_t(len)) == 0) break;
  }
  if (e == nullptr) {
    e = static_cast<LabelEntry*>(
        kelgcore(int32_t(sizeof(LabelEntry)), 0, labelHead == nullptr ? "lb1" : "lb"));
    e->name = static_cast<char*>(kelgcore(len + 1, 0, "lbn"));
    std::memcpy(e->name, name, size_t(len));
    e->prev = last;
    if (last != nullptr) {
      last->next = e;
    } else {
      labelHead = e;
    }
  }
  consume();
  if (fromLine) {
    for (tk* p = tokState.cur; !isEnd(p); p = p->next) {
      bool mark = (p->markFlags & (tk::symbolRef | tk::valueEnd)) != 0;
      if ((p->bldFlags & tk::joinNext) == 0 && !mark) break;
      retire(p, true);
    }
  }
  if (define) {
    if (e->node != nullptr) {
      errnote(82);  // marks the name just consumed
      return nullptr;
    }
    e->node = program.current;
  }
  return e;
}

void substituteSymbols() {
  if (symbols.head != nullptr) substituteAll();
  if (tokState.splitCount > 0) joinAll();
}

int compileStatement() {
  std::memset(cmw + kLineBuf, ' ', kPrefixLen);
  StatementNode* n = newStatementNode();
  compilerState.defaultStatement = false;
  if (tokState.tokenTotal == 0 || pendingError() != 0) return 0;

  substituteSymbols();
  statementWideWords();
  if (pendingError() != 0) return 0;

  tk* first = rewind();
  if (first == nullptr) return 0;
  if (compilerState.labelMark) {
    compilerState.labelMark = false;
    compilerState.labelContinuation = false;
  } else {
    compilerState.spacingChar = '0';
  }
  if (tokState.tokensLeft == 1 && !isOneWordStatement(first)) {
    cmw[kLineBuf] = static_cast<unsigned char>(compilerState.spacingChar);
    compilerState.spacingChar = ' ';
    compilerState.labelMark = true;
    compilerState.labelContinuation = compilerState.countEqual;
    compileLabel(true);
    return 0;
  }

  dispatch();

  n = program.current;
  if (n->kind == kKindEmpty || compilerState.prevKind == kKindEnded) return 0;
  kindOrderCheck();
  if (isCondition(n)) {
    n->selid = -compilerState.stmtCounter;
    return 0;
  }
  return statementTail(n);
}

void resetCompilerState() {
  for (LabelEntry* e = labelHead; e != nullptr;) {
    LabelEntry* next = e->next;
    kelgfree(e->name, "lbn");
    kelgfree(e, "lb");
    e = next;
  }
  labelHead = nullptr;
  compilerState = CompilerState{};
  envFailValue = tk{};
}

namespace {
const bool compilerStateReset = registerReset(Layer::Compiler, resetCompilerState);
}

}  // namespace rsf
