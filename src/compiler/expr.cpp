#include "compiler/expr.h"

#include <cstring>
#include <string_view>

#include "compiler/cursor.h"
#include "compiler/operand.h"
#include "compiler/symbols.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/token.h"

namespace rsf {

namespace {

// One symbol expansion in progress (tag "eqr"). An expansion begun inside a
// token's text (an EQU name written in an expression) resumes that text
// after the name when the value is used up; one begun at a hidden reference
// token (a value the statement compiler put in place) has no resume point.
struct Expansion {
  Expansion* below;
  int32_t depth;     // entries including this one
  tk* savedToken;    // the token that was current when the expansion began
  const char* resume;  // where to go on in savedToken's text, or null
  char sign;         // sign written before the symbol, or 0
};

Expansion* top = nullptr;

int push(tk* saved, const char* resume, char sign) {
  int32_t depth = top != nullptr ? top->depth : 0;
  if (depth >= kMaxExpansions) return 114;
  auto* e = static_cast<Expansion*>(kelgcore(int32_t(sizeof(Expansion)), 0, "eqr"));
  e->below = top;
  e->depth = depth + 1;
  e->savedToken = saved;
  e->resume = resume;
  e->sign = sign;
  top = e;
  return 0;
}

void popEntry() {
  Expansion* e = top;
  top = e->below;
  kelgfree(e, "eqr");
}

// Stacked expansions entered after a minus: each one flips the sign of the
// terms of its value.
int minusCount() {
  int n = 0;
  for (const Expansion* e = top; e != nullptr; e = e->below) {
    if (e->sign == '-') ++n;
  }
  return n;
}

bool isEnd(const tk* t) { return t == nullptr || (t->markFlags & tk::endOfList) != 0; }

bool isQuoted(const tk* t) { return (t->lexFlags & tk::quoted) != 0; }

// The token after t that is not consumed (hidden marks included), or null.
tk* nextToken(const tk* t) {
  tk* n = t->next;
  while (!isEnd(n) && (n->lexFlags & tk::consumed) != 0) n = n->next;
  return isEnd(n) ? nullptr : n;
}

// The token after t that a parser would see next, or null.
tk* nextVisible(const tk* t) {
  tk* n = t->next;
  while (!isEnd(n) && tkHidden(n)) n = n->next;
  return isEnd(n) ? nullptr : n;
}

void consumeAt(tk* t) {
  tokState.cur = t;
  consume();
}

// The side of a term that the mode writes.
struct Side {
  uint8_t* kind;
  int32_t* value;
  int32_t* base;
  uint32_t* flags;
};
Side sideOf(FieldRef* f, int mode) {
  if (mode == kExprLength) return {&f->lenKind, &f->lenValue, &f->lenBase, &f->lenFlags};
  return {&f->posKind, &f->posValue, &f->posBase, &f->posFlags};
}

FieldRef* lastTerm(FieldRef* head, int mode) {
  FieldRef* t = head;
  while (t->next != nullptr && (*sideOf(t, mode).flags & kFrChained) != 0) t = t->next;
  return t;
}

bool beginsWithSign(const tk* t) {
  return t->len > 0 && (t->text[0] == '+' || t->text[0] == '-');
}

}  // namespace

FieldRef* addTerm(FieldRef** head, int k, int32_t v, int mode, int sign) {
  if (mode < kExprLength || mode > kExprRangeEnd) logicerr(55001);  // unknown expression mode
  if (*head == nullptr) fieldAlloc(head);
  FieldRef* t = lastTerm(*head, mode);
  Side s = sideOf(t, mode);
  if (*s.kind > kPosConst && k > kPosConst) {
    // Two non-constant terms: chain a further term; the constant summed so
    // far travels with the newest term.
    *s.flags |= kFrChained;
    if (t->next == nullptr) {
      t->next = newFieldRef();
    }
    FieldRef* n = t->next;
    Side ns = sideOf(n, mode);
    *ns.value = *s.value;
    *s.value = 0;
    t = n;
    s = ns;
    *s.kind = uint8_t(k);
  } else if (!(*s.kind != 0 && k == kPosConst)) {
    *s.kind = uint8_t(k);
  }
  if (k > kPosConst) {
    bool negative = (sign == '-') != ((minusCount() & 1) != 0);
    if (negative) {
      v = -v;
      *s.flags |= kFrNegative;
    }
  }
  *s.value += v;
  return t;
}

int parseExpression(FieldRef** head, int mode) {
  if (head == nullptr || mode < kExprLength || mode > kExprRangeEnd) logicerr(5502);
  if (top != nullptr) logicerr(5502);  // expansions left from an earlier parse
  if (mode == kExprRangeEnd) {
    fieldAlloc(head);
  } else if (*head != nullptr) {
    if (mode == kExprLength ? (*head)->lenKind != 0 : (*head)->posKind != 0) logicerr(5502);
  }
  if (tokState.tokensLeft <= 0) return 7;
  tk* t = current();
  if (t == nullptr || isQuoted(t)) return 7;

  // When the current token is part of a value put in place of a symbol
  // whose reference is still unconsumed, begin at the reference so that its
  // expansion (and sign) is accounted for.
  for (tk* b = t->prev; b != nullptr; b = b->prev) {
    if ((b->markFlags & tk::symbolRef) != 0) {
      if ((b->lexFlags & tk::consumed) == 0) t = b;
      break;
    }
    if ((b->markFlags & tk::valueEnd) != 0) break;
    if ((b->lexFlags & tk::consumed) == 0 && (b->lexFlags & (tk::quoted | tk::word | tk::hex)) != 0) break;
  }

  const char* p = t->text;
  const char* e = t->text + t->len;
  char sign = '+';
  bool signSeen = false;
  bool expect = true;  // a term must follow (the start, or after a sign)
  bool used = false;   // a token with text has been taken
  int rc = 0;

  for (;;) {
    if (p == e) {
      // End of a token's text.
      if ((t->markFlags & tk::symbolRef) != 0) {
        rc = push(t, nullptr, sign);
        if (rc != 0) break;
        if (signSeen) {
          signSeen = false;
          sign = '+';
        } else if (used && top->depth == 1) {
          expect = false;  // a separate symbol after a complete expression
        }
      }
      if ((t->markFlags & tk::valueEnd) != 0 && top != nullptr && top->resume == nullptr) popEntry();
      bool marker = (t->markFlags & (tk::symbolRef | tk::valueEnd)) != 0;
      if (t->len > 0) {
        used = true;
      } else if (!marker) {
        rc = 7;
        break;
      }
      consumeAt(t);
      tk* nx = nextToken(t);
      if (nx == nullptr && top != nullptr && top->resume != nullptr) {
        t = top->savedToken;
        p = top->resume;
        e = t->text + t->len;
        popEntry();
        tokState.cur = t;
        continue;
      }
      if (nx != nullptr && nx->len == 0 &&
          (nx->markFlags & (tk::valueToken | tk::valueEnd)) == (tk::valueToken | tk::valueEnd)) {
        // The end mark of a stored value: handle it before deciding.
        t = nx;
        p = e = t->text;
        continue;
      }
      bool goOn = expect;
      if (!goOn) {
        tk* v = nextVisible(t);
        goOn = v != nullptr && !isQuoted(v) && (v->markFlags & (tk::afterEquals | tk::afterComma)) == 0 &&
               beginsWithSign(v);
      }
      if (!goOn) break;  // the expression ends here
      if (nx == nullptr) {
        rc = 7;  // a sign with nothing after it
        break;
      }
      t = nx;
      p = t->text;
      e = t->text + t->len;
      continue;
    }

    char c = *p;
    if (c == '+' || c == '-') {
      if (signSeen) {
        rc = 7;  // two signs in a row
        break;
      }
      sign = c;
      signSeen = true;
      expect = true;
      ++p;
      continue;
    }
    if (!expect) break;
    if (isQuoted(t) ||
        (p == t->text && used && (t->markFlags & (tk::afterEquals | tk::afterComma)) != 0)) {
      rc = 7;
      break;
    }

    const char* q = p;
    while (q < e && *q >= '0' && *q <= '9') ++q;
    if (q > p && (q == e || *q == '+' || *q == '-')) {
      int64_t n = 0;
      bool big = false;
      for (const char* d = p; d < q; ++d) {
        n = n * 10 + (*d - '0');
        if (n > 2147483647) {
          big = true;
          break;
        }
      }
      if (big) {
        if ((operandOptions & opValue2) != 0 && mode != kExprLength &&
            (*head == nullptr || (*head)->posKind == 0) && q == e) {
          rc = -7;
        } else {
          rc = 7;
        }
        break;
      }
      int32_t v = int32_t(n);
      if (sign == '-') v = -v;
      if ((minusCount() & 1) != 0) v = -v;
      addTerm(head, kPosConst, v, mode, '+');
    } else {
      while (q < e && *q != '+' && *q != '-') ++q;
      std::string_view name(p, size_t(q - p));
      SymbolEntry* sym = findSymbol(p, int32_t(q - p));
      if (sym != nullptr && (sym->kind != kSymEnv || (sym->symFlags & kSymRedefined) != 0)) {
        rc = push(t, q, sign);
        if (rc != 0) break;
        sign = '+';
        signSeen = false;
        if (sym->value == nullptr) {
          popEntry();  // an empty value: go on after the name
          p = q;
          continue;
        }
        t = sym->value;
        p = t->text;
        e = t->text + t->len;
        tokState.cur = t;
        continue;
      }
      if (name[0] == '@') {
        int32_t n = pointerNumber(p + 1, int32_t(name.size() - 1));
        FieldRef* term = addTerm(head, n != 0 ? kPosPtr : kPosPtr0, 0, mode, sign);
        *sideOf(term, mode).base = n;
      } else if (name == "DIFF") {
        FieldRef* term = addTerm(head, kPosPtr, 0, mode, sign);
        *sideOf(term, mode).base = kPtrDiff;
      } else if (name == "L" || name == "LRECL") {
        addTerm(head, kPosLrecl, 0, mode, sign);
      } else if (SystemArea area; mode != kExprLength && findSystemArea(name, &area)) {
        if (name.substr(0, 6) == "UXLINE") lst.lineCounters = true;
        FieldRef* term = addTerm(head, area.kind, area.offset, mode, sign);
        if (area.kind == kPosDiff) term->posBase = kPtrDefault;
        if (area.kind > kPosPtr) (*head)->posFlags |= kFrSystemArea;
      } else if (p == t->text && q == e && (name == "P" || name == "POS") &&
                 (tokState.tokensLeft > 1 ||
                  (t->markFlags & (tk::valueToken | tk::valueEnd)) == tk::valueToken)) {
        // A position keyword the caller left in place: pass over it. It
        // does not count as a used token, so what follows is the start.
        consumeAt(t);
        tk* nx = nextToken(t);
        if (nx == nullptr) {
          rc = 7;
          break;
        }
        t = nx;
        p = t->text;
        e = t->text + t->len;
        continue;
      } else {
        rc = 7;
        break;
      }
    }
    p = q;
    expect = false;
    signSeen = false;
    sign = '+';
  }

  if (rc == 0) {
    FieldRef* h = *head;
    if (h == nullptr || (mode == kExprLength ? h->lenKind : h->posKind) == 0) {
      rc = 7;
    } else if (mode == kExprLength) {
      FieldRef* last = lastTerm(h, mode);
      if (last->lenKind == kLenConst && last->lenValue < 1) last->lenFlags |= kFrNotPositive;
    } else {
      FieldRef* last = lastTerm(h, mode);
      if (last->posKind == kPosConst) {
        last->posValue -= 1;
        if (last->posValue < 0) last->posFlags |= kFrNotPositive;
      }
      if (h->posKind == kPosCmw && (h->posFlags & (kFrChained | kFrNegative)) == 0) {
        // A named area of cmw alone: resolved now. A displacement that
        // leaves the block would address storage that is not ours.
        if (cmw == nullptr) {
          rc = 2;
        } else if (h->posValue < 0 || h->posValue >= kCmwSize) {
          rc = 7;
        } else {
          h->address = cmw + h->posValue;
          h->posFlags |= kFrAbsolute | kFrSystemArea;
          h->posKind = kPosAbsolute;
        }
      }
    }
  }

  // Finish the expansions still stacked. One with a resume point left means
  // the expression ended inside the value of a symbol written within a word
  // (a value of several tokens, "Q+1" with Q "5 7"): the word is no
  // expression. A value put in place by the statement compiler whose
  // reference was taken here is given back unless its end mark is next,
  // which goes with it.
  while (top != nullptr) {
    if (top->resume != nullptr) {
      if (rc == 0) rc = 7;
    } else {
      tk* s = top->savedToken;
      if ((s->lexFlags & tk::consumed) != 0) {
        tk* c = tokState.cur;
        if (!isEnd(c) && (c->markFlags & tk::valueEnd) != 0) {
          consumeAt(c);
        } else {
          s->lexFlags &= uint8_t(~tk::consumed);
        }
      }
    }
    popEntry();
  }
  return rc;
}

bool lengthConstant(const FieldRef* f, int32_t* value) {
  if (f == nullptr || f->lenKind != kLenConst || (f->lenFlags & kFrChained) != 0) return false;
  if (value != nullptr) *value = f->lenValue;
  return true;
}

void clearExpansions() {
  while (top != nullptr) popEntry();
}

namespace {
const bool expansionsReset = registerReset(Layer::Compiler, clearExpansions);
}

}  // namespace rsf
