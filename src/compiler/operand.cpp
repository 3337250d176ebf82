#include "compiler/operand.h"

#include <cstring>
#include <vector>

#include "compiler/cursor.h"
#include "compiler/expr.h"
#include "core/codetables.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

uint32_t operandOptions = 0;
uint8_t lastDataType = 0;

// ---------------------------------------------------------------------------
// Marks: a snapshot of the consumed bit of every token of the statement, so
// that a failed tentative parse gives back exactly what it took (keywords
// found anywhere in the statement included).

namespace {

// Marks live in a ring of slots: a mark stays valid until kMarkSlots later
// marks have been taken, far more than parses nest. Undoing a mark whose
// slot was taken again is our bug, caught by the serial.
constexpr int kMarkSlots = 16;
constexpr int kMarkTokens = 4096;
unsigned char markBits[kMarkSlots][kMarkTokens / 8];
unsigned char* markHeap[kMarkSlots];  // for statements of more tokens (tag "opmk")
int32_t markHeapBytes[kMarkSlots];
int32_t markCount[kMarkSlots];
int32_t markSerial[kMarkSlots];
int32_t serialCounter = 0;

// Every literal buffer made; the literals hang from FieldRefs that do not
// say whether their bytes are their own, so the reset gives them back here.
std::vector<unsigned char*> literalBlocks;

unsigned char* newLiteral(int32_t size) {
  auto* buf = static_cast<unsigned char*>(kelgcore(size, 0, "lit"));
  literalBlocks.push_back(buf);
  return buf;
}

void resetOperands() {
  for (unsigned char*& b : literalBlocks) kelgfree(b, "lit");
  literalBlocks.clear();
  operandOptions = 0;
  lastDataType = 0;
  for (int slot = 0; slot < kMarkSlots; ++slot) {
    if (markHeap[slot] != nullptr) kelgfree(markHeap[slot], "opmk");
    markHeapBytes[slot] = 0;
    markCount[slot] = 0;
    markSerial[slot] = 0;
  }
  std::memset(markBits, 0, sizeof markBits);
  serialCounter = 0;
}
const bool operandsReset = registerReset(Layer::Compiler, resetOperands);

bool isEnd(const tk* t) { return t == nullptr || (t->markFlags & tk::endOfList) != 0; }

}  // namespace

OperandMark markOperand() {
  int32_t serial = ++serialCounter;
  int slot = int(uint32_t(serial) % kMarkSlots);
  int32_t n = 0;
  for (tk* t = tokState.head; !isEnd(t); t = t->next) ++n;
  int32_t bytes = (n + 7) / 8;
  unsigned char* bits = markBits[slot];
  if (n > kMarkTokens) {
    if (markHeapBytes[slot] < bytes) {
      if (markHeap[slot] != nullptr) kelgfree(markHeap[slot], "opmk");
      markHeap[slot] = static_cast<unsigned char*>(kelgcore(bytes, 0, "opmk"));
      markHeapBytes[slot] = bytes;
    }
    bits = markHeap[slot];
  }
  std::memset(bits, 0, size_t(bytes));
  int32_t i = 0;
  for (tk* t = tokState.head; !isEnd(t); t = t->next, ++i) {
    if ((t->lexFlags & tk::consumed) != 0) bits[i / 8] |= uint8_t(1u << (i % 8));
  }
  markCount[slot] = n;
  markSerial[slot] = serial;
  return OperandMark{tokState.cur, tokState.lastConsumed, tokState.tokensLeft, serial};
}

void undoOperand(const OperandMark& mark, FieldRef* head) {
  int slot = int(uint32_t(mark.serial) % kMarkSlots);
  if (markSerial[slot] != mark.serial) logicerr(7203);  // the mark's slot was taken again
  const unsigned char* bits = markCount[slot] > kMarkTokens ? markHeap[slot] : markBits[slot];
  int32_t i = 0;
  for (tk* t = tokState.head; !isEnd(t) && i < markCount[slot]; t = t->next, ++i) {
    if ((bits[i / 8] & (1u << (i % 8))) != 0) {
      t->lexFlags |= tk::consumed;
    } else {
      t->lexFlags &= uint8_t(~tk::consumed);
    }
  }
  tokState.cur = mark.cursor;
  tokState.lastConsumed = mark.lastConsumed;
  tokState.tokensLeft = mark.tokensLeft;
  clearExpansions();
  if (head != nullptr) {
    freeFieldTerms(head);
    std::memset(head, 0, sizeof(FieldRef));
  }
}

// ---------------------------------------------------------------------------
// Literals and TYPE.

void buildCharLiteral(FieldRef* f, const char* bytes, int32_t len) {
  if (f->next != nullptr) logicerr(7202);  // a literal has no further terms
  if (len < 0) len = 0;
  auto* buf = newLiteral(len + 1);
  if (len > 0) std::memcpy(buf, bytes, size_t(len));
  f->address = buf;
  f->length = len;
  f->posKind = kPosAbsolute;
  f->posFlags = kFrAbsolute;
  f->lenKind = kLenConst;
  f->lenValue = len;
  f->dataType = kTypeChar;
  lastDataType = kTypeChar;
}

void buildDecimalLiteral(FieldRef* f, std::string_view number, bool packed) {
  if (f->next != nullptr) logicerr(7202);  // a literal has no further terms
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  while (number.size() > 1 && number[0] == '0') number.remove_prefix(1);
  int32_t digits = int32_t(number.size());
  int32_t len = packed ? digits / 2 + 1 : digits;
  auto* buf = newLiteral(len + 1);
  if (packed) {
    // Digits right-aligned before the sign nibble: an even count leaves the
    // first high half zero.
    int32_t nibble = (digits % 2 == 0) ? 1 : 0;
    for (int32_t i = 0; i < digits; ++i, ++nibble) {
      unsigned d = unsigned(number[size_t(i)] - '0') & 0x0F;
      buf[nibble / 2] |= uint8_t(nibble % 2 == 0 ? d << 4 : d);
    }
    buf[len - 1] |= negative ? 0x0D : 0x0C;
  } else if (digits > 0) {
    std::memcpy(buf, number.data(), size_t(digits));
  }
  f->address = buf;
  f->length = len;
  f->posKind = kPosAbsolute;
  f->posFlags = kFrAbsolute | (negative ? kFrNegative : 0);
  f->lenKind = kLenConst;
  f->lenValue = len;
  f->dataType = packed ? kTypePacked : kTypeZoned;
  lastDataType = f->dataType;
}

int readType(FieldRef* f, bool anywhere) {
  tk* saved = tokState.cur;
  const char* kw = anywhere ? findKeyword("TYPE,TY") : matchKeyword("TYPE,TY");
  if (kw == nullptr) return pendingError();
  tk* t = current();
  uint8_t code = 0;
  if (t != nullptr && t->len == 1) {
    switch (t->text[0]) {
      case 'B': code = kTypeBinary; break;
      case 'C': code = kTypeChar; break;
      case 'F': code = kTypeF; break;
      case 'P': code = kTypePacked; break;
      case 'Z': code = kTypeZoned; break;
      default: break;
    }
  }
  if (code == 0) {
    if (t != nullptr && t->len == 1) f->dataType = 0;
    errnote(79);
  } else {
    f->dataType = code;
    lastDataType = code;
    consume();
  }
  if (anywhere) tokState.cur = saved;
  return pendingError();
}

int numericOperand(const FieldRef* f) {
  switch (f->dataType) {
    case kTypeNone:
    case kTypeChar:
      return 0;
    case kTypePacked:
    case kTypeZoned:
      return 1;
    case kTypeBinary:
      if (f->lenKind == kLenConst && (f->lenFlags & kFrChained) == 0 && f->lenValue <= 4) return 1;
      errnote(133);
      return 0;
    default:
      errnote(135);
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The parse.

namespace {

struct Parse {
  FieldRef** ref;
  FieldRef* f;
  uint32_t opt;
  uint32_t savedOptions;
  OperandMark mark;
  bool pGiven;
};

int noteResult(int rc) {
  switch (rc) {
    case 0: return 0;
    case 2: return errnote(2);
    case 7:
    case -7:  // a digit string too long where no literal can stand
      return errnote(7);
    case 9: return errnote(9);
    case 114: return errnote(114);
    default: logicerr(7201);  // an expression result the operand parser does not know
  }
}

int finish(Parse& ps, int rc) {
  int pending = pendingError();
  if (pending != 0) rc = pending;
  if (rc != 0 && (ps.opt & opTentative) != 0) {
    undoOperand(ps.mark, ps.f);
    errnote(0);
  }
  operandOptions = ps.savedOptions;
  return rc;
}

StatementNode* node() { return program.current; }

bool addressedRead() {
  const StatementNode* n = node();
  return n != nullptr && (n->rflags & (kRfRba | kRfRecNo)) != 0;
}

bool addOrSub() {
  const StatementNode* n = node();
  return n != nullptr && (n->opcode == kOpAdd || n->opcode == kOpSub);
}

bool arithmetic() {
  const StatementNode* n = node();
  return n != nullptr && isArithmeticOpcode(n->opcode);
}

// Whether the statement says TYPE B anywhere (consumed or not).
bool statementSaysTypeB() {
  for (tk* t = tokState.head; !isEnd(t); t = t->next) {
    if ((t->lexFlags & tk::word) == 0 || (t->lexFlags & tk::quoted) != 0) continue;
    bool kw = (t->len == 4 && std::memcmp(t->text, "TYPE", 4) == 0) ||
              (t->len == 2 && std::memcmp(t->text, "TY", 2) == 0);
    if (!kw) continue;
    tk* v = t->next;
    while (!isEnd(v) && (v->markFlags & (tk::symbolRef | tk::valueEnd)) != 0) v = v->next;
    if (!isEnd(v) && v->len == 1 && v->text[0] == 'B') return true;
  }
  return false;
}

// A plain constant position: one term of kind 1.
bool constantPosition(const FieldRef* f) {
  return f->posKind == kPosConst && (f->posFlags & kFrChained) == 0;
}

// Builds a character literal of the current token and consumes it; EBC or
// EBCDIC after it translates the bytes, ASC or ASCII is taken as it is.
int literalOfCurrent(Parse& ps) {
  tk* t = current();
  if (t == nullptr) return errnote(5);
  buildCharLiteral(ps.f, t->text, t->len);
  consume();
  if (matchKeyword("EBC,EBCDIC") != nullptr) {
    for (int32_t i = 0; i < ps.f->length; ++i) ps.f->address[i] = kAsciiToEbcdic[ps.f->address[i]];
  } else {
    matchKeyword("ASC,ASCII");
  }
  return 0;
}

// TYPE inside a parse: only with opType, with at least two tokens left, and
// once the operand has a length that is not a value's.
int typeStep(Parse& ps, bool anywhere) {
  if ((ps.opt & opType) == 0 || tokState.tokensLeft < 2) return pendingError();
  if (ps.f->lenKind == kLenNone || (ps.f->posFlags & kFrValueOf) != 0) return pendingError();
  return readType(ps.f, anywhere);
}

int literalFallback(Parse& ps) {
  if (pendingError() != 0) return pendingError();
  if ((ps.opt & opLiteral) != 0) {
    undoOperand(ps.mark, ps.f);
    return literalOfCurrent(ps);
  }
  if ((ps.opt & opQuoted) != 0) return errnote(42);
  return errnote(7);
}

// A constant position as a number: a packed literal where the statement
// computes in decimal, else a 4-byte binary immediate.
int immediate(Parse& ps) {
  FieldRef* f = ps.f;
  if ((arithmetic() && !statementSaysTypeB()) || addressedRead()) {
    stepBack();  // the number token
    tk* t = current();
    freeFieldTerms(f);
    std::memset(f, 0, sizeof(FieldRef));
    if (t == nullptr) return errnote(7);
    buildDecimalLiteral(f, std::string_view(t->text, size_t(t->len)), true);
    consume();
    return 0;
  }
  int32_t written = f->posValue + 1;
  f->posKind = kPosImmediate;
  f->posFlags = kFrValueOf;
  f->posValue = written;
  f->lenKind = kLenConst;
  f->lenValue = 4;
  f->dataType = kTypeBinary;
  return 0;
}

// Value forms (numbers and pointer or record-length values).
int valueStep(Parse& ps) {
  FieldRef* f = ps.f;
  if ((ps.opt & opPositionOnly) != 0) return 0;
  if ((ps.opt & (opValue | opValue2)) == 0) return literalFallback(ps);
  if (constantPosition(f)) return immediate(ps);
  for (FieldRef* t = f; t != nullptr; t = (t->posFlags & kFrChained) != 0 ? t->next : nullptr) {
    if (t->posKind != kPosLrecl && t->posKind != kPosPtr0 && t->posKind != kPosPtr) return errnote(137);
  }
  for (FieldRef* t = f; t != nullptr; t = (t->posFlags & kFrChained) != 0 ? t->next : nullptr) {
    t->posFlags |= kFrValueOf;
    t->posKind = uint8_t(t->posKind + 3);
  }
  f->lenKind = kLenConst;
  f->lenValue = 4;
  f->dataType = kTypeBinary;
  return 0;
}

// A named area resolved to its bytes must stay inside cmw for a constant
// length; reading past the block would touch storage that is not ours.
int checkSystemAreaLength(const FieldRef* f) {
  if (f->posKind != kPosAbsolute || (f->posFlags & kFrSystemArea) == 0 || cmw == nullptr) return 0;
  int32_t len = 0;
  if (!lengthConstant(f, &len)) return 0;
  int64_t end = int64_t(f->address - cmw) + len;
  if (end > kCmwSize) return errnote(7);
  return 0;
}

// After a length: a position below 1 cannot carry one.
int afterLength(Parse& ps) {
  if ((ps.f->posFlags & kFrNotPositive) != 0 && (ps.opt & opAllowZero) == 0) return errnote(75);
  if (checkSystemAreaLength(ps.f) != 0) return pendingError();
  return typeStep(ps, false);
}

// The end of a range at the cursor. Returns 1 when a range end was taken,
// 0 when nothing fits there (nothing changed), or an error noted.
int rangeEnd(Parse& ps, bool* taken) {
  *taken = false;
  tk* t = current();
  if (t == nullptr || (t->lexFlags & tk::quoted) != 0 || (t->markFlags & tk::afterEquals) != 0) return 0;
  if (t->len > 0 && t->text[0] == 'P' && (t->len == 1 || t->len == 3)) return 0;
  OperandMark m = markOperand();
  FieldRef* end = nullptr;
  int rc = parseExpression(&end, kExprRangeEnd);
  if (rc != 0) {
    undoOperand(m, end);
    if (end != nullptr) freeFieldRef(end, "fldx");
    return 0;
  }
  *taken = true;
  FieldRef* f = ps.f;
  if ((ps.opt & opConstant) != 0 && !constantPosition(end)) {
    freeFieldTerms(end);
    freeFieldRef(end, "fldx");
    return errnote(7);
  }
  f->lenFlags |= kFrRangeGiven;
  bool sameBase = f->posKind == end->posKind && f->posBase == end->posBase &&
                  (f->posFlags & kFrChained) == 0 && (end->posFlags & kFrChained) == 0;
  if (sameBase) {
    f->lenKind = kLenConst;
    f->lenValue = end->posValue - f->posValue + 1;
    freeFieldTerms(end);
    freeFieldRef(end, "fldx");
    if (f->lenValue < 1) return errnote(74);
  } else {
    f->lenKind = kLenRange;
    f->rangeEnd = end;
  }
  return 0;
}

// AT / FR / FROM / INTO after what has been read so far: that was a length.
// Returns true when the keyword was there (the form is then complete).
bool atForm(Parse& ps, int* rc) {
  uint32_t opt = ps.opt;
  bool found = false;
  bool anywhere = (opt & opKeysAnywhere) != 0;
  std::string_view here = (opt & opFrom) != 0 ? ((opt & opInto) != 0 ? "AT,FR,FROM,INTO" : "AT,FR,FROM")
                                              : ((opt & opInto) != 0 ? "AT,INTO" : "AT");
  if (matchKeyword(here) != nullptr) {
    found = true;
  } else if (anywhere && (opt & (opFrom | opInto)) != 0) {
    std::string_view far = (opt & opFrom) != 0 ? ((opt & opInto) != 0 ? "FR,FROM,INTO" : "FR,FROM") : "INTO";
    found = findKeyword(far) != nullptr;
  }
  if (!found) return false;
  for (FieldRef* t = ps.f; t != nullptr; t = t->next) {
    t->lenKind = t->posKind;
    t->lenValue = t->posKind == kPosConst ? t->posValue + 1 : t->posValue;
    t->lenBase = t->posBase;
    t->lenFlags = t->posFlags;
    t->posKind = 0;
    t->posValue = 0;
    t->posBase = 0;
    t->posFlags = 0;
  }
  int r = noteResult(parseExpression(&ps.f, kExprPosition));
  if (r == 0 && (ps.f->posFlags & kFrNotPositive) != 0) r = errnote(9);
  if (r == 0) r = checkSystemAreaLength(ps.f);
  if (r == 0) r = typeStep(ps, anywhere);
  *rc = r;
  return true;
}

// Length keywords after the position. Returns true when a length was read
// (or failed with its error noted).
bool lengthKeywords(Parse& ps, int* rc) {
  uint32_t opt = ps.opt;
  bool here = (opt & opLenHere) != 0;
  auto find = [here](std::string_view aliases) {
    return here ? matchKeyword(aliases) : findKeyword(aliases);
  };
  std::string_view lenWords = (opt & opNoRecsize) != 0 ? "LEN,LENGTH" : "LEN,LENGTH,RECSIZE";
  if (find(lenWords) != nullptr) {
    int r = noteResult(parseExpression(&ps.f, kExprLength));
    *rc = r != 0 ? r : afterLength(ps);
    return true;
  }
  std::string_view lWords = (opt & opNoL) != 0 ? ((opt & opNoRecsize) != 0 ? "" : "LRECL")
                                               : ((opt & opNoRecsize) != 0 ? "L" : "L,LRECL");
  if (!lWords.empty()) {
    OperandMark m = markOperand();
    if (find(lWords) != nullptr) {
      if (parseExpression(&ps.f, kExprLength) == 0) {
        *rc = afterLength(ps);
        return true;
      }
      // Not a length after all: the keyword goes back (it is the record
      // length as a term of something else).
      undoOperand(m, nullptr);
      FieldRef* f = ps.f;
      FieldRef* t = f->next;
      f->lenKind = 0;
      f->lenValue = 0;
      f->lenBase = 0;
      f->lenFlags = 0;
      for (; t != nullptr; t = t->next) {
        t->lenKind = 0;
        t->lenValue = 0;
        t->lenBase = 0;
        t->lenFlags = 0;
      }
    }
  }
  if (ps.pGiven && (opt & opRange) == 0) {
    *rc = errnote(69);
    return true;
  }
  return false;
}

int parseBody(Parse& ps) {
  uint32_t opt = ps.opt;
  // Step: an option set that says TYPE only.
  if (opt == opType) {
    if (*ps.ref == nullptr) fieldAlloc(ps.ref);
    ps.f = *ps.ref;
    if (tokState.tokensLeft < 2) return 0;  // no room for TYPE and its letter
    return readType(ps.f, true);
  }
  if (*ps.ref == nullptr) fieldAlloc(ps.ref);
  ps.f = *ps.ref;
  if ((opt & opLiteral) != 0 && ps.f->posKind != kPosNone) return errnote(2);

  tk* t = current();
  if (tokState.tokensLeft <= 0 || t == nullptr || (t->lexFlags & tk::bad) != 0) return errnote(5);

  if (opt == (opRangeEnd | opRange | opPositionOnly)) {
    bool taken = false;
    int rc = rangeEnd(ps, &taken);
    if (rc != 0 || taken) return rc;
    return valueStep(ps);
  }
  if (opt == opLengthOnly) return noteResult(parseExpression(&ps.f, kExprLength));

  if ((t->lexFlags & tk::quoted) != 0) {
    if ((opt & (opLiteral | opQuoted)) == 0) return errnote(7);
    if (literalOfCurrent(ps) != 0) return pendingError();
    return typeStep(ps, false);
  }

  if ((opt & opLengthFirst) != 0 && tokState.tokensLeft > 1 && matchKeyword("P,POS") != nullptr) {
    opt = (opt & ~opLengthFirst) | opLength;
    ps.opt = opt;
    ps.pGiven = true;
  }
  if ((opt & (opLength | opValue | opRange | opPositionOnly | opAt | opValue2)) == 0) return literalFallback(ps);

  int rc = parseExpression(&ps.f, kExprPosition);
  if (rc == 7) return literalFallback(ps);
  if (rc == -7) {
    // A number too large for 32 bits: a decimal literal of its digits. It
    // was the first term, so the expression took nothing else of use and
    // its token is still at the cursor.
    tk* n = current();
    if (n == nullptr) return errnote(7);
    buildDecimalLiteral(ps.f, std::string_view(n->text, size_t(n->len)), addOrSub() || addressedRead());
    consume();
    return 0;
  }
  if (rc != 0) return noteResult(rc);

  FieldRef* f = ps.f;
  if ((opt & opConstant) != 0 && !constantPosition(f)) return errnote(7);
  if (constantPosition(f) && (opt & (opValue | opValue2)) != 0 && (opt & (opLength | opRange | opAt)) == 0) {
    return valueStep(ps);
  }
  if ((f->posFlags & kFrNotPositive) != 0 && (opt & opAllowZero) == 0) {
    if ((opt & (opValue | opValue2)) != 0) return valueStep(ps);
    if ((opt & opLiteral) != 0) return literalFallback(ps);
    return errnote(9);
  }
  if ((opt & opAt) != 0 && !ps.pGiven && tokState.tokensLeft > 1 && (f->posFlags & kFrSystemArea) == 0) {
    int r = 0;
    if (atForm(ps, &r)) return r;
  }
  if ((opt & opLength) != 0) {
    int r = 0;
    if (lengthKeywords(ps, &r)) return r;
  }
  if ((opt & opRange) != 0) {
    bool taken = false;
    int r = rangeEnd(ps, &taken);
    if (r != 0) return r;
    if (taken) return afterLength(ps);
  }
  if (checkSystemAreaLength(f) != 0) return pendingError();
  return valueStep(ps);
}

}  // namespace

int parseOperand(FieldRef** ref, uint32_t options) {
  if (pendingError() != 0) return pendingError();
  if (ref == nullptr) logicerr(9301);  // an operand needs a slot
  Parse ps{ref, *ref, options, operandOptions, {}, false};
  bool inconsistent =
      ((options & opLengthFirst) != 0 && (options & opLength) != 0) ||
      ((options & opValue) != 0 && (options & (opLength | opLengthFirst | opRange | opPositionOnly)) != 0) ||
      ((options & opLengthOnly) != 0 && options != opLengthOnly);
  if (inconsistent) return (options & opTentative) != 0 ? 2 : errnote(2);
  operandOptions = options;
  lastDataType = (options & opType) != 0 ? kTypePacked : kTypeNone;
  ps.mark = markOperand();
  int rc = parseBody(ps);
  ps.f = *ref;
  return finish(ps, rc);
}

}  // namespace rsf
