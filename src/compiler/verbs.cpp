/*
 * Finds the verb of a statement and fills the current program node with its kind, opcode, subcode
 * and argument. compileVerb settles the kind, then walks two constant tables, filtered by the
 * word's first letter; the matching row's handler decides whether the opcode is enough, a helper
 * here reads the operands, or another parser carries on from the same token. A statement that
 * matches no row becomes a WRITE whose words are a file definition. All of it works on shared
 * state (program.current, tokState, compilerState, lst), so the order in which words are matched
 * matters.
 */
#include "compiler/verbs.h"

#include <cstdint>

#include "compiler/cursor.h"
#include "compiler/dataverbs.h"
#include "compiler/filedef.h"
#include "compiler/filename.h"
#include "compiler/operand.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

bool consoleUsed = false;

namespace {
// The constant exists only to make registerReset run during static initialisation; the hook puts
// consoleUsed back to false, which no other line here does.
const bool verbsReset = registerReset(Layer::Compiler, [] { consoleUsed = false; });
}  // namespace

namespace {

// What a verb does once its opcode is set.
enum class Handler : uint8_t {
  None,         // the opcode is all
  Deferred,     // INSERT or DELETE: not supported yet
  Data,         // a data-manipulation verb: the data-operand parser
  Unsupported,  // recognised mainframe verb this system does not support
  FileDef,      // the file-definition parser
  FileWord,     // FILE/F: the statement is a WRITE
  LabelRef,     // DO, GOSUB, PERFORM
  Goto,         // GOTO with its special targets
  GoTo,         // GO, which needs TO
  Flag,         // FLAG, SIGNAL
  Count,        // SPACE, LINE
  Sleep,
  Call,
  // compileVerb handles this before its switch, because the word is tested by conversionCode and
  // not against an alias list. That row's aliases are empty and its opcode is not read.
  Conversion,  // CV words: the code decides
  ConvCode,    // PK, PACK, ...: the code is in the table
  Print,       // PRINT, PLOG, LOG
  Start,
  Susp,
};

// One table row. The letter is compared before the comma-separated aliases, so a row whose letter
// differs from the first letter of its words could not match; words with different initials need a
// row for each, as LOG, WTO and TERM have.
struct Verb {
  char letter;
  std::string_view aliases;
  // Read by the handlers that serve several opcodes. FileWord, Flag, Sleep, Call and the two GOTO
  // handlers set theirs in code, so changing it in their rows has no effect.
  unsigned char opcode;
  Handler handler;
  // The values follow the formula in conversionCode: PACK has 52, the same as CVCP, 16 * 2 + 3 +
  // 17.
  int code;  // conversion code of the ConvCode verbs
};

// First pass. Within a letter the lists are tried in this order.
constexpr Verb kFirstPass[] = {
    {'A', "ADD", kOpAdd, Handler::Data, 0},
    {'A', "ASSGN", kOpAssign, Handler::Data, 0},
    {'C', "CVDATE", kOpCvdate, Handler::Data, 0},
    {'C', "", kOpConvert, Handler::Conversion, 0},  // CV followed by 1 or 2 letters
    {'C', "CALL", kOpCall, Handler::Call, 0},
    {'C', "CANCEL", kOpCancel, Handler::None, 0},
    {'C', "CHKP", kOpRead, Handler::Unsupported, 0},
    {'C', "CLOSE", kOpClose, Handler::FileDef, 0},
    {'C', "CMPRS,COMPRESS", kOpCmprs, Handler::Data, 0},
    {'C', "CMS", kOpSystem, Handler::None, 0},
    {'C', "CP", kOpCp, Handler::Unsupported, 0},
    {'D', "DEL,DELETE,DLET", kOpDelete, Handler::Deferred, 0},
    {'D', "DIV,DIVIDE", kOpDiv, Handler::Data, 0},
    {'D', "DO", kOpGosub, Handler::LabelRef, 0},
    {'D', "DOS", kOpSystem, Handler::None, 0},
    {'E', "EOJ", kOpEoj, Handler::None, 0},
    {'E', "ET", kOpRead, Handler::Unsupported, 0},
    {'E', "EXIT", kOpUnsupported, Handler::Unsupported, 0},
    {'E', "EXPAND", kOpExpand, Handler::Data, 0},
    {'E', "EXV,EXECV", kOpExv, Handler::Unsupported, 0},
    {'F', "F,FILE", kOpWrite, Handler::FileWord, 0},
    {'F', "FLAG", kOpFlag, Handler::Flag, 0},
    {'G', "GG", kOpGotoGet, Handler::None, 0},
    {'G', "GO", kOpGoto, Handler::GoTo, 0},
    {'G', "GOSUB", kOpGosub, Handler::LabelRef, 0},
    {'G', "GOTO", kOpGoto, Handler::Goto, 0},
    {'G', "GET", kOpRead, Handler::FileDef, 0},
    {'G', "GEN,GENERATE", kOpGen, Handler::Data, 0},
    {'G', "GHN,GHNP,GHU,GN,GNP,GU", kOpRead, Handler::Unsupported, 0},
    {'I', "IN,INPUT,INP", kOpRead, Handler::FileDef, 0},
    {'I', "INS,ISRT,INSERT", kOpInsert, Handler::Deferred, 0},
    {'L', "L,LEN,LRECL", kOpLrecl, Handler::Data, 0},
    {'L', "LET", kOpAssign, Handler::Data, 0},
    {'L', "LINE", kOpLine, Handler::Count, 0},
    {'L', "LOAD", kOpLoad, Handler::Unsupported, 0},
    {'L', "LOWER", kOpTranslate, Handler::Data, 0},
    {'M', "MOVE", kOpMove, Handler::Data, 0},
    {'M', "MOD", kOpAssign, Handler::Data, 0},
    {'M', "MULT,MULTIPLY", kOpMult, Handler::Data, 0},
    {'M', "MARC", kOpMarc, Handler::Unsupported, 0},
    {'O', "OPEN", kOpOpen, Handler::FileDef, 0},
    {'P', "P,POS", kOpAssign, Handler::Data, 0},
    {'P', "PK,PACK", kOpConvert, Handler::ConvCode, 52},
    {'P', "PACKB", kOpConvert, Handler::ConvCode, 50},
    {'P', "PERFORM", kOpGosub, Handler::LabelRef, 0},
    {'R', "RD,READ", kOpRead, Handler::FileDef, 0},
    {'R', "REPL,REPLACE,REWRITE", kOpUpdate, Handler::FileDef, 0},
    {'R', "RC,RETCD,RETCODE", kOpRc, Handler::Data, 0},
    {'R', "RET,RETURN", kOpReturn, Handler::None, 0},
    {'R', "RANDOM", kOpGen, Handler::Data, 0},
    {'R', "RECSIZE", kOpLrecl, Handler::Data, 0},
    {'R', "ROLB", kOpRead, Handler::Unsupported, 0},
    {'S', "SUB,SUBTRACT", kOpSub, Handler::Data, 0},
    {'S', "SLEEP", kOpSleep, Handler::Sleep, 0},
    {'S', "SPACE", kOpSpace, Handler::Count, 0},
    {'S', "STACK", kOpStack, Handler::Unsupported, 0},
    {'S', "SIGNAL", kOpFlag, Handler::Flag, 0},
    {'S', "SORT", kOpSort, Handler::Unsupported, 0},
    {'S', "SYNC", kOpRead, Handler::Unsupported, 0},
    {'S', "SYS,SYSTEM", kOpSystem, Handler::None, 0},
    {'T', "TR,TRAN", kOpTranslate, Handler::Data, 0},
    {'T', "TOUCH", kOpTouch, Handler::Data, 0},
    {'U', "UNIX", kOpSystem, Handler::None, 0},
    {'U', "UNPK", kOpConvert, Handler::ConvCode, 67},
    {'U', "UNPKB", kOpConvert, Handler::ConvCode, 35},
    {'U', "UPD,UPDATE", kOpUpdate, Handler::FileDef, 0},
    {'U', "UPPER", kOpTranslate, Handler::Data, 0},
    {'U', "UTIME", kOpTouch, Handler::Data, 0},
    {'X', "XV", kOpExv, Handler::Unsupported, 0},
    {'X', "XRST", kOpRead, Handler::Unsupported, 0},
    {'X', "XPND", kOpExpand, Handler::Data, 0},
};
// Adding or dropping a verb has to change this number too, so a row cannot get lost unnoticed.
static_assert(sizeof kFirstPass / sizeof kFirstPass[0] == 71);

// Second pass: the reporting verbs, tried only when the first found none.
constexpr Verb kSecondPass[] = {
    {'J', "JECL", kOpJecl, Handler::Unsupported, 0},
    {'L', "LOG,WTO,TERM", kOpLog, Handler::Print, 0},
    {'T', "LOG,WTO,TERM", kOpLog, Handler::Print, 0},
    {'W', "LOG,WTO,TERM", kOpLog, Handler::Print, 0},
    {'P', "PR,PRT,PRINT", kOpPrint, Handler::Print, 0},
    {'P', "PLOG", kOpPlog, Handler::Print, 0},
    {'S', "SYSLOG", kOpLog, Handler::Print, 0},
    {'S', "SYSPRINT", kOpPrint, Handler::Print, 0},
    {'S', "STOP", kOpEoj, Handler::None, 0},
    {'S', "START", kOpStart, Handler::Start, 0},
    {'S', "SUSP", kOpSusp, Handler::Susp, 0},
};
static_assert(sizeof kSecondPass / sizeof kSecondPass[0] == 11);

// Refuses the verb with error 1; the opcode stays for the summary.
void refuse(StatementNode* n, unsigned char opcode) {
  n->opcode = opcode;
  errnote(1);
}

int fileDefinition(StatementNode* n, unsigned char opcode) {
  n->opcode = opcode;
  // With a single token left, FILE or F is not dropped as a filler word but left for
  // compileFileDef: in GET F the F is itself the definition.
  if (tokState.tokensLeft > 1) matchKeyword("FILE,F");
  return compileFileDef();
}

// The result goes into the node's file field, for DO, GOSUB and PERFORM as well as for GOTO.
void labelReference(StatementNode* n) { n->file = compileLabel(false); }

// Starts from a plain GOTO and overrides the opcode when the next word is a special target. Those
// words are tried first, so a label spelled like one of them does not get as far as compileLabel.
void gotoTarget(StatementNode* n) {
  n->opcode = kOpGoto;
  if (matchKeyword("GET") != nullptr) {
    n->opcode = kOpGotoGet;
  } else if (matchKeyword("EOJ") != nullptr) {
    n->opcode = kOpEoj;
  } else if (matchKeyword("CANCEL") != nullptr) {
    n->opcode = kOpCancel;
  } else if (matchKeyword("DUMP") != nullptr) {
    refuse(n, kOpGotoDump);  // not supported yet
  } else if (matchKeyword("PDUMP") != nullptr) {
    refuse(n, kOpGotoPdump);  // not supported yet
  } else if (matchKeyword("BOF") != nullptr) {
    refuse(n, kOpGotoBof);  // not supported yet
  } else {
    labelReference(n);
  }
}

// A count of lines or seconds; one when none is written. A negative count
// has no meaning and is refused.
int32_t countOperand() {
  if (current() == nullptr) return 1;
  int32_t n = readNumber();
  if (n < 0) {
    errnote(7);
    // Zero lets the callers go on without testing for the error.
    return 0;
  }
  return n;
}

void spaceOrLine(StatementNode* n, unsigned char opcode) {
  int32_t count = countOperand();
  n->opcode = opcode;
  if (count > lst.pageDepth || count >= 256) {
    // More lines than a page holds: start a new line instead.
    n->opcode = kOpLine;
    count = 1;
  }
  // Chosen from the node and not from the parameter, because SPACE may just have been turned into
  // LINE.
  n->subcode = n->opcode == kOpSpace ? kSubSpace : kSubLine;
  n->arg = count;
}

void sleepSeconds(StatementNode* n) {
  n->opcode = kOpSleep;
  // Held in 64 bits because the unit is multiplied in before the range test: 600000 HOURS gives
  // 2160000000, which fits here but not in the 32-bit argument, so it ends in error 7 with 0
  // seconds.
  int64_t seconds = countOperand();
  // The empty branch is needed to take the unit word off the statement; seconds need no factor.
  if (matchKeyword("SEC,SECS") != nullptr) {
  } else if (matchKeyword("MIN,MINS") != nullptr) {
    seconds *= 60;
  } else if (matchKeyword("HOUR,HOURS,HR,HRS") != nullptr) {
    seconds *= 3600;
  }
  if (seconds > INT32_MAX || seconds < INT32_MIN) {
    // The count in seconds must fit the node's 32-bit argument.
    errnote(7);
    seconds = 0;
  }
  n->arg = static_cast<int32_t>(seconds);
}

// One TYPE word and its subcode. Several words may share a subcode, as M, MC and MP do.
struct PrintType {
  std::string_view word;
  unsigned char subcode;
};
constexpr PrintType kPrintTypes[] = {
    {"B", kPrintB}, {"C", kPrintC},  {"D", kPrintD},  {"H", kPrintH},   {"M", kPrintM},   {"N", kPrintN},
    {"S", kPrintS}, {"MC", kPrintM}, {"MP", kPrintM}, {"DX", kPrintDX}, {"DA", kPrintDA}, {"DE", kPrintDE},
};

// The subcode is settled in rising precedence: C by default, then a valid TYPE word, or S for a
// LOG without TYPE, and last the report type, which overrides the others. The options are searched
// for, not read in sequence, so CLEAR, REPLY and TYPE need no fixed place.
void printOperands(StatementNode* n, unsigned char opcode) {
  n->opcode = opcode;
  n->subcode = kPrintC;
  if (opcode == kOpLog) {
    // CLEAR wins over REPLY: once it is found, no reply field is looked for.
    if (findKeyword("CLEAR,CLRTERM") != nullptr) {
      n->flags |= kNfLogClear;
      consoleUsed = true;
    } else if (findKeyword("REPLY,REP,INTO") != nullptr) {
      consoleUsed = true;
      // The reply field's length must follow it: searched anywhere, a length
      // keyword of the shown field would be taken for the reply.
      if (parseOperand(&n->op2, opTentative | opLengthFirst | opAt | opLenHere) != 0) {
        // Second try, when the first call returned nonzero: a length alone will do, and the
        // position is then set to the constant 0.
        if (parseOperand(&n->op2, opLengthOnly) == 0) {
          n->op2->posKind = kPosConst;
          n->op2->posValue = 0;
        }
      }
    }
  }
  // Set as soon as TYPE is seen, even when its word is wrong, so a LOG with a bad type keeps
  // kPrintC besides error 22 and does not change to kPrintS.
  bool typed = false;
  if (const char* v = findKeyword("TYPE,TY"); v != nullptr) {
    typed = true;
    tk* t = current();
    const PrintType* found = nullptr;
    if (t != nullptr && canMatchKeyword(t)) {
      for (const PrintType& p : kPrintTypes) {
        // The lengths must agree, so D does not match DX and no abbreviation is accepted.
        if (t->len == int32_t(p.word.size()) && p.word == std::string_view(t->text, size_t(t->len)))
          found = &p;
      }
    }
    if (found == nullptr) {
      errnote(22);
    } else {
      n->subcode = found->subcode;
      consume();
    }
    // The dump settings are copied into the node, so a later change of lst does not reach this
    // print.
    if (lst.dumpAll) n->rflags |= kRfDumpAll;
    n->arg = lst.dumpChars;
  }
  if (!typed && opcode == kOpLog) n->subcode = kPrintS;
  if (compilerState.report) n->subcode = kPrintReport;
  readListingOptions(n);
}

}  // namespace

// With A to H counted as 0 to 7, a four-letter word gives 16 * first + second + 17: CVPB is 16 * 3
// + 1 + 17 = 66. Results run from 17 (CVAA) to 136 (CVHH), which leaves 0 free to mean no match.
int conversionCode(std::string_view w) {
  if (w.size() < 3 || w.size() > 4 || w[0] != 'C' || w[1] != 'V') return 0;
  // Each short form equals one fixed pair: CVB gives 66 as CVDB does, CVD gives 36 as CVBD does.
  if (w.size() == 3) {
    switch (w[2]) {
      case 'A':
        return 81;
      case 'B':
        return 66;
      case 'D':
        return 36;
      case 'E':
        return 21;
      case 'H':
        return 56;
      default:
        return 0;
    }
  }
  // P and Z are folded first because both lie outside A to H and would otherwise give -1.
  auto letter = [](char c) -> int {
    if (c == 'P') c = 'D';
    if (c == 'Z') c = 'G';
    return (c >= 'A' && c <= 'H') ? c - 'A' : -1;
  };
  int x = letter(w[2]);
  int y = letter(w[3]);
  if (x < 0 || y < 0) return 0;
  return 16 * x + y + 17;
}

void compileCat() {
  StatementNode* cat = program.current;
  StatementNode* read = cat->prev;
  // The order of the tests matters: prev may be null, and the opcode is looked at only once the
  // node is known to be a statement.
  if (read == nullptr || !isStatement(read) || read->opcode != kOpRead) {
    errnote(86);
    return;
  }
  // Set before the definition is compiled, so the READ keeps this flag even when the definition
  // fails.
  read->flags |= kNfCat;
  compilerState.catMark = true;
  // The rest of the statement defines the next file of that READ.
  program.current = read;
  compileFileDef();
  // Put back after success and failure alike, since the CAT node is the statement being compiled.
  program.current = cat;
  if (pendingError() == 0 && fileNames.currentFile != nullptr) fileNames.currentFile->rdwopts |= kRoCat;
}

StatementNode* compileVerb(NodeKind kind) {
  StatementNode* n = program.current;
  CompilerState& cs = compilerState;

  if (kind == kKindPlain) {
    // True for a plain statement that follows another kind or a THEN turned plain, so a run of
    // plain statements does this once. The spacing character is used up here and goes back to '0'.
    if (cs.prevKind != kKindPlain || cs.thenTurnedPlain) {
      cmw[kLineBuf] = static_cast<unsigned char>(cs.spacingChar);
      cs.spacingChar = '0';
    }
    cs.thenTurnedPlain = false;
  } else if (kind == kKindThen && cs.prevKind == kKindPlain) {
    // THEN right after a plain statement: there is no condition to follow.
    kind = kKindPlain;
    // This statement came in as THEN and so missed the spacing step above; the flag makes the next
    // plain statement do it.
    cs.thenTurnedPlain = true;
  }
  n->kind = kind;
  // Tests the adjusted kind: a THEN turned plain clears both flags, while a real THEN keeps them
  // from the statement before.
  if (kind != kKindThen) {
    cs.countEqual = false;
    cs.containsOr = false;
  }

  // Not decisive yet: the next word is still tried against the tables, and the result counts only
  // when no verb is found.
  bool writeWord = matchKeyword("WR,WRITE,OUTPUT,OUT,PUT") != nullptr;

  tk* t = current();
  // A quoted token is a literal and no verb; the length test makes text[0] valid to read.
  if (t != nullptr && (t->lexFlags & tk::quoted) == 0 && t->len > 0) {
    // Taken before matchKeyword moves on, because compileDataOperands is given the verb word as
    // written.
    const std::string_view word(t->text, size_t(t->len));
    const char letter = t->text[0];
    if (letter == '@') {
      // No word has been taken yet, so the operand parser starts at the @ token itself, whereas
      // after a table verb it starts behind the verb.
      n->opcode = kOpPtrAssign;
      compileDataOperands(n, word);
      return n;
    }
    for (const Verb& v : kFirstPass) {
      if (v.letter != letter) continue;
      if (v.handler == Handler::Conversion) {
        if (!canMatchKeyword(t)) continue;
        int code = conversionCode(word);
        // Not a CV word, so the rows after this one, such as CALL, still get their turn.
        if (code == 0) continue;
        consume();
        n->arg = code;
        // Character-set translations compile as TRAN.
        n->opcode = (code == 21 || code == 81) ? kOpTranslate : kOpConvert;
        compileDataOperands(n, word);
        return n;
      }
      if (matchKeyword(v.aliases) == nullptr) continue;
      switch (v.handler) {
        case Handler::None:
          n->opcode = v.opcode;
          return n;
        case Handler::Deferred:
          // INSERT and DELETE are not supported yet.
          refuse(n, v.opcode);
          return n;
        case Handler::Data:
          n->opcode = v.opcode;
          compileDataOperands(n, word);
          return n;
        case Handler::ConvCode:
          n->arg = v.code;
          n->opcode = v.opcode;
          compileDataOperands(n, word);
          return n;
        case Handler::Unsupported:
          refuse(n, v.opcode);
          return n;
        case Handler::FileDef:
          fileDefinition(n, v.opcode);
          return n;
        case Handler::FileWord:
          n->opcode = kOpWrite;
          compileFileDef();
          return n;
        case Handler::LabelRef:
          n->opcode = v.opcode;
          labelReference(n);
          return n;
        case Handler::GoTo:
          // Without TO no target is read; the node still gets its opcode along with error 18.
          if (matchKeyword("TO") == nullptr) {
            n->opcode = kOpGoto;
            errnote(18);
            return n;
          }
          gotoTarget(n);
          return n;
        case Handler::Goto:
          gotoTarget(n);
          return n;
        case Handler::Flag:
          n->opcode = kOpFlag;
          if (matchKeyword("EOM,EOMEMB") != nullptr) {
            n->subcode = kFlagEom;
          } else if (matchKeyword("EOD,EODISK") != nullptr) {
            n->subcode = kFlagEod;
          } else {
            errnote(121);
          }
          return n;
        case Handler::Count:
          spaceOrLine(n, v.opcode);
          return n;
        case Handler::Sleep:
          sleepSeconds(n);
          return n;
        case Handler::Call:
          n->opcode = kOpCall;
          compileFileDef();
          return n;
        default:
          logicerr(3401);  // a first-pass handler without its case
      }
    }
    // A failed match leaves the token in place, so letter still belongs to the word tried here.
    for (const Verb& v : kSecondPass) {
      if (v.letter != letter || matchKeyword(v.aliases) == nullptr) continue;
      switch (v.handler) {
        case Handler::Unsupported:
          refuse(n, v.opcode);
          return n;
        case Handler::Print:
          printOperands(n, v.opcode);
          return n;
        case Handler::None:
          n->opcode = v.opcode;
          return n;
        case Handler::Start:
          n->opcode = v.opcode;
          cs.startUsed = true;
          return n;
        case Handler::Susp:
          n->opcode = v.opcode;
          cs.suspUsed = true;
          return n;
        default:
          logicerr(3402);  // a second-pass handler without its case
      }
    }
  }

  // No verb: the words are a file definition of a WRITE.
  if (!writeWord) cs.defaultStatement = true;
  n->opcode = kOpWrite;
  compileFileDef();
  // Null comes from this path alone; the verb branches return the node even after they noted an
  // error.
  return pendingError() == 0 ? n : nullptr;
}

}  // namespace rsf
