/*
 * Turns one file statement into settings on a file record and operands on the statement node.
 * compileFileDef takes the node in program.current, has the file name resolved to a record, checks
 * the access against earlier statements, then passes record and node through a fixed series of
 * keyword readers. Settings collect in the record over all statements naming the file, so most
 * defaults apply only while a field is still unset. The readers run in a set order because later
 * ones override or depend on what earlier ones stored. Faults are noted with errnote and parsing
 * mostly goes on; the caller gets the pending error number.
 */
#include "compiler/filedef.h"

#include <cstring>

#include "compiler/cursor.h"
#include "compiler/filename.h"
#include "compiler/keyform.h"
#include "compiler/operand.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "fio/dirsvc.h"
#include "fio/ffc.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

// Outlives the single statement: the first input file, its node, and whether an INTO has missed
// the record start. Only resetFileDefs clears it.
FileDefState fileDefs;

namespace {
// The run's file records and its control block hang from runNative; the file
// definitions made them, so they go back here, with their names and line
// ends. A file still open is closed by its owners' destructors.
void resetFileDefs() {
  if (fcb* run = runNative.runFcb) {
    for (ffc* f = run->ffclist; f != nullptr;) {
      // The link is read first, since the record holding it is freed below.
      ffc* next = f->next;
      if (f->pth != nullptr) kelgfree(f->pth, "pth");
      if (f->dsn != nullptr) kelgfree(f->dsn, "dsn");
      if (f->eol != nullptr) kelgfree(f->eol, "eol");
      if (f->buf != nullptr && (f->dirflags & kDfEntry) == 0) kelgfree(f->buf, "ffbf");
      // The storage comes from kelgcore, not new, so the destructor is called by hand before the
      // storage goes back. The strings are freed earlier because their pointers live in the
      // record.
      f->~ffc();
      kelgfree(f, "ffc");
      f = next;
    }
    run->~fcb();
    kelgfree(run, "fcb");
    // Without this, firstFile and a second reset would follow a freed block.
    runNative.runFcb = nullptr;
  }
  fileDefs = FileDefState{};
}
// The constant exists only so that its initializer registers the reset at program start.
const bool fileDefsReset = registerReset(Layer::Compiler, resetFileDefs);
}  // namespace

ffc* firstFile() { return runNative.runFcb != nullptr ? runNative.runFcb->ffclist : nullptr; }

// Replaces the line end. The old text is freed before the copy, so text must not point into
// f->eol. The extra byte gives even an empty line end a non-null pointer, which readLineEnd takes
// to mean "already chosen"; eollen carries the length.
void setLineEnd(ffc* f, const char* text, int len) {
  if (f->eol != nullptr) kelgfree(f->eol, "eol");
  f->eol = static_cast<char*>(kelgcore(len + 1, 0, "eol"));
  if (len > 0) std::memcpy(f->eol, text, std::size_t(len));
  f->eollen = len;
}

namespace {

// The keyword token findKeyword just took (its value is at the cursor).
bool lastKeywordIs(const char* word) {
  const tk* k = tokState.lastConsumed;
  // The lengths are compared first, so a keyword that merely begins with word does not match and
  // memcmp stays within the token.
  return k != nullptr && k->len == int(std::strlen(word)) &&
         std::memcmp(k->text, word, std::size_t(k->len)) == 0;
}

// A number after a keyword whose fault is not an error: the error readNumber
// noted is withdrawn and the tokens it took are given back. Returns whether
// a number was read.
bool readNumberQuietly(int32_t* value) {
  if (current() == nullptr) return false;
  int before = pendingError();
  OperandMark mark = markOperand();
  int32_t v = readNumber();
  // The error is withdrawn only when none was pending on entry, so an earlier error is not erased.
  // On false, *value is left untouched.
  if (before == 0 && pendingError() != 0) {
    errnote(0);
    undoOperand(mark, nullptr);
    return false;
  }
  *value = v;
  return true;
}

// A value word after VOL or CAT: required (error 140), otherwise ignored.
void wordValueRequired() {
  if (current() == nullptr) {
    errnote(140);
    return;
  }
  consume();
}

constexpr std::string_view kDevices =
    "2311,2314,2319,3330,3330M11,3340,3350,3310,3370,9335,FBA,3375,3380,3390,9345,9336,3540,"
    "DISKETTE,DKT,TAPE";


struct KindWord {
  std::string_view aliases;
  FileKind kind;
  uint8_t dirflags = 0;
};
constexpr KindWord kKinds[] = {
    {"INDEXED,ISAM,IX,IS", FileKind::Indexed},
    {"VSAM,KSDS,ESDS,RRDS", FileKind::Vsam},
    {"DL1,DLI,DL/1,DL/I,IMS", FileKind::Dl1},
    {"ADABAS,ADA", FileKind::Adabas},
    {"VTOC", FileKind::Vtoc},
    {"DIRECTORY,DCTY,DIR", FileKind::Dir},
    {"DIRDATA,DIRD,DD", FileKind::Dir, kDfDirData},
};
static_assert(sizeof kKinds / sizeof kKinds[0] == 7);

void readFileKind(ffc* f) {
  for (const KindWord& k : kKinds) {
    // The first row with a keyword present ends the search, so one statement takes at most one
    // kind word. DIR and DIRDATA share a kind and differ only in dirflags.
    if (findKeyword(k.aliases) == nullptr) continue;
    if (k.dirflags != 0) {
      // DIRDATA: each entry's records follow its DIR record, much as
      // concatenated files follow each other.
      f->dirflags |= k.dirflags;
      compilerState.catMark = true;
    }
    // FileKind::File counts as "not yet chosen". Repeating the same kind is accepted; INDEXED in
    // one statement and VSAM in a later one gives error 118 and leaves the file indexed.
    if (f->kind == FileKind::File)
      f->kind = k.kind;
    else if (f->kind != k.kind)
      errnote(118);
    break;
  }
  // Tests the record, not the keyword, so a later statement naming a known directory file can
  // still change its sort and depth.
  if (f->kind != FileKind::Dir) return;
  if (f->diropts == 0) f->diropts = kDirDefaultSelection;
  readDirOptions(f);
}

void readDeviceAndTape(ffc* f) {
  if (findKeyword("DEFER") != nullptr) f->fileopts |= kFoDefer;
  if (findKeyword("VOL") != nullptr) wordValueRequired();
  if (findKeyword("CAT") != nullptr) wordValueRequired();
  // The device name is only checked against the list; nothing of it is stored.
  if (findKeyword("DEV,DEVICE") != nullptr && matchKeyword(kDevices) == nullptr) errnote(41);
  if (findKeyword("PASS,PASSWD,PASSWORD") != nullptr && current() != nullptr) consume();
  if (findKeyword("NOLABEL,NL,NOLAB") != nullptr) f->tapeflags |= kTfNoLabel;
  if (findKeyword("LABEL") != nullptr) {
    if (matchKeyword("NO") != nullptr)
      f->tapeflags |= kTfNoLabel;
    else if (matchKeyword("STD,YES") == nullptr)
      errnote(33);
  }
  if (findKeyword("LTM") != nullptr) {
    if (matchKeyword("YES") != nullptr)
      f->tapeflags |= kTfLtm;
    else
      matchKeyword("NO");
  }
  if (findKeyword("OP,OPEN") != nullptr) {
    if (matchKeyword("NORWD,NOREW,LEAVE") != nullptr)
      f->tapeflags |= kTfNoRewind;
    else if (matchKeyword("RWD,REW") == nullptr)
      errnote(104);
  }
  // Shares the no-rewind bit with OPEN above, so CLOSE RWD does not cancel an OPEN LEAVE.
  if (findKeyword("CL,CLOSE") != nullptr) {
    if (matchKeyword("UNLD,RUN") != nullptr)
      f->tapeflags |= kTfUnload;
    else if (matchKeyword("NOREW,NORWD,LEAVE,NOFLUSH") != nullptr)
      f->tapeflags |= kTfNoRewind;
    else if (matchKeyword("RWD,REW") == nullptr)
      errnote(105);
  }
  // The variable forms also set dwlen, 4 for V and 2 for V2 and MFV; F and U leave it as it was.
  if (findKeyword("RECFM") != nullptr) {
    if (matchKeyword("F,FB") != nullptr) {
      f->recfm = kRecfmF;
    } else if (matchKeyword("U") != nullptr) {
      f->recfm = kRecfmU;
    } else if (matchKeyword("V,VB") != nullptr) {
      f->recfm = kRecfmV;
      f->dwlen = 4;
    } else if (matchKeyword("V2") != nullptr) {
      f->recfm = kRecfmV2;
      f->dwlen = 2;
    } else if (matchKeyword("MFV") != nullptr) {
      f->recfm = kRecfmMfv;
      f->dwlen = 2;
    } else {
      errnote(84);
    }
  }
}

void readLineEnd(ffc* f) {
  bool output = (f->opentype & kOpenOutput) != 0;
  bool input = (f->opentype & kOpenInput) != 0;
  // The default is stored before EOL is looked for and only while no line end exists, so a later
  // statement without EOL keeps an earlier choice. A file used only for input gets the length 2
  // but no text.
  if (f->eol == nullptr) {
    if (output)
      setLineEnd(f, "\r\n", 2);
    else if (input)
      f->eollen = 2;
  }
  if (findKeyword("EOL") == nullptr) return;
  // EOL implies format U unless a format is already known, which is why RECFM has to be read
  // before this.
  if (f->recfm == kRecfmUnset) f->recfm = kRecfmU;
  if (matchKeyword("CRLF") != nullptr) {
    setLineEnd(f, "\r\n", 2);
  } else if (matchKeyword("LF") != nullptr) {
    setLineEnd(f, "\n", 1);
  } else if (matchKeyword("CR") != nullptr) {
    setLineEnd(f, "\r", 1);
  } else if (matchKeyword("NO") != nullptr) {
    // An empty but non-null line end keeps the CRLF default from coming back on the next
    // statement. A TRUNC keyword, read later, can set the bit again.
    setLineEnd(f, "", 0);
    f->fileopts &= uint8_t(~kFoTrunc);
  } else if (tk* t = current(); t != nullptr) {
    // Any other word supplies the line end bytes itself. EOL with nothing after it leaves the
    // default in place.
    setLineEnd(f, t->text, t->len);
    consume();
  }
}

void readTabs(ffc* f) {
  if (findKeyword("TABS,TAB") != nullptr) {
    if (matchKeyword("OFF,0") != nullptr) {
      // Off is -1 because 0 means "not set" and would be replaced by the run's default on the next
      // statement.
      f->tabs = -1;
    } else {
      int32_t n = 0;
      // TABS without a number gives 8, unless an earlier statement already set a value.
      if (readNumberQuietly(&n))
        f->tabs = n;
      else if (f->tabs == 0)
        f->tabs = 8;
    }
  } else if (f->tabs == 0) {
    // A file with the output bit takes the output default, even when it is also read.
    f->tabs = (f->opentype & kOpenOutput) != 0 ? runOptions.tabsOut : runOptions.tabsIn;
  }
}

void readFormatKeywords(ffc* f) {
  if (findKeyword("L,LRECL,RECSIZE") != nullptr) {
    if (matchKeyword("V") != nullptr) {
      f->recfm = kRecfmV;
      f->dwlen = 4;
    } else if (matchKeyword("U") != nullptr) {
      f->recfm = kRecfmU;
    } else {
      f->lrecl = readNumber();
    }
  }
  // In this pair and the BDW pair, each word sets its own bit and clears the opposite one. The
  // positive word is looked for second, so it wins when both are written, whatever their order.
  if (findKeyword("NORDW") != nullptr) {
    f->rdwopts |= kRoNoRdw;
    f->rdwopts &= uint8_t(~kRoRdwKept);
  }
  if (findKeyword("RDW") != nullptr) {
    f->rdwopts |= kRoRdwKept;
    f->rdwopts &= uint8_t(~kRoNoRdw);
  }
  if (findKeyword("NOBDW") != nullptr) {
    f->streamflags |= kSfNoBdw;
    f->streamflags &= uint8_t(~kSfBdw);
  }
  if (findKeyword("BDW") != nullptr) {
    f->streamflags |= kSfBdw;
    f->streamflags &= uint8_t(~kSfNoBdw);
  }
  // The number is read only to take it off the statement.
  if (findKeyword("BUFNO") != nullptr) readNumber();
  // WTO alone and WTO YES both set the bit; WTO NO leaves it as it was.
  if (findKeyword("WTO") != nullptr && matchKeyword("NO") == nullptr) {
    matchKeyword("YES");
    f->accessopts |= kAoWto;
  }
  if (findKeyword("FAIL") != nullptr) {
    if (matchKeyword("NOCLOSE,NOCL") != nullptr)
      f->accessopts |= kAoFailNoClose;
    else
      errnote(83);
  }
  if (findKeyword("TRUNC") != nullptr) f->fileopts |= kFoTrunc;
  if (findKeyword("NOTRUNC") != nullptr) f->fileopts &= uint8_t(~kFoTrunc);
  if (findKeyword("NEWBLK") != nullptr) matchKeyword("YES");
  if (findKeyword("UPD,UPDATE") != nullptr) f->opentype |= kOpenUpdate | kOpenInsert | kOpenDelete;
  unsigned char fill = ' ';
  // The byte goes through a local so that the record keeps its fill when the keyword is absent.
  if (readFill(&fill)) {
    f->fill = fill;
    f->accessopts |= kAoFill;
  }
  if (findKeyword("NOFILL") != nullptr) f->accessopts &= uint8_t(~kAoFill);
  if (findKeyword("KP,KEYPOS,KEYLOC") != nullptr) {
    // KEYPOS counts from 1 and RKP from 0, and the record keeps the latter: KP 5 and RKP 4 both
    // store 4. The flag is needed because 0 is a valid key position.
    f->keypos = readNumber() - 1;
    f->keyflags |= kKfKeypos;
  }
  if (findKeyword("RKP") != nullptr) {
    f->keypos = readNumber();
    f->keyflags |= kKfKeypos;
  }
  if (findKeyword("KL,KEYLEN") != nullptr) {
    f->keylen = readNumber();
    // An indexed file must get its key length from this statement or an earlier one.
    f->keyflags |= kKfKeylen;
  } else if (f->kind == FileKind::Indexed && f->keylen == 0) {
    errnote(64);
  }
  if (findKeyword("RESET,REUSE") != nullptr) f->fileopts |= kFoReset;
  if (findKeyword("APPEND,APP") != nullptr) f->fileopts &= uint8_t(~kFoReset);
  // On input the TRUNC bit reports a split line; it starts off.
  if ((f->opentype & kOpenInput) != 0) f->fileopts &= uint8_t(~kFoTrunc);
}

// A record field at position 1 (made when missing).
FieldRef* recordField(StatementNode* n) {
  if (n->op4 == nullptr) fieldAlloc(&n->op4);
  // A position already read from FROM or INTO is kept. Position 1 is stored as 0, as the
  // expression parser stores constants less one.
  if (n->op4->posKind == kPosNone) {
    n->op4->posKind = kPosConst;
    n->op4->posValue = 0;
  }
  return n->op4;
}

// A field after FROM or INTO: a position with an optional length or range
// end, and for FROM a quoted literal. A leading P or POS is allowed. The
// INTO field is read before the key operand of the same READ, so its length
// keyword must follow its position: searched anywhere, it would take the
// LEN of `KEY P 1 LEN 5`.
void readRecordField(StatementNode* n, bool from) {
  matchKeyword("P,POS");
  uint32_t options = opLength | opRange | opPositionOnly | opAt;
  if (from) options |= opQuoted;
  if (!from) options |= opLenHere;
  parseOperand(&n->op4, options);
}

void readStatementOperands(StatementNode* n, unsigned char op, ffc* f) {
  // The range test relies on the opcodes from kOpWrite to kOpDelete being consecutive.
  if (op >= kOpWrite && op <= kOpDelete) {
    if (findKeyword("FROM,FR") != nullptr) readRecordField(n, true);
    FieldRef* r = recordField(n);
    // With no length written, the field takes the record length.
    if (r->lenKind == kLenNone) r->lenKind = kLenLrecl;
    if ((f->opentype & kOpenOutput) != 0 && f->kind == FileKind::Indexed) {
      if (findKeyword("KF,KEYFROM") != nullptr)
        parseOperand(&n->op2, opLength | opRange | opPositionOnly);
      if (findKeyword("CO,CYLOFL") != nullptr) readNumber();
      if (findKeyword("MI,MSTIND") != nullptr) matchKeyword("NO,YES");
    }
  }
  if ((f->opentype & kOpenInput) != 0) {
    bool catContinuation = (n->flags & kNfCat) != 0;
    if (op == kOpRead && !catContinuation && findKeyword("INTO") != nullptr) {
      readRecordField(n, false);
      const FieldRef* into = n->op4;
      // A pointer or other non-constant position also counts as not at the start. compileFileDef
      // uses the flag when no work length is set.
      if (into != nullptr && !(into->posKind == kPosConst && into->posValue == 0))
        fileDefs.intoNotAtStart = true;
    }
    recordField(n);
  }
  if (f->kind == FileKind::Vsam) {
    if (findKeyword("BWD") != nullptr) {
      // The direction bits stay in the file record, so reading one VSAM file both ways is error
      // 132. A statement without BWD counts as forward.
      if ((f->direction & kDirFwd) != 0) errnote(132);
      n->flags |= kNfBackward;
      f->direction |= kDirBwd;
    } else {
      findKeyword("FWD");
      if (op == kOpRead && (f->direction & kDirBwd) != 0) errnote(132);
      f->direction |= kDirFwd;
    }
  }
  if (op < kOpOpen && (f->opentype & kOpenInput) != 0) readKeyedForm(n, f);
}

void readBlockSize(ffc* f) {
  if (findKeyword("BLKSIZE,BLK,B") == nullptr) return;
  // These words are accepted and leave blksize unchanged.
  if (matchKeyword("SAME,MAX,UNB") != nullptr) return;
  f->blksize = readNumber();
}

uint8_t accessBits(unsigned char op) {
  switch (op) {
    case kOpRead:
      return kOpenInput;
    case kOpWrite:
      return kOpenOutput;
    case kOpUpdate:
      return kOpenUpdate;
    case kOpInsert:
      return kOpenInsert;
    case kOpDelete:
      return kOpenDelete;
    case kOpCall:
      return kOpenCall;
    default:
      // OPEN and CLOSE give no access of their own; compileFileDef leaves opentype alone for them.
      return 0;
  }
}

}  // namespace

// Without the keyword *target is untouched and the result is false. With it, *target is the single
// character given, or a blank when the value is missing, empty or too long; the last also notes
// error 46.
bool readFill(unsigned char* target) {
  if (findKeyword("FILL,PAD") == nullptr) return false;
  *target = ' ';
  if (tk* t = current(); t != nullptr) {
    if (t->len >= 2)
      errnote(46);
    else if (t->len == 1)
      *target = static_cast<unsigned char>(t->text[0]);
    consume();
  }
  rewind();
  return true;
}

// Works on the file's own options, or on the run's defaults when f is null. The old values are
// loaded first, so a keyword that is absent writes back what was there.
void readDirOptions(ffc* f) {
  int32_t sort = f != nullptr ? f->dirsort : runOptions.dirSort;
  int32_t depth = f != nullptr ? f->dirdepth : runOptions.dirDepth;
  if (findKeyword("SORT,SORTDIR,NOSORT") != nullptr) {
    if (lastKeywordIs("NOSORT") || matchKeyword("NO,0") != nullptr) {
      sort = 0;
    } else {
      tk* t = current();
      // SORT needs exactly one of the letters S, P, E, N or D, stored as its character code.
      // Anything else is error 166, is not consumed, and leaves the old order.
      if (t != nullptr && t->len == 1 && std::memchr("SPEND", t->text[0], 5) != nullptr) {
        sort = static_cast<unsigned char>(t->text[0]);
        consume();
      } else {
        errnote(166);
      }
    }
  }
  if (findKeyword("SUB,SUBDIR,NOSUB") != nullptr) {
    if (lastKeywordIs("NOSUB")) {
      depth = 0;
    } else {
      int32_t n = 0;
      // SUB 3 gives depth 3; SUB without a number gives 256.
      depth = readNumberQuietly(&n) ? n : 256;
    }
  }
  if (f != nullptr) {
    f->dirsort = sort;
    f->dirdepth = depth;
  } else {
    runOptions.dirSort = sort;
    runOptions.dirDepth = depth;
  }
}

int compileFileDef() {
  StatementNode* n = program.current;
  // A missing node or opcode is a fault of the calling code, not of the user's statement, hence
  // logicerr.
  if (n == nullptr || n->opcode == 0) logicerr(3872);
  // The opcode as the verb set it: naming DUMMY rewrites the node's.
  const unsigned char op = n->opcode;
  const bool statement = isStatement(n);
  if (statement && (op == kOpInsert || op == kOpDelete)) {
    // Keyed inserts and deletes have no run-time action here yet.
    return errnote(1);
  }
  ffc* f = resolveFileName();
  if (f == nullptr) return pendingError();
  if (n->file == nullptr) n->file = f;

  if (statement) {
    uint8_t bits = accessBits(op);
    // These two lines must precede the conflict check: they let READ and UPDATE share a file. A
    // WRITE to a file so far only read still fails with error 26.
    if (op == kOpUpdate && (f->opentype & kOpenInput) != 0) f->opentype |= kOpenUpdate;
    if (op == kOpRead && (f->opentype & kOpenUpdate) != 0) f->opentype |= kOpenInput;
    if (op == kOpOpen || op == kOpClose) f->keepopen |= kKoKeepOpen;
    if (op < kOpOpen || op == kOpCall) {
      if (f->opentype == 0)
        f->opentype = bits;
      else if ((f->opentype & bits) == 0)
        errnote(26);
    }
    // A CALL ends here, with none of the keywords below looked for.
    if (op == kOpCall) return pendingError();
  }

  // The next two readers only act on words present, so they are skipped when no token is left.
  // Those after them also fill in defaults and run regardless.
  if (rewind() != nullptr) {
    readFileKind(f);
    readDeviceAndTape(f);
  }
  readLineEnd(f);
  readTabs(f);
  readFormatKeywords(f);
  if (statement) readStatementOperands(n, op, f);
  readBlockSize(f);
  if (!statement) return pendingError();

  // The first file with the input bit becomes the primary input and keeps that role until the
  // reset. This comes after the format keywords because the length passed on depends on them: a
  // fixed file with LRECL 80 passes 80.
  if (fileDefs.primaryInput == nullptr && (f->opentype & kOpenInput) != 0) {
    fileDefs.primaryInput = f;
    fileDefs.primaryRead = n;
    f->rdwopts |= kRoPrimary;
    readWorkLen((f->recfm != kRecfmF || f->kind == FileKind::Dir) ? 22 : f->lrecl);
  }
  int32_t workLen = rsGetNative(kRsWorkLen);
  if (workLen != 0) {
    // With a work length set, a READ with no length of its own gets that length. A record that
    // cannot fit is error 20: work length 80 with LRECL 100 fails.
    if (op == kOpRead) {
      FieldRef* r = recordField(n);
      if (r->lenKind == kLenNone) {
        r->lenKind = kLenToEnd;
        r->lenValue = workLen;
      }
      if (workLen < f->lrecl) errnote(20);
    }
  } else if (fileDefs.intoNotAtStart) {
    // With no work length, an INTO away from position 1 is refused. The flag stays set, so later
    // statements report it too.
    errnote(20);
  }
  return pendingError();
}

}  // namespace rsf
