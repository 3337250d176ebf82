/*
 * Walks a statement's token list through the shared `tokState`: its head, the cursor, the last
 * consumed token and the count of tokens left. Consuming leaves a token in the list and normally
 * marks it, so keywords can be taken out of order and later lookups pass over what was used. A
 * caller looks with current() or a keyword match, takes with consume(), and calls rewind() to
 * return to the first unused token after a search moved the cursor.
 */
#include "compiler/cursor.h"

#include <cstring>

#include "compiler/expr.h"
#include "compiler/symbols.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"

namespace rsf {

namespace {

char emptyText[1] = {0};

bool isEnd(const tk* t) { return t == nullptr || (t->markFlags & tk::endOfList) != 0; }

// These marks bracket a substituted value and are not counted in tokensLeft, so consume() and
// stepBack() must both leave them out of the count.
bool isSymbolMark(const tk* t) { return (t->markFlags & (tk::symbolRef | tk::valueEnd)) != 0; }

// The expression parser wants a FieldRef to add its terms to; readNumber
// reuses one for the whole run.
FieldRef* scratchField = nullptr;

// The scratch FieldRef goes back with the others.
void resetCursor() { scratchField = nullptr; }
const bool cursorReset = registerReset(Layer::Compiler, resetCursor);

}  // namespace

tk* current() {
  tk* t = tokState.cur;
  while (!isEnd(t) && tkHidden(t)) t = t->next;
  tokState.cur = t;
  return isEnd(t) ? nullptr : t;
}

char* consume() {
  tk* t = tokState.cur;
  if (isEnd(t)) logicerr(3202);  // consume needs a token at the cursor
  char* text = t->text;
  // A token already marked is not counted down a second time; only the cursor moves on.
  if ((t->lexFlags & tk::consumed) == 0) {
    if (!isSymbolMark(t)) tokState.lastConsumed = t;
    if ((t->markFlags & tk::valueToken) != 0) {
      // A stored value token stays unmarked: it belongs to the symbol.
      tokState.cur = isEnd(t->next) ? nullptr : t->next;
      return text;
    }
    t->lexFlags |= tk::consumed;
    if (!isSymbolMark(t)) --tokState.tokensLeft;
  }
  tk* n = t->next;
  while (!isEnd(n) && (n->lexFlags & tk::consumed) != 0) n = n->next;
  if (isEnd(n)) n = nullptr;

  // A substituted value is used up together with its reference and end
  // mark: when the token after the last value token is the end mark, both
  // hidden marks go too.
  if (symbols.head != nullptr && n != nullptr && (n->markFlags & tk::valueEnd) != 0 &&
      (t->markFlags & tk::symbolRef) == 0) {
    tk* ref = nullptr;
    // Looks back for the reference that opened this value. An unconsumed word, string or hex token
    // on the way means part of the value is still unread, so `ref` stays null and both marks
    // remain.
    for (tk* b = t->prev; b != nullptr; b = b->prev) {
      if ((b->markFlags & tk::symbolRef) != 0) {
        if ((b->lexFlags & tk::consumed) == 0) ref = b;
        break;
      }
      if ((b->markFlags & tk::valueEnd) != 0) break;
      if ((b->lexFlags & tk::consumed) == 0 &&
          (b->lexFlags & (tk::quoted | tk::word | tk::hex)) != 0)
        break;
    }
    if (ref != nullptr) {
      ref->lexFlags |= tk::consumed;
      n->lexFlags |= tk::consumed;
    }
  }
  tokState.cur = n;
  return text;
}

char* stepBack() {
  // lastConsumed is kept, so a second call in a row returns the same token, not the one before it.
  tk* t = tokState.lastConsumed;
  if (t == nullptr) return nullptr;
  tokState.cur = t;
  if ((t->lexFlags & tk::consumed) != 0) {
    t->lexFlags &= uint8_t(~tk::consumed);
    if (!isSymbolMark(t)) ++tokState.tokensLeft;
  }
  return t->text;
}

tk* rewind() {
  if (tokState.tokensLeft == 0) {
    tokState.cur = nullptr;
    return nullptr;
  }
  tk* t = tokState.head;
  while (!isEnd(t) && tkHidden(t)) t = t->next;
  tokState.cur = isEnd(t) ? nullptr : t;
  return tokState.cur;
}

bool canMatchKeyword(const tk* t) {
  return t != nullptr && !tkHidden(t) && (t->lexFlags & tk::quoted) == 0 &&
         (t->bldFlags & tk::continued) == 0;
}

bool matchesAlias(const tk* t, std::string_view aliases) {
  size_t pos = 0;
  // With "W,WORKLEN" the passes compare lengths 1 and 7, so "WORK" matches neither. The `<=` lets
  // an empty last alias be tried too, which matches a token of length 0.
  while (pos <= aliases.size()) {
    size_t comma = aliases.find(',', pos);
    size_t end = comma == std::string_view::npos ? aliases.size() : comma;
    size_t n = end - pos;
    if (int32_t(n) == t->len && (n == 0 || std::memcmp(t->text, aliases.data() + pos, n) == 0))
      return true;
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return false;
}

char* matchKeyword(std::string_view aliases) {
  tk* t = current();
  if (!canMatchKeyword(t) || !matchesAlias(t, aliases)) return nullptr;
  return consume();
}

const char* findKeyword(std::string_view aliases) {
  if (tokState.tokensLeft == 0) return nullptr;
  for (tk* t = tokState.head; !isEnd(t); t = t->next) {
    if (!canMatchKeyword(t) || !matchesAlias(t, aliases)) continue;
    tokState.cur = t;
    consume();
    tk* v = current();
    return v != nullptr ? v->text : emptyText;
  }
  return nullptr;
}

int32_t readNumber() {
  if (scratchField != nullptr) freeFieldTerms(scratchField);
  fieldAlloc(&scratchField);
  int32_t value = 0;
  if (parseExpression(&scratchField, kExprLength) == 0 && lengthConstant(scratchField, &value))
    return value;
  errnote(7);
  return 0;
}

void readWorkLen(int32_t minimum) {
  // Tested before the search, so once a nonzero length is set a later WORKLEN stays unconsumed.
  if (rsGetNative(kRsWorkLen) != 0) return;
  if (findKeyword("W,WORKLEN") == nullptr) return;
  int32_t n = readNumber();
  rsSetNative(kRsWorkLen, n);
  if (n < minimum) errnote(66);
}

}  // namespace rsf
