/*
 * Turns the tokens of one condition into the current statement node: first operand, operator,
 * second operand and scan options, or a file or status test. parseCondition reads the first
 * operand and, unless that already settled the opcode, hands the node to parseComparison, which
 * looks up the operator, parses op2 and checks types and lengths. Further operator-operand pairs
 * go through parseComparison again on new AND nodes that share op1. The functions cooperate
 * through the current node, the token cursor and consumed marks in tokState, and the pending
 * error, which is tested between steps so that parsing stops early.
 */
#include "compiler/condition.h"

#include <cstring>

#include "compiler/cursor.h"
#include "compiler/filedef.h"
#include "compiler/filename.h"
#include "compiler/operand.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

namespace {

// The operators: for each code the code byte, a comma, and its spellings,
// each followed by a comma. A spelling is found as ",TEXT,"; its code is the
// nearest byte below 11 before it. The not sign is 0xAA in the PC code page
// control statements were written in; files written as UTF-8 spell it
// 0xC2 0xAC, which is taken the same way.
constexpr char kOperators[] =
    "\x01,EQ,EX,EXACT,"
    "\x02,LT,<,"
    "\x03,GT,>,"
    "\x04,NE,<>,NOT,\xAA,\xC2\xAC,"
    "\x05,GE,>=,=>,NLT,\xAA<,\xC2\xAC<,LOW,LO,"
    "\x06,LE,<=,=<,NGT,\xAA>,\xC2\xAC>,HIGH,HI,"
    "\x08,ONES,"
    "\x09,MIXED,"
    "\x0A,ZEROS,ZEROES,";

bool isEnd(const tk* t) { return t == nullptr || (t->markFlags & tk::endOfList) != 0; }

StatementNode* node() { return program.current; }

// The keyword findKeyword has just taken.
bool lastKeywordIs(std::string_view word) {
  const tk* k = tokState.lastConsumed;
  return k != nullptr && size_t(k->len) == word.size() && std::memcmp(k->text, word.data(), word.size()) == 0;
}

// A 4-byte binary value operand of the given position kind (status tests).
void statusValue(FieldRef* f, uint8_t kind) {
  f->posKind = kind;
  f->posFlags = kFrValueOf;
  f->lenKind = kLenConst;
  f->lenValue = 4;
  f->dataType = kTypeBinary;
}

// Gives a consumed token back to the statement.
void unconsume(tk* t) {
  // A token that was not consumed is left alone, so tokensLeft cannot be raised twice for it.
  // Tokens marked symbolRef or valueEnd do not raise the count either.
  if ((t->lexFlags & tk::consumed) == 0) return;
  t->lexFlags &= uint8_t(~tk::consumed);
  if ((t->markFlags & (tk::symbolRef | tk::valueEnd)) == 0) ++tokState.tokensLeft;
}

// DIR, DATA and EOF are known by opcode, but a count test by the kind of op1, because its opcode
// holds the comparison operator.
bool isFileTest(const StatementNode* n) {
  return n->opcode == kCondDir || n->opcode == kCondData || n->opcode == kCondEof ||
         (n->op1 != nullptr && n->op1->posKind == kPosInCount);
}

// The operator at or after the cursor, consumed when found.
void findOperator(StatementNode* n) {
  // Kept so that a search without a hit leaves the cursor where it was; the caller then parses the
  // second operand from there with the default operator.
  tk* saved = tokState.cur;
  for (tk* t = current(); !isEnd(t); t = t->next) {
    // Quoted tokens are passed over, so a literal 'GT' is never taken for an operator.
    if ((t->lexFlags & tk::consumed) != 0 || (t->lexFlags & tk::quoted) != 0) continue;
    if ((t->markFlags & (tk::symbolRef | tk::valueEnd)) != 0) continue;
    // The limit matches operatorCode and keeps the copy, with its possible extra character, inside
    // text[8].
    if (t->len < 1 || t->len > 6) continue;
    char text[8];
    std::memcpy(text, t->text, size_t(t->len));
    int32_t len = t->len;
    if (len == 1 && (text[0] == '<' || text[0] == '>')) {
      // "=<" and "=>" reach us as "<" or ">": the '=' was taken as a
      // delimiter before or after the character.
      bool inBuffer = (t->markFlags & tk::foreign) == 0 && (t->bldFlags & tk::ownText) == 0 &&
                      t->text > reinterpret_cast<char*>(cmw + kStmtBuf) &&
                      t->text < reinterpret_cast<char*>(cmw + kStmtBuf + kStmtBufLen);
      bool before = inBuffer && t->text[-1] == '=';
      // The '=' is put in front whichever side it stood on, so ">=" and "=>" both look up "=>"
      // (code 5), and "<=" and "=<" both look up "=<" (code 6).
      bool after = t->linePos != nullptr && (t->markFlags & tk::foreign) == 0 && t->linePos[1] == '=';
      if (before || after) {
        text[1] = text[0];
        text[0] = '=';
        len = 2;
      }
    }
    unsigned char code = operatorCode(std::string_view(text, size_t(len)));
    if (code != 0) {
      n->opcode = code;
      tokState.cur = t;
      consume();
      return;
    }
  }
  tokState.cur = saved;
}

// PTR, STEP, REVERSE and FILL/PAD, each anywhere in the statement.
void scanOptions(StatementNode* n) {
  // The default pointer applies when nothing follows PTR. Otherwise the next token must be an
  // unquoted name starting with '@' and free of '+' and '-', or error 128 is noted.
  if (tokState.tokensLeft > 0 && findKeyword("PTR") != nullptr) {
    n->cflags |= kCfScan;
    tk* t = current();
    if (t == nullptr) {
      n->condPointer = kPtrDefault;
    } else if (t->len < 1 || t->text[0] != '@' || (t->lexFlags & tk::quoted) != 0 ||
               std::memchr(t->text, '+', size_t(t->len)) != nullptr ||
               std::memchr(t->text, '-', size_t(t->len)) != nullptr) {
      errnote(128);
      return;
    } else {
      n->condPointer = pointerNumber(t->text + 1, t->len - 1);
      consume();
    }
  }
  if (tokState.tokensLeft > 0 && findKeyword("STEP") != nullptr) {
    int32_t step = readNumber();
    if (pendingError() != 0) return;
    if (step == 0) {
      errnote(9);
      return;
    }
    // STEP shares stopAft with the plain comparison, where parseComparison has preset it to 1; a
    // step of 0 is refused above with error 9.
    n->stopAft = step;
    n->cflags |= kCfScan | kCfStep;
  }
  if (tokState.tokensLeft > 0 && findKeyword("REVERSE,REV") != nullptr) n->cflags |= kCfScan | kCfReverse;
  if (tokState.tokensLeft > 0 && findKeyword("FILL,PAD") != nullptr) {
    n->cflags |= kCfFill;
    // FILL with nothing after it keeps the blank that parseComparison preset; a pad text longer
    // than one character is error 46.
    tk* t = current();
    if (t != nullptr && t->len == 1) {
      n->padChar = static_cast<unsigned char>(t->text[0]);
      consume();
    } else if (t != nullptr && t->len > 1) {
      errnote(46);
    }
  }
}

}  // namespace

unsigned char operatorCode(std::string_view text) {
  if (text.empty() || text.size() > 6) return 0;
  for (char c : text) {
    // A comma or a code byte inside the text would match across spellings.
    if (c == ',' || static_cast<unsigned char>(c) < 11) return 0;
  }
  char key[10];
  key[0] = ',';
  std::memcpy(key + 1, text.data(), text.size());
  key[text.size() + 1] = ',';
  std::string_view table(kOperators, sizeof kOperators - 1);
  size_t at = table.find(std::string_view(key, text.size() + 2));
  if (at == std::string_view::npos) return 0;
  // The commas around the key stop "LT" from matching inside "NLT". Walking back from the hit
  // reaches the group's code byte: ",NLT," lies in the group opened by 0x05, so NLT yields 5, the
  // same as GE.
  for (size_t i = at; i-- > 0;) {
    if (static_cast<unsigned char>(table[i]) < 11) return static_cast<unsigned char>(table[i]);
  }
  return 0;
}

int kindOrderCheck() {
  StatementNode* n = node();
  if (n == nullptr) return pendingError();
  const NodeKind k = n->kind;
  const NodeKind prev = compilerState.prevKind;
  bool bad = false;
  switch (k) {
    // The range tests depend on the numeric order of NodeKind: kKindPlain must stay below kKindIf,
    // and the other condition kinds above it.
    case kKindPlain:
    case kKindIf: bad = prev >= kKindIf; break;
    case kKindThen:
    case kKindThenIf: bad = prev <= kKindPlain; break;
    case kKindElse:
    case kKindElseIf: bad = prev != kKindThen && prev != kKindElse; break;
    case kKindAnd:
    case kKindOr: bad = prev < kKindIf; break;
    default: break;
  }
  if (bad) errnote(17);
  // Updated even after an error, so the next statement is checked against this one.
  compilerState.prevKind = k;
  return pendingError();
}

int parseComparison() {
  StatementNode* n = node();
  // The default when no operator is written; findOperator overwrites it on a hit.
  n->opcode = kCondEq;
  findOperator(n);

  FieldRef* op1 = n->op1;
  FieldRef* op2 = fieldAlloc(&n->op2);
  tk* start = current();
  if (start != nullptr && canMatchKeyword(start) && matchKeyword("P,POS") != nullptr) {
    if (parseOperand(&n->op2, opTentative | opLength | opRange | opPositionOnly | opNoRecsize | opLenHere |
                                  opType) != 0) {
      stepBack();  // the P is a literal after all
      fieldAlloc(&n->op2);
      parseOperand(&n->op2, opLiteral);
    }
  } else if ((op1->posKind == kPosPtr0Value || op1->posKind == kPosPtrValue) && start != nullptr &&
             canMatchKeyword(start) && matchKeyword("NULL,NUL") != nullptr) {
    // NULL takes the place of a second operand, so the test becomes a code of its own and returns
    // before options, types and lengths are looked at. Operators other than EQ and NE give error
    // 157.
    if (n->opcode == kCondEq) {
      n->opcode = kCondPtr1;
    } else if (n->opcode == kCondNe) {
      n->opcode = kCondPtr2;
    } else {
      errnote(157);
    }
    return pendingError();
  } else {
    parseOperand(&n->op2, opValue | opAt | opLiteral | opType);
  }
  if (pendingError() != 0) return pendingError();
  // Fetched again because the parsers above were given the address of n->op2.
  op2 = n->op2;

  n->padChar = ' ';
  n->stopAft = 1;
  scanOptions(n);
  if (pendingError() != 0) return pendingError();

  // A position range without FILL is searched for op2 even when no scan option was written. FILL
  // cannot be combined with a search, so it also fails with P ANY, which set kCfScan earlier.
  if ((n->cflags & kCfRange) != 0 && (n->cflags & kCfFill) == 0) n->cflags |= kCfScan;
  bool scan = (n->cflags & kCfScan) != 0;
  if (scan && (n->cflags & kCfFill) != 0) return errnote(130);

  int num1 = numericOperand(op1);
  int num2 = numericOperand(op2);
  if (pendingError() != 0) return pendingError();
  if (num1 != num2) {
    if (op2->posKind == kPosImmediate && (op1->lenKind == kLenNone || scan) && start != nullptr) {
      // The number is compared as the characters it is written with.
      fieldAlloc(&n->op2);
      buildCharLiteral(op2, start->text, start->len);
    } else {
      return errnote(134);
    }
  }

  // Types clash only when both are stated and neither operand is an immediate value.
  if (op1->dataType != 0 && op2->dataType != 0 && op1->dataType != op2->dataType &&
      op1->posKind != kPosImmediate && op2->posKind != kPosImmediate) {
    return errnote(136);
  }

  // An operand without a length borrows the other's: against a 3-byte literal, op1 is compared
  // over 3 bytes. FILL and searches need both lengths given (error 129), and two missing lengths
  // are error 69.
  bool borrowed = (n->cflags & (kCfFill | kCfScan | kCfStep)) != 0;
  if (op1->lenKind == kLenNone && op2->lenKind == kLenNone) return errnote(69);
  if (op1->lenKind == kLenNone) {
    if (borrowed) return errnote(129);
    op1->lenKind = kLenOfOp2;
  } else if (op2->lenKind == kLenNone) {
    if (borrowed) return errnote(129);
    op2->lenKind = kLenOfOp1;
  }
  return pendingError();
}

void parseCondition(NodeKind kind) {
  StatementNode* n = node();
  n->kind = kind;
  if (kind == kKindIf) {
    cmw[kLineBuf] = static_cast<unsigned char>(compilerState.spacingChar);
    compilerState.spacingChar = '0';
  }
  // IF and ELSE IF start a new chain, so both flags are cleared; AND and THEN IF leave them as
  // they stand.
  if (kind == kKindIf || kind == kKindElseIf) {
    compilerState.containsOr = false;
    compilerState.countEqual = false;
  } else if (kind == kKindOr) {
    compilerState.containsOr = true;
  }

  // First operand.
  FieldRef* op1 = fieldAlloc(&n->op1);
  tk* t = current();
  if (t != nullptr && canMatchKeyword(t) && matchKeyword("P,POS") != nullptr) {
    if (matchKeyword("ANY") != nullptr) {
      op1->posKind = kPosConst;
      op1->posValue = 0;
      op1->lenKind = kLenAny;
      n->cflags |= kCfScan;
    } else if (parseOperand(&n->op1, opLength | opPositionOnly | opNoRecsize | opNoL | opLenHere) == 0) {
      if (n->op1->lenKind == kLenNone && tokState.tokensLeft > 0) {
        parseOperand(&n->op1, opRangeEnd | opRange | opPositionOnly);
      }
      if ((n->op1->lenFlags & kFrRangeGiven) != 0) {
        n->cflags |= kCfRange;
      } else if (n->op1->lenKind != kLenNone) {
        n->cflags |= kCfField;
      }
    }
  } else if (parseOperand(&n->op1, opTentative | opValue | opAt | opQuoted | opType) == 0) {
    n->cflags |= kCfField;
  } else if (findKeyword("IN,INCOUNT,REC,RC,RETCD,RETCODE,LINE,EOF,DIR,DATA") != nullptr) {
    fieldAlloc(&n->op1);
    if (lastKeywordIs("EOF")) {
      n->opcode = kCondEof;
    } else if (lastKeywordIs("DIR")) {
      n->opcode = kCondDir;
    } else if (lastKeywordIs("DATA")) {
      n->opcode = kCondData;
    } else if (lastKeywordIs("IN") || lastKeywordIs("INCOUNT") || lastKeywordIs("REC")) {
      statusValue(n->op1, kPosInCount);
    } else if (lastKeywordIs("LINE")) {
      statusValue(n->op1, kPosLine);
    } else {
      statusValue(n->op1, kPosRc);
    }
  } else {
    errnote(8);
  }
  if (pendingError() != 0) return;

  // The file of a file or count test.
  tk* fileName = nullptr;
  if (isFileTest(n)) {
    if (findKeyword("FILE,F") != nullptr) {
      if (current() != nullptr) {
        fileName = current();
        ffc* f = resolveFileName();
        if (f != nullptr) n->file = f;
        // If the name is still unconsumed it is taken here, so that the operator and operand
        // search cannot pick it up.
        if (fileName != nullptr && (fileName->lexFlags & tk::consumed) == 0) {
          tokState.cur = fileName;
          consume();
        }
      } else {
        stepBack();  // FILE ends the statement: not a file operand
      }
    }
    // findOperator looks only forward from the cursor, so going back lets it see an operator
    // written ahead of FILE.
    rewind();
    if (pendingError() != 0) return;
  }

  // EOF, DIR and DATA have set the opcode already and take no operator or second operand.
  if (n->opcode == 0 && parseComparison() != 0) return;

  // Further operator-operand pairs: each an AND node on the same op1.
  StatementNode* first = n;
  // "op1 GT 100 LT 200" becomes op1 GT 100 AND op1 LT 200. At least two tokens must remain, an
  // operator and its operand. EQ ends the chain, as it is also what a missing operator yields;
  // inside the chain it is error 8.
  while ((n->cflags & (kCfScan | kCfStep)) == 0 && n->opcode != kCondEq && n->opcode != kCondDir &&
         n->opcode != kCondData && n->opcode != kCondEof && pendingError() == 0 &&
         tokState.tokensLeft >= 2) {
    // Must run before the new node becomes current: it checks this node and leaves its kind in
    // prevKind for the AND that follows.
    kindOrderCheck();
    n->selid = -compilerState.stmtCounter - 1000;
    StatementNode* more = newStatementNode();
    more->kind = kKindAnd;
    // The FieldRef is shared, not copied, so a length settled by the first comparison also holds
    // for this one.
    more->op1 = first->op1;
    more->file = n->file;
    n = more;
    if (parseComparison() != 0) return;
    if (n->opcode == kCondEq) {
      errnote(8);
      return;
    }
  }

  // What is left of a file or count test describes its file.
  if (pendingError() == 0 && tokState.tokensLeft > 0 && isFileTest(first)) {
    if (fileName != nullptr && (fileName->lexFlags & tk::consumed) != 0) {
      // Named once more so that the file definitions see the name first.
      unconsume(fileName);
      tokState.cur = fileName;
    } else {
      rewind();
    }
    compileFileDef();
    // The file held by the last node after compileFileDef is carried back to the earlier nodes of
    // this chain, ending at first.
    for (StatementNode* m = n; m != nullptr; m = m->prev) {
      if (m->op1 != first->op1) break;
      m->file = n->file;
      if (m == first) break;
    }
  }

  // Also true for a count written without an operator, since that defaults to EQ.
  if (first->op1->posKind == kPosInCount && first->opcode == kCondEq) compilerState.countEqual = true;
}

}  // namespace rsf
