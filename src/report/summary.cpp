#include "report/summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "compiler/filedef.h"
#include "compiler/statement.h"
#include "core/diag.h"
#include "core/edit.h"
#include "core/reset.h"
#include "engine/condeval.h"
#include "engine/ioexec.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"
#include "report/message.h"

namespace rsf {
namespace {

// The summary line: column c (1-based) at line[c]; line[0] is the spare
// leading byte. The 132 report columns are followed by room for the longest
// DSN and comment, so a long name is printed whole instead of being cut or
// written past the area.
constexpr int kCols = 132;
constexpr int kLineSize = 1024;
char line[kLineSize + 1];

void blank() { std::memset(line, ' ', sizeof line); }

// Copies text into the line from column c with its terminating zero (shown
// as a blank), never past the area.
void put(int c, const char* text, std::size_t n) {
  n = std::min<std::size_t>(n, std::size_t(kLineSize - c));
  std::memcpy(line + c, text, n);
  line[c + n] = '\0';
}
void put(int c, const char* text) { put(c, text, std::strlen(text)); }
void edit(int c, int32_t v, const char* mask) { editnum(line + c, v, mask); }

// Prints the line when it is not blank (zeros shown as blanks, trailing
// blanks dropped) and blanks it again.
void printLine() {
  char out[kLineSize + 1];
  int n = 0;
  for (int c = 1; c < kLineSize; ++c) {
    out[c - 1] = line[c] == '\0' ? ' ' : line[c];
    if (out[c - 1] != ' ') n = c;
  }
  out[n] = '\0';
  if (n > 0) lstprint(out, kPtLine, 0);
  blank();
}

struct Group {
  bool pending = false;
  int32_t first = 0;
  int32_t last = 0;
  int32_t seltot = 0;
};
Group group;

const bool summaryReset = registerReset(Layer::Report, [] { group = Group{}; });

void startGroup(int32_t number, int32_t seltot) {
  group.pending = true;
  group.first = group.last = number;
  group.seltot = seltot;
}

void flush() {
  if (group.pending) {
    edit(1, group.first, "00009");
    edit(7, group.seltot, "0,000,000,009");
    if (group.last != group.first && std::memcmp(line + 7, "    ", 4) == 0) {
      edit(6, group.last, "00009");
      for (int c = 6; c <= 10 && line[c] == ' '; ++c) line[c] = '-';
    }
    group.pending = false;
  }
  printLine();
}

void writeTitle() {
  const char* t = reinterpret_cast<const char*>(cmw + kTitleLine);
  std::fwrite(t, 1, strnlen(t, kTitleLen), diag());
}

// The record total of a WTO file on the diagnostic stream, in the title
// line's layout (its first 16 characters and the run's date stay).
void writeRecordTotal(const ffc* f) {
  unsigned char& flags = rsByte(kRsBannerFlags);
  if ((flags & kTitleWritten) == 0) {
    writeTitle();
    flags |= kTitleWritten;
  }
  char* t = reinterpret_cast<char*>(cmw + kTitleLine);
  std::memset(t + 16, ' ', 45);
  editnum(t + 18, f->reccount, "0,000,000,009");
  std::memcpy(t + 31, "=RECTOT  FILE=", 14);
  std::memcpy(t + 45, f->ddname, 8);
  writeTitle();
}

void countedNote(int32_t count, const char* text) {
  if (count == 0) return;
  edit(30, count, "009 ");
  put(34, text);
  flush();
}

void note(const char* text) {
  put(34, text);
  flush();
}

const char* recfmText(const ffc* f) {
  switch (f->recfm) {
    case kRecfmF:
      return "F";
    case kRecfmV:
      return (f->accessopts & kAoNotBlocked) != 0 || (f->streamflags & kSfNoBdw) != 0 ? "V" : "VB";
    case kRecfmU:
      return "U";
    case kRecfmV2:
      return "V2";
    case kRecfmMfv:
      return "MFV";
    default:
      return "?";
  }
}

void putDsn(const ffc* f) {
  bool emptyPath = f->pth == nullptr || f->pth[0] == '\0';
  if (emptyPath && (f->fileopts & kFoDsnName) != 0 && f->dsn != nullptr) {
    put(72, f->dsn, strnlen(f->dsn, kDsnSize));
    return;
  }
  int c = 72;
  if (!emptyPath) {
    std::size_t n = std::strlen(f->pth);
    put(c, f->pth, n);
    c = std::min<int>(c + int(n), kLineSize - 1);
  }
  std::size_t n = strnlen(f->name, sizeof f->name);
  put(c, f->name, n);
  c = std::min<int>(c + int(n), kLineSize - 1);
  if (f->ext[0] != '\0') {
    put(c, ".");
    put(c + 1, f->ext, strnlen(f->ext, sizeof f->ext));
  }
}

void fileLines(const StatementNode* s, ffc* f, bool continuation) {
  static const char kKinds[] = " CATREADWR  UPD INS DEL OPENCLOS";
  const char* kind;
  if (f->kind == FileKind::Dl1) {
    kind = "DL1 ";
  } else if (continuation) {
    kind = " CAT";
  } else if (s->opcode == kOpDummyRead) {
    kind = "READ";
  } else if (isFileOpcode(s->opcode)) {
    kind = kKinds + 4 * (s->opcode - kOpFirstFile);
  } else {
    kind = "    ";
  }
  put(21, kind, 4);
  put(26, f->name, strnlen(f->name, sizeof f->name));
  edit(34, f->maxblk != 0 ? f->maxblk : f->blksize, "0000000 ");
  edit(42, f->maxrec != 0 ? f->maxrec : f->lrecl, "00000");
  put(48, recfmText(f));
  edit(51, f->reccount, " 0,000,000,009");
  putDsn(f);
  flush();

  if ((f->accessopts & kAoWto) != 0) {
    f->accessopts &= uint8_t(~kAoWto);
    writeRecordTotal(f);
  }
  countedNote(f->trunccount, "=RECORDS*TRUNCATED*");
  if (s->selid == 0) note("*WHEN*IN*SUSP*STATE*");
  // Other files only ever get an error code from a failed write, which the
  // summary must not pass over.
  if (f->kind == FileKind::Dir || f->kind == FileKind::Adabas || f->kind > FileKind::Indexed ||
      f->errcode == kErrcodeWriteFailed) {
    countedNote(f->errcode, "=ERROR*CODE*");
  }
  if ((f->status & kStOpenFailed) != 0) {
    note("### **OPEN*FAILED** ###");
  } else if ((f->status & kStNotFound) != 0) {
    note("### **NOT*FOUND*OR*EMPTY** ###");
  } else if ((f->status & kStOpened) == 0) {
    note("*NOT*OPENED*");
  } else if ((f->status & kStEndOfData) == 0 && s->opcode == kOpRead) {
    note("*EOF*NOT*REACHED*");
  }
}

// I/O statements show no comment: their line holds the file.
void commentAndFailure(const StatementNode* s, bool withComment) {
  if (withComment && s->comment != nullptr) {
    put(22, s->comment);
    flush();
  }
  // Only a statement that failed gets the note; a count that a faulty
  // caller took below zero shows nothing rather than a negative count.
  if (s->failCount > 0) {
    put(26, "(***nn RETCD=8***)");
    edit(27, s->failCount, "00099");
    for (int c = 27; c <= 29; ++c) {
      if (line[c] == ' ') line[c] = '*';
    }
    flush();
  }
}

bool isIoStatement(const StatementNode* s) { return isIoOpcode(s->opcode) || s->opcode == kOpDummyRead; }

void closeAll() {
  fcb* run = runNative.runFcb;
  if (run == nullptr) return;  // no file was ever defined
  for (int pass = 0; pass < 2; ++pass) {
    for (ffc* f = firstFile(); f != nullptr; f = f->next) {
      if ((f->status & kStOpen) == 0) continue;
      bool due = pass == 0
                     ? (f->opentype & kOpenInput) != 0
                     : (f->opentype & (kOpenOutput | kOpenUpdate | kOpenInsert | kOpenDelete)) != 0;
      if (!due) continue;
      run->curffc = f;
      kelfio(run, kFioClose, nullptr, 0);
      if (run->msg == nullptr) continue;
      // The last block of an output file was not written: the run did not
      // do what it was asked, whatever happened before.
      if (pendingError() == 0) {
        io.currentInput = f;
        errnote(538);
        errprint();
      }
      rcraise(44);
      abnormalEnd = true;
    }
  }
}

// True when the primary input, or a file that continues it, has not seen its
// end of data.
bool inputNotAtEnd(const ffc* f) {
  while ((f->rdwopts & kRoCat) != 0 && f->prev != nullptr) f = f->prev;
  for (bool first = true; f != nullptr && (first || (f->rdwopts & kRoCat) != 0);
       f = f->next, first = false) {
    if ((f->status & kStEndOfData) == 0) return true;
  }
  return false;
}

void warning(int32_t value, const char* text) {
  if (value == 0) return;
  put(1, "***WARNING***");
  if (msgState.rcStatement != 0) {
    put(15, "(SEL----1)");
    edit(19, msgState.rcStatement, "00009");
    for (int c = 19; c <= 24; ++c) {
      if (line[c] == ' ') line[c] = '-';
    }
  }
  edit(26, value, "00000009");
  put(35, text);
  printLine();
}

}  // namespace

int summaryReport() {
  blank();
  group = Group{};
  lstDestination(kDestListing);
  int pending = pendingError();
  errprint();
  closeAll();

  bool quiet = compilerState.nopTot;
  if (lst.linesLeft < 12 || compilerState.report) lst.linesLeft = 0;
  if (!quiet) {
    static const char kHeading[] =
        " SEL-ID      SELTOT      FILE     BLKSIZE  LRECL           FSIZE   CI    DSN";
    char dashes[sizeof kHeading];
    for (std::size_t i = 0; i < sizeof kHeading; ++i) {
      dashes[i] = kHeading[i] == ' ' || kHeading[i] == '\0' ? kHeading[i] : '-';
    }
    lstprint("", kPtLine, 0);
    lstprint("SUMMARY..", kPtLine, 0);
    lstprint(kHeading, kPtLine, 0);
    lstprint(dashes, kPtLine, 0);
  }

  int64_t outputTotal = 0;
  for (StatementNode* s = program.head; s != nullptr && s != program.endNode; s = s->next) {
    if (isStatement(s) && (isRecordOutputOpcode(s->opcode) || isReportOpcode(s->opcode))) {
      outputTotal += s->execCount;
    }
    if (quiet) continue;
    if (isCondition(s)) {
      if (s->execCount != 0) {
        flush();
        edit(1, 0, "00009");
        edit(7, s->execCount, "0,000,000,009");
        put(21, "POS OUTSIDE REC/WORKA - TEST FAILED");
        printLine();
      }
      continue;
    }
    if (!isStatement(s)) continue;
    if (!isIoStatement(s)) {
      if ((group.pending && group.seltot != s->execCount) || s->comment != nullptr ||
          s->failCount > 0) {
        flush();
      }
      if (!group.pending) startGroup(s->selid, s->execCount);
      group.last = s->selid;
      commentAndFailure(s, true);
      continue;
    }
    flush();
    startGroup(s->selid, s->execCount);
    ffc* f = static_cast<ffc*>(s->file);
    if (f != nullptr) {
      while ((f->rdwopts & kRoCat) != 0 && f->prev != nullptr) f = f->prev;
      fileLines(s, f, false);
      for (f = f->next; f != nullptr && (f->rdwopts & kRoCat) != 0; f = f->next) {
        fileLines(s, f, true);
      }
    }
    commentAndFailure(s, false);
  }
  flush();
  if (!quiet) lstprint("", kPtLine, 0);

  if (outputTotal == 0 && !eojRequested) rcraise(16);
  const ffc* primary = fileDefs.primaryInput;
  if (primary != nullptr && !eojRequested && !quiet && inputNotAtEnd(primary)) rcraise(4);

  warning(rsGetBE(kRsRetcd), "= RETURN CODE FROM RECSIFT");
  warning(maskTruncCount, "MASK LENGTHS TRUNCATED TO 256");

  if (abnormalEnd) {
    lstprint(nullptr, kPtSpace, 1);
    lstprint("                    ******** JOB ABNORMALLY TERMINATED ********", kPtLine, 0);
  }
  std::fflush(diag());
  return pending;
}

}  // namespace rsf
