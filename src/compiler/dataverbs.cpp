#include "compiler/dataverbs.h"

#include <cstring>
#include <vector>

#include "model/fieldref.h"
#include "model/node.h"
#include "compiler/operand.h"
#include "compiler/statement.h"
#include "core/codetables.h"
#include "core/datearea.h"
#include "core/reset.h"
#include "core/storage.h"
#include "model/cmw.h"
#include "compiler/cursor.h"
#include "model/token.h"
#include "core/logicerr.h"
#include "model/errors.h"

namespace rsf {

namespace {

// A field written as a position with a length keyword or a range, or as
// "n AT p"; the keywords of the statement itself are not taken for lengths.
constexpr uint32_t kFieldOpts = opLength | opRange | opPositionOnly | opAt | opNoRecsize | opNoL | opLenHere;
// Arithmetic operands: a length AT a position, a range, or a number.
constexpr uint32_t kArithOpts = opRange | opAt | opValue2;

// Longest constant length of a conversion operand, by type number (0: no
// limit), and of an assignment's field source.
constexpr int32_t kConvLimit[9] = {0, 0, 8, 256, 16, 0, 8, 31, 0};
constexpr int32_t kAssignLimit[9] = {0, 0, 4, 256, 16, 0, 0, 31, 0};

// The codes of the character-set translations.
constexpr int kCodeCva = 0x51;
constexpr int kCodeCve = 0x15;

// The built-in tables live for the process: translation statements point
// at them.
unsigned char tables[5][256];
bool tablesMade = false;

void makeTables() {
  if (tablesMade) return;
  for (int i = 0; i < 256; ++i) {
    const unsigned char c = static_cast<unsigned char>(i);
    tables[0][i] = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    tables[1][i] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    tables[2][i] = ((c >= 0x20 && c <= 0x7E) || c == 0x80) ? c : static_cast<unsigned char>('.');
    tables[3][i] = kEbcdicToAscii[i];
    tables[4][i] = kAsciiToEbcdic[i];
  }
  tablesMade = true;
}

// The tables TRAN string pairs make (tag "tr"), given back by the reset.
std::vector<unsigned char*> pairTables;

void resetDataVerbs() {
  for (unsigned char*& t : pairTables) kelgfree(t, "tr");
  pairTables.clear();
}
const bool dataVerbsReset = registerReset(Layer::Compiler, resetDataVerbs);

enum Table { kUpper = 0, kLower = 1, kPrint = 2, kToAscii = 3, kToEbcdic = 4 };

// A 256-byte translation table as the operand a translation reads.
void tableOperand(FieldRef* f, unsigned char* table) {
  f->posKind = kPosAbsolute;
  f->posFlags = kFrAbsolute;
  f->address = table;
  f->lenKind = kLenConst;
  f->lenValue = 256;
  f->length = 256;
  f->dataType = kTypeChar;
}

void builtinTable(FieldRef* f, Table which) {
  makeTables();
  tableOperand(f, tables[which]);
}

bool hasLength(const FieldRef* f) { return f != nullptr && f->lenKind != kLenNone; }
bool constLength(const FieldRef* f) { return f != nullptr && f->lenKind == kLenConst; }
bool isValue(const FieldRef* f) { return (f->posFlags & kFrValueOf) != 0; }
bool isLiteral(const FieldRef* f) { return f->posKind == kPosAbsolute && (f->posFlags & kFrSystemArea) == 0; }

// TO, or else INTO, anywhere in the statement (consumed; the cursor after it).
bool toTest() { return findKeyword("TO") != nullptr || findKeyword("INTO") != nullptr; }

// A table keyword anywhere in the statement, consumed. ASCII and EBCDIC
// right after a quoted string say which character set that string is in
// (a TRAN pair), so there they name no table.
bool tableKeyword(std::string_view aliases) {
  if (tokState.tokensLeft == 0) return false;
  const tk* before = nullptr;
  for (tk* t = tokState.head; t != nullptr && (t->markFlags & tk::endOfList) == 0; t = t->next) {
    if (tkHidden(t) && (t->lexFlags & tk::consumed) == 0) continue;
    const bool afterString = before != nullptr && (before->lexFlags & tk::quoted) != 0;
    before = t;
    if ((t->lexFlags & tk::consumed) != 0 || !canMatchKeyword(t) || !matchesAlias(t, aliases)) continue;
    if (afterString && matchesAlias(t, "ASCII,EBCDIC")) continue;
    tokState.cur = t;
    consume();
    return true;
  }
  return false;
}

// An optional P/POS in front of a field.
void optionalP() {
  if (tokState.tokensLeft > 1) matchKeyword("P,POS");
}

// ---------------------------------------------------------------------------

int assignment(StatementNode* n) {
  if (n->opcode == kOpPtrAssign) {
    if (parseOperand(&n->op1, opValue) != 0) return pendingError();
    const FieldRef* p = n->op1;
    const bool bare = (p->posKind == kPosPtr0Value || p->posKind == kPosPtrValue) && p->next == nullptr &&
                      (p->posFlags & (kFrChained | kFrNegative)) == 0 && p->posValue == 0;
    if (!bare) return errnote(127);
  } else {
    FieldRef* t = fieldAlloc(&n->op1);
    t->posKind = n->opcode == kOpLrecl ? kPosLreclValue : kPosRc;
    t->posFlags = kFrValueOf;
    t->lenKind = kLenConst;
    t->lenValue = 4;
    t->dataType = kTypeBinary;
  }
  if (tokState.tokensLeft == 0) return errnote(5);
  // A field with a length: its bytes are the number (packed unless TYPE
  // says otherwise). A position alone is no field here.
  OperandMark mark = markOperand();
  int rc = parseOperand(&n->op2, opTentative | opRange | opFrom | opAt | opType);
  if (rc == 0 && !hasLength(n->op2)) {
    undoOperand(mark, n->op2);
    rc = 7;
  }
  if (rc == 0) {
    FieldRef* v = n->op2;
    if (v->dataType == kTypeNone) v->dataType = kTypePacked;
    n->arg = v->dataType * 16 + 2;
    if (constLength(v) && kAssignLimit[v->dataType] > 0 && v->lenValue > kAssignLimit[v->dataType]) {
      return errnote(62);
    }
    return pendingError();
  }
  if (parseOperand(&n->op2, opTentative | opValue | opValue2) == 0) {
    if (n->opcode == kOpLrecl && n->op2->posKind == kPosImmediate && n->op2->posValue < 0) return errnote(9);
  } else if (parseOperand(&n->op2, opPositionOnly) != 0) {
    return pendingError();
  }
  n->op2->lenKind = kLenConst;
  n->op2->lenValue = 1;
  return pendingError();
}

// GEN's seed from the BASE token: its first four bytes (a blank after a
// shorter text), in EBCDIC unless it is a hex literal, as a signed
// big-endian number.
int32_t baseSeed(const tk* t) {
  unsigned char b[4] = {0, 0, 0, 0};
  const int32_t len = t != nullptr ? t->len : 0;
  for (int32_t i = 0; i < len && i < 4; ++i) b[i] = static_cast<unsigned char>(t->text[i]);
  if (len < 4) b[len] = ' ';
  if (t == nullptr || (t->lexFlags & tk::hex) == 0) {
    for (unsigned char& c : b) c = kAsciiToEbcdic[c];
  }
  if (len == 0) b[1] = 0x77;
  return int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
}

int generate(StatementNode* n) {
  if (parseOperand(&n->op1, opRange | opAt) != 0) return pendingError();
  if (parseOperand(&n->op1, opType) != 0) return pendingError();
  FieldRef* t = n->op1;
  if (t->dataType == kTypeNone) t->dataType = kTypePacked;
  if (t->dataType == kTypeF) return errnote(1);
  if (!hasLength(t)) return errnote(69);
  n->arg = 0x20 + t->dataType;
  const bool character = t->dataType == kTypeChar;

  // The number cell: four bytes of binary inside the FieldRef itself.
  FieldRef* cell = fieldAlloc(&n->op2);
  cell->posKind = kPosAbsolute;
  cell->posFlags = kFrAbsolute;
  cell->address = reinterpret_cast<unsigned char*>(&cell->posValue);
  cell->lenKind = kLenConst;
  cell->lenValue = 4;
  cell->length = 4;
  cell->dataType = kTypeBinary;

  if (findKeyword("RANGE") != nullptr) {
    if (parseOperand(&n->op3, opTentative | opRange | opConstant | opAllowZero) != 0) {
      if (!character) return errnote(7);
      if (parseOperand(&n->op3, opLiteral) != 0) return pendingError();
    }
  } else if (character) {
    FieldRef* r = fieldAlloc(&n->op3);
    r->posKind = kPosConst;
    r->posValue = 0;
    r->lenKind = kLenConst;
    r->lenValue = 26;
  } else {
    return errnote(94);
  }
  const FieldRef* r = n->op3;
  if (!constLength(r) || r->lenValue < 1) return errnote(7);
  // Characters are drawn from the 52-character built-in text unless the
  // range is a literal: a range must lie inside it.
  if (character && !isLiteral(r) && (r->posValue < 0 || int64_t(r->posValue) + r->lenValue > 52)) {
    return errnote(7);
  }

  FieldRef* seed = fieldAlloc(&n->op4);
  seed->posKind = kPosImmediate;
  seed->posFlags = kFrValueOf;
  seed->lenKind = kLenConst;
  seed->lenValue = 4;
  seed->dataType = kTypeBinary;
  if (findKeyword("BASE") != nullptr) {
    tk* v = current();
    seed->posValue = baseSeed(v);
    if (v != nullptr) consume();
  } else {
    const unsigned char* d = cmw + kDateAreaOff + 12;
    const uint32_t clock = (uint32_t(d[0]) << 24) | (uint32_t(d[1]) << 16) | (uint32_t(d[2]) << 8) | d[3];
    seed->posValue = int32_t((uint32_t(compilerState.stmtCounter | 0x7000) << 16) ^ clock);
  }
  return pendingError();
}

int arithmetic(StatementNode* n) {
  const bool div = n->opcode == kOpDiv;
  fieldAlloc(&n->op1);
  if (parseOperand(&n->op1, opType) != 0) return pendingError();
  const uint8_t t = n->op1->dataType != kTypeNone ? n->op1->dataType : uint8_t(kTypePacked);
  fieldAlloc(&n->op1);

  if (n->opcode == kOpAdd || n->opcode == kOpSub) {
    if (parseOperand(&n->op2, kArithOpts) != 0) return pendingError();
    if (n->opcode == kOpAdd) {
      // ADD needs the field it adds to.
      if (!toTest()) return errnote(51);
    } else if (findKeyword("FR,FROM") == nullptr) {
      return errnote(52);
    }
    if (parseOperand(&n->op4, kArithOpts | opType) != 0) return pendingError();
  } else {
    if (parseOperand(&n->op4, kArithOpts) != 0) return pendingError();
    if (findKeyword("BY") != nullptr) {
      if (parseOperand(&n->op2, kArithOpts | opType) != 0) return pendingError();
    } else if (div && findKeyword("INTO") != nullptr) {
      n->op2 = n->op4;
      n->op4 = nullptr;
      if (parseOperand(&n->op4, kArithOpts | opType) != 0) return pendingError();
    } else {
      return errnote(81);
    }
    if (div && constLength(n->op2) && n->op2->lenValue > 8) return errnote(62);
    if (div && findKeyword("REM") != nullptr) {
      if (parseOperand(&n->op3, opRange | opAt | opType) != 0) return pendingError();
    }
  }
  if (findKeyword("INTO") != nullptr) {
    if (parseOperand(&n->op1, opRange | opAt | opType) != 0) return pendingError();
    if (isValue(n->op1)) return errnote(78);
  } else {
    // The result replaces the field, which must be one.
    if (n->op4->posKind == kPosImmediate) return errnote(78);
    freeFieldRef(n->op1, "fld1ga");
    if (isValue(n->op2) && isValue(n->op4)) return errnote(59);
    if (isValue(n->op4)) return errnote(78);
  }
  for (FieldRef* f : {n->op1, n->op2, n->op3, n->op4}) {
    if (f == nullptr || isLiteral(f) || isValue(f)) continue;
    f->dataType = t;
    // A field without a length has no bytes to compute on.
    if (!hasLength(f)) return errnote(69);
  }
  if (n->op3 != nullptr && isValue(n->op3)) return errnote(78);
  n->arg = t * 17;
  return pendingError();
}

// The table of a translation: named by the verb, by a keyword, or a TAB
// field of 256 bytes. Returns false when none is given (a string pair
// follows the operands).
bool translateTable(StatementNode* n, std::string_view verb) {
  Table which;
  if (verb == "UPPER") {
    which = kUpper;
  } else if (verb == "LOWER") {
    which = kLower;
  } else if (n->arg == kCodeCva) {
    which = kToAscii;
  } else if (n->arg == kCodeCve) {
    which = kToEbcdic;
  } else if (tableKeyword("UPPER")) {
    which = kUpper;
  } else if (tableKeyword("LOWER")) {
    which = kLower;
  } else if (tableKeyword("PRINT")) {
    which = kPrint;
  } else if (tableKeyword("CVEA,CVA,ASCII")) {
    which = kToAscii;
  } else if (tableKeyword("CVAE,CVE,EBCDIC")) {
    which = kToEbcdic;
  } else if (findKeyword("TAB") != nullptr) {
    if (parseOperand(&n->op4, opRange | opPositionOnly | opFrom | opAt) != 0) return true;
    FieldRef* f = n->op4;
    if (f->lenKind == kLenNone) {
      f->lenKind = kLenConst;
      f->lenValue = 256;
    } else if (f->lenKind != kLenConst || f->lenValue != 256) {
      errnote(144);
    }
    rewind();
    return true;
  } else {
    rewind();
    return false;
  }
  builtinTable(fieldAlloc(&n->op4), which);
  rewind();
  return true;
}

// An optional ASC/ASCII or EBC/EBCDIC after a string of a TRAN pair.
void pairCharset(unsigned char* bytes, int32_t len) {
  tk* t = current();
  if (t == nullptr || !canMatchKeyword(t)) return;
  if (matchKeyword("EBC,EBCDIC") != nullptr) {
    for (int32_t i = 0; i < len; ++i) bytes[i] = kAsciiToEbcdic[bytes[i]];
  } else {
    matchKeyword("ASC,ASCII");
  }
}

// TRAN with a from-string and a to-string: the identity with each byte of
// the one mapped to the byte at the same place of the other (the first
// occurrence of a byte wins).
int stringPair(StatementNode* n) {
  if (tokState.tokensLeft < 2) return errnote(145);
  unsigned char from[kStmtBufLen], to[kStmtBufLen];
  tk* f = current();
  const int32_t len = f->len;
  if (len > kStmtBufLen) return errnote(145);
  std::memcpy(from, f->text, size_t(len));
  consume();
  if (tokState.tokensLeft >= 2) pairCharset(from, len);
  tk* t = current();
  if (t == nullptr || t->len != len) return errnote(145);
  std::memcpy(to, t->text, size_t(len));
  consume();
  if (tokState.tokensLeft >= 1) pairCharset(to, len);
  unsigned char* table = static_cast<unsigned char*>(kelgcore(257, 0, "tr"));
  pairTables.push_back(table);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int32_t k = len - 1; k >= 0; --k) table[from[k]] = to[k];
  tableOperand(fieldAlloc(&n->op4), table);
  return pendingError();
}

int modifyOperands(StatementNode* n, std::string_view verb) {
  bool pGiven = verb == "P" || verb == "POS";
  if (!pGiven && tokState.tokensLeft > 1 && matchKeyword("P,POS") != nullptr) pGiven = true;
  uint32_t opts = opLength | opPositionOnly | opNoRecsize | opNoL | opLenHere;
  if (!pGiven) opts |= opAt;
  if (parseOperand(&n->op1, opts) != 0) return pendingError();
  if (n->op1->lenKind == kLenNone && tokState.tokensLeft > 0) {
    if (parseOperand(&n->op1, opRangeEnd | opRange | opPositionOnly) != 0) return pendingError();
  }
  n->subcode = 1;
  if (matchKeyword("AND") != nullptr) {
    n->subcode = 2;
  } else if (matchKeyword("OR") != nullptr) {
    n->subcode = 3;
  } else if (matchKeyword("XOR") != nullptr) {
    n->subcode = 4;
  } else {
    matchKeyword("MOD");
  }
  if (tokState.tokensLeft > 1 && matchKeyword("P,POS") != nullptr) {
    parseOperand(&n->op2, opLength | opRange | opPositionOnly);
  } else {
    parseOperand(&n->op2, opAt | opLiteral);
  }
  return pendingError();
}

// Source and target of MOVE, CMPRS, EXPAND, the translations and the
// conversions, in any of their orders.
int sourceAndTarget(StatementNode* n) {
  const uint8_t op = n->opcode;
  // CMPRS and EXPAND cannot work in place: their source and target must
  // not overlap.
  const bool needsTarget = op == kOpMove || op == kOpConvert || op == kOpCmprs || op == kOpExpand;
  auto target = [&]() -> int {
    if (toTest()) {
      optionalP();
      return parseOperand(&n->op1, kFieldOpts);
    }
    return needsTarget ? errnote(51) : 0;
  };
  tk* t = current();
  if (t == nullptr) return errnote(51);
  const bool keyword = canMatchKeyword(t);
  if (keyword && matchesAlias(t, "FR,FROM,P,POS")) {
    const bool from = matchesAlias(t, "FR,FROM");
    consume();
    if (from) optionalP();
    if (parseOperand(&n->op2, kFieldOpts) != 0) return pendingError();
    return target();
  }
  const uint32_t quoted = (op == kOpMove || op == kOpConvert) ? opQuoted : 0;
  if (parseOperand(&n->op2, opTentative | opRange | opFrom | opAt | quoted) == 0) return target();
  if (keyword && matchesAlias(t, "TO,INTO")) {
    consume();
    optionalP();
    if (parseOperand(&n->op1, kFieldOpts) != 0) return pendingError();
    if (findKeyword("FR,FROM") == nullptr) return errnote(52);
    optionalP();
    return parseOperand(&n->op2, kFieldOpts);
  }
  if (!toTest()) return errnote(51);
  optionalP();
  if (parseOperand(&n->op1, kFieldOpts) != 0) return pendingError();
  rewind();
  return parseOperand(&n->op2, opFrom | opAt | opKeysAnywhere);
}

void defaultLengths(StatementNode* n) {
  const uint8_t op = n->opcode;
  // A translation in place has no target; its slot still takes the length.
  FieldRef* t = n->op1 != nullptr ? n->op1 : fieldAlloc(&n->op1);
  FieldRef* s = n->op2;
  if (!hasLength(s)) {
    if (!hasLength(t)) {
      if (op == kOpMove || op == kOpAssign) {
        errnote(69);
        return;
      }
      s->lenKind = kLenLrecl;
      t->lenKind = kLenToEnd;
      t->lenValue = rsGetNative(kRsWorkLen);
    } else if (op == kOpCmprs || op == kOpExpand) {
      s->lenKind = kLenLrecl;
    } else {
      s->lenKind = kLenOfOp1;
    }
  } else if (!hasLength(t)) {
    t->lenKind = kLenOfOp2;
  }
}

int conversionLengths(StatementNode* n) {
  const int code = n->arg & 0xFF;
  const int hi = code >> 4, lo = code & 0x0F;
  if (hi == kTypeF || lo == kTypeF) return errnote(1);
  FieldRef* t = n->op1;
  FieldRef* s = n->op2;
  if (!hasLength(t) && findKeyword("INTO") != nullptr) {
    if (parseOperand(&n->op1, opLengthOnly) != 0) return pendingError();
  }
  if ((lo == kTypeChar || lo == kTypeHex) && findKeyword("FMT,FMAT,FORMAT") != nullptr) {
    if (tk* m = current(); m != nullptr) {
      for (int32_t i = 0; i < m->len; ++i) {
        char& c = m->text[i];
        if (c == 'z' || c == 'Z') c = '0';
        if (c == 's' || c == '+') c = 'S';
      }
    }
    if (parseOperand(&n->op4, opLiteral) != 0) return pendingError();
    t->lenKind = kLenConst;
    t->lenValue = n->op4->lenValue;
  } else if (!hasLength(t) && (code == 0x38 || code == 0x83) && hasLength(s)) {
    if (constLength(s)) {
      t->lenKind = kLenConst;
      t->lenValue = code == 0x38 ? 2 * s->lenValue : s->lenValue / 2;
    } else {
      t->lenKind = kLenToEnd;
      t->lenValue = 0;
    }
  }
  if ((code == 0x38 || code == 0x83) && !hasLength(s)) return errnote(69);
  if (!hasLength(t)) return errnote(59);
  // Every conversion reads a source of known length.
  if (!hasLength(s)) return errnote(69);
  s->dataType = static_cast<uint8_t>(hi);
  t->dataType = static_cast<uint8_t>(lo);
  if (constLength(s) && kConvLimit[hi] > 0 && s->lenValue > kConvLimit[hi]) return errnote(80);
  if (constLength(t) && kConvLimit[lo] > 0 && t->lenValue > kConvLimit[lo]) return errnote(80);
  return pendingError();
}

int moveFamily(StatementNode* n, std::string_view verb) {
  const uint8_t op = n->opcode;
  if (op == kOpMove || op == kOpAssign) {
    n->padChar = ' ';
    if (tokState.tokensLeft > 0 && findKeyword("FILL,PAD") != nullptr) {
      tk* t = current();
      if (t == nullptr) return errnote(5);
      if (t->len != 1) return errnote(46);
      n->padChar = static_cast<unsigned char>(t->text[0]);
      consume();
      rewind();
    }
  }
  if (op == kOpAssign) {
    if (modifyOperands(n, verb) != 0) return pendingError();
  } else {
    const bool tabled = op == kOpTranslate && translateTable(n, verb);
    if (pendingError() != 0) return pendingError();
    if (sourceAndTarget(n) != 0) return pendingError();
    if (op == kOpTranslate && !tabled && stringPair(n) != 0) return pendingError();
  }
  if (op == kOpConvert) return conversionLengths(n);
  defaultLengths(n);
  return pendingError();
}

int cvdate(StatementNode* n) {
  if (tokState.tokensLeft == 0) return errnote(5);
  if (matchKeyword("NOW") == nullptr || matchKeyword("TO") == nullptr || matchKeyword("DATECB") == nullptr) {
    return errnote(45);
  }
  FieldRef* f = fieldAlloc(&n->op1);
  f->posKind = kPosAbsolute;
  f->posFlags = kFrAbsolute | kFrSystemArea;
  f->address = cmw + kDateAreaOff;
  f->lenKind = kLenConst;
  f->lenValue = kDateAreaSize;
  return pendingError();
}

int touch(StatementNode* n) {
  if (tokState.tokensLeft > 1) matchKeyword("F,FILE");
  if (parseOperand(&n->op1, opRange | opAt | opLiteral) != 0) return pendingError();
  matchKeyword("FTIME");
  if (parseOperand(&n->op2, opRange | opAt | opLiteral) != 0) return pendingError();
  if (!hasLength(n->op1) || !hasLength(n->op2)) return errnote(69);
  return pendingError();
}

}  // namespace

const unsigned char* upperTable() {
  makeTables();
  return tables[kUpper];
}
const unsigned char* lowerTable() {
  makeTables();
  return tables[kLower];
}
const unsigned char* printTable() {
  makeTables();
  return tables[kPrint];
}

int compileDataOperands(StatementNode* n, std::string_view verb) {
  switch (n->opcode) {
    case kOpPtrAssign:
    case kOpLrecl:
    case kOpRc:
      return assignment(n);
    case kOpGen:
      return generate(n);
    case kOpAdd:
    case kOpSub:
    case kOpMult:
    case kOpDiv:
      return arithmetic(n);
    case kOpMove:
    case kOpAssign:
    case kOpCmprs:
    case kOpExpand:
    case kOpTranslate:
    case kOpConvert:
      return moveFamily(n, verb);
    case kOpCvdate:
      return cvdate(n);
    case kOpTouch:
      return touch(n);
    default:
      logicerr(7101);
  }
}

}  // namespace rsf
