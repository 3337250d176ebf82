// File definitions: the keywords after a file name and the `ffc` and node
// fields they set, access conflicts, the primary input and the WORKLEN
// checks, and the statements and kinds that are refused for now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fio/ffc.h"
#include "model/fieldref.h"
#include "stmt_helpers.h"

namespace {

using namespace rsf;
using stmttest::compileText;

// Compiles file statements and checks what they leave in the file entries, the current statement
// node and the run-wide options. SetUp resets the compiler before each test, and within a test the
// statements accumulate, so a later one meets the files defined earlier. Tables whose rows must
// not influence each other reset again inside the loop. File results are read along the chain that
// starts at firstFile(), and operand results through program.current, which moves on with the
// latest statement. The directory-option test at the end uses no fixture and resets the state
// itself.
class FileDefs : public ::testing::Test {
 protected:
  void SetUp() override { stmttest::freshCompiler(); }
  // Compiles the statements in order; returns the error of the last one and
  // expects none before it.
  int compileAll(const std::vector<std::string>& stmts) {
    int err = 0;
    for (std::size_t i = 0; i < stmts.size(); ++i) {
      err = compileText(stmts[i]).error;
      // The last statement is exempt because callers compare its error themselves. EXPECT rather
      // than ASSERT lets the remaining statements compile even after an unexpected error.
      if (i + 1 < stmts.size()) {
        EXPECT_EQ(0, err) << stmts[i];
      }
    }
    return err;
  }
  // Follows the next pointers to the end, relying on new files being chained in order of
  // definition. Returns null when no file is defined. A statement that names a known file adds no
  // entry, so the result is then not necessarily the file just named.
  static ffc* lastFile() {
    ffc* f = firstFile();
    while (f != nullptr && f->next != nullptr) f = f->next;
    return f;
  }
};

TEST_F(FileDefs, FormatKeywords) {
  // Mixes both ways of giving a value: RECFM=V with an equals sign and BLKSIZE 4000 with a blank.
  ASSERT_EQ(0, compileText("READ IN.DAT RECFM=V LRECL=200 BLKSIZE 4000").error);
  ffc* f = firstFile();
  EXPECT_EQ(kRecfmV, f->recfm);
  // The value follows from the format alone: 4 for V, 2 for V2 and MFV, 0 for F and U, as the
  // table below confirms.
  EXPECT_EQ(4, f->dwlen);
  EXPECT_EQ(200, f->lrecl);
  EXPECT_EQ(4000, f->blksize);
  EXPECT_EQ(kOpenInput, f->opentype);
  EXPECT_EQ(2, f->eollen);  // the built-in CR/LF scan
  // A null pointer beside a length of 2 tells the built-in scan from a written line end. Output
  // files differ: there the pointer is set even by default.
  EXPECT_EQ(nullptr, f->eol);
  EXPECT_EQ(0, f->fileopts & kFoTrunc);  // TRUNC is off for input

  struct Case {
    const char* stmt;
    uint8_t recfm;
    int32_t dwlen;
  };
  // FB yields the same code as F. In the last two rows a format letter stands where LRECL or its
  // short form L expects a number, and it sets the record format instead.
  const Case cases[] = {{"WRITE A RECFM FB", kRecfmF, 0},  {"WRITE A RECFM U", kRecfmU, 0},
                        {"WRITE A RECFM V2", kRecfmV2, 2}, {"WRITE A RECFM MFV", kRecfmMfv, 2},
                        {"WRITE A LRECL V", kRecfmV, 4},   {"WRITE A L U", kRecfmU, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    // Each row writes the same file A, so without a reset a row would meet the definition made by
    // the row before it.
    stmttest::freshCompiler();
    ASSERT_EQ(0, compileText(c.stmt).error);
    EXPECT_EQ(c.recfm, firstFile()->recfm);
    EXPECT_EQ(c.dwlen, firstFile()->dwlen);
  }
}

TEST_F(FileDefs, LineEnds) {
  struct Case {
    const char* stmt;
    std::string eol;
    uint8_t recfm;
    bool trunc;
  };
  // Without EOL the format stays unset and the line end is CR/LF. A written EOL makes the format U
  // unless RECFM says otherwise, as in the CRLF row with RECFM F. EOL NO stores a line end of
  // length zero and also turns truncation off.
  const Case cases[] = {
      {"WRITE OUT.TXT", "\r\n", kRecfmUnset, true},
      {"WRITE OUT.TXT EOL LF", "\n", kRecfmU, true},
      {"WRITE OUT.TXT EOL CR", "\r", kRecfmU, true},
      {"WRITE OUT.TXT EOL=CRLF RECFM F", "\r\n", kRecfmF, true},
      {"WRITE OUT.TXT EOL NO", "", kRecfmU, false},
      {"WRITE OUT.TXT EOL X'0D25'", std::string("\x0d\x25"), kRecfmU, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    stmttest::freshCompiler();
    ASSERT_EQ(0, compileText(c.stmt).error);
    ffc* f = firstFile();
    // Holds for EOL NO too: no line end means length 0, not a null pointer. It also guards the
    // string built next, which takes its length from eollen and not from a terminator.
    ASSERT_NE(nullptr, f->eol);
    EXPECT_EQ(c.eol, std::string(f->eol, std::size_t(f->eollen)));
    EXPECT_EQ(c.recfm, f->recfm);
    EXPECT_EQ(c.trunc, (f->fileopts & kFoTrunc) != 0);
  }
}

TEST_F(FileDefs, FlagKeywords) {
  ASSERT_EQ(0, compileText("WRITE OUT NORDW NOBDW WTO YES FAIL NOCLOSE APPEND DEFER "
                           "NOLABEL LTM YES OPEN NORWD CLOSE UNLD DEV 3390 VOL V1 PASS PW")
                   .error);
  ffc* f = firstFile();
  // Masking with both opposing bits proves two things at once: the wanted bit is on and its
  // counterpart is off. The BDW and WTO checks work the same way.
  EXPECT_EQ(kRoNoRdw, f->rdwopts & (kRoNoRdw | kRoRdwKept));
  EXPECT_EQ(kSfNoBdw, f->streamflags & (kSfNoBdw | kSfBdw));
  EXPECT_EQ(kAoWto | kAoFailNoClose, f->accessopts & (kAoWto | kAoFailNoClose));
  // APPEND has no bit of its own here; it shows as the reset bit being off.
  EXPECT_EQ(0, f->fileopts & kFoReset);
  EXPECT_NE(0, f->fileopts & kFoDefer);
  // Compares the whole field, so NOLABEL, LTM YES, OPEN NORWD and CLOSE UNLD must set exactly
  // these four bits, and the other keywords in the statement must add none.
  EXPECT_EQ(kTfNoLabel | kTfLtm | kTfNoRewind | kTfUnload, f->tapeflags);

  stmttest::freshCompiler();
  ASSERT_EQ(0, compileText("WRITE OUT RDW BDW WTO NO FILL '*' NOTRUNC UPD").error);
  f = firstFile();
  EXPECT_EQ(kRoRdwKept, f->rdwopts & (kRoNoRdw | kRoRdwKept));
  EXPECT_EQ(kSfBdw, f->streamflags & (kSfNoBdw | kSfBdw));
  EXPECT_EQ(0, f->accessopts & kAoWto);
  EXPECT_NE(0, f->accessopts & kAoFill);
  EXPECT_EQ('*', f->fill);
  EXPECT_EQ(0, f->fileopts & kFoTrunc);
  // UPD on a WRITE keeps output access and adds update, insert and delete to it.
  EXPECT_EQ(kOpenOutput | kOpenUpdate | kOpenInsert | kOpenDelete, f->opentype);
}

TEST_F(FileDefs, KeyPositionsAndTabs) {
  ASSERT_EQ(0, compileText("READ X KEYPOS 5 KEYLEN 8 TABS").error);
  ffc* f = firstFile();
  EXPECT_EQ(4, f->keypos);  // counted from 1 as written
  EXPECT_EQ(8, f->keylen);
  EXPECT_EQ(kKfKeypos | kKfKeylen, f->keyflags);
  EXPECT_EQ(8, f->tabs);  // TABS without a number
  // RKP is stored as written, 5 staying 5, while KEYPOS 5 above became 4. Both end up in keypos,
  // which therefore counts from 0.
  ASSERT_EQ(0, compileText("READ Y RKP 5 TABS OFF").error);
  EXPECT_EQ(5, lastFile()->keypos);
  // Switched off is -1, distinct from a tab width and from the run-wide default used when no
  // keyword is written.
  EXPECT_EQ(-1, lastFile()->tabs);
  ASSERT_EQ(0, compileText("READ Z RECFM U TAB 4").error);
  EXPECT_EQ(4, lastFile()->tabs);
  // Set before the next two files are defined, neither of which writes TABS. The READ takes tabsIn
  // and the WRITE takes tabsOut.
  runOptions.tabsIn = 3;
  runOptions.tabsOut = 6;
  ASSERT_EQ(0, compileText("READ W").error);
  EXPECT_EQ(3, lastFile()->tabs);
  ASSERT_EQ(0, compileText("WRITE V").error);
  EXPECT_EQ(6, lastFile()->tabs);
}

TEST_F(FileDefs, AccessOfOneFileAcrossStatements) {
  // READ and WRITE of one file conflict, whereas READ and UPDATE combine, in either order, to the
  // same two access bits.
  EXPECT_EQ(26, compileAll({"READ A", "WRITE A"}));
  // Called by hand to empty the file chain between scenarios; otherwise A would carry its earlier
  // access into the next one.
  SetUp();
  EXPECT_EQ(0, compileAll({"READ A", "UPDATE A"}));
  EXPECT_EQ(kOpenInput | kOpenUpdate, firstFile()->opentype);
  SetUp();
  EXPECT_EQ(0, compileAll({"UPDATE A", "READ A"}));
  EXPECT_EQ(kOpenInput | kOpenUpdate, firstFile()->opentype);
  SetUp();
  EXPECT_EQ(0, compileAll({"WRITE A", "CLOSE A", "OPEN A"}));
  EXPECT_EQ(kOpenOutput, firstFile()->opentype);
  // The bit is checked after OPEN. CLOSE and OPEN leave the access at plain output, as the line
  // before shows.
  EXPECT_NE(0, firstFile()->keepopen & kKoKeepOpen);
}

TEST_F(FileDefs, KeywordErrors) {
  struct Case {
    std::vector<std::string> stmts;
    int error;
  };
  // In rows of two statements the first must compile without error and only the last may fail. A
  // plain file can still become a directory file, with error 0, but one already defined as INDEXED
  // cannot and gives 118.
  const Case cases[] = {
      {{"CLOSE X CLOSE FOO"}, 105},
      {{"CLOSE X OPEN FOO"}, 104},
      {{"READ X LABEL FOO"}, 33},
      {{"READ X DEV XYZ"}, 41},
      {{"READ X FILL AB"}, 46},
      {{"READ X RECFM Q"}, 84},
      {{"READ X FAIL"}, 83},
      {{"READ X VOL"}, 140},
      {{"READ X INDEXED"}, 64},
      {{"READ X INDEXED KEYLEN 4", "CLOSE X VSAM"}, 118},
      {{"READ X VSAM BWD", "READ X VSAM"}, 132},
      {{"READ X DIR SORT Q"}, 166},
      {{"READ X", "READ X DIR"}, 0},
      {{"READ X INDEXED KEYLEN 4", "READ X DIR"}, 118},
      // Not served yet: refused when compiled.
      {{"INSERT X"}, 1},
      {{"DELETE X"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmts.back());
    SetUp();
    EXPECT_EQ(c.error, compileAll(c.stmts));
  }
}

TEST_F(FileDefs, RecordFields) {
  ASSERT_EQ(0, compileText("READ IN").error);
  // op4 hangs on the statement compiled last, so it has to be fetched again after each
  // compileText; an older pointer would describe the previous statement.
  const FieldRef* into = program.current->op4;
  ASSERT_NE(nullptr, into);
  EXPECT_EQ(kPosConst, into->posKind);
  EXPECT_EQ(0, into->posValue);

  ASSERT_EQ(0, compileText("WRITE OUT").error);
  const FieldRef* from = program.current->op4;
  EXPECT_EQ(kPosConst, from->posKind);
  EXPECT_EQ(0, from->posValue);
  // Without FROM the length is a reference to the record length, not a number, so lenValue is not
  // checked here.
  EXPECT_EQ(kLenLrecl, from->lenKind);  // the record length

  ASSERT_EQ(0, compileText("WRITE OUT FROM P 5 LEN 10").error);
  from = program.current->op4;
  EXPECT_EQ(kPosConst, from->posKind);
  // Positions are stored from 0: P 5 becomes 4, while LEN 10 stays 10.
  EXPECT_EQ(4, from->posValue);
  EXPECT_EQ(kLenConst, from->lenKind);
  EXPECT_EQ(10, from->lenValue);
}

TEST_F(FileDefs, PrimaryInputAndWorkLen) {
  // The primary input is the first file read, not the first defined: OUT comes earlier in the
  // chain but is written, and IN2 comes too late.
  ASSERT_EQ(0, compileAll({"WRITE OUT", "READ IN1", "READ IN2"}));
  ASSERT_NE(nullptr, fileDefs.primaryInput);
  EXPECT_STREQ("IN1", fileDefs.primaryInput->name);
  EXPECT_NE(0, fileDefs.primaryInput->rdwopts & kRoPrimary);
  EXPECT_EQ(0, fileDefs.primaryInput->next->rdwopts & kRoPrimary);
  EXPECT_EQ(kOpRead, fileDefs.primaryRead->opcode);

  // With WORKLEN the READ's field reaches to the end of the work area.
  SetUp();
  ASSERT_EQ(0, compileText("READ IN WORKLEN 100 INTO P 11").error);
  EXPECT_EQ(100, rsGetNative(kRsWorkLen));
  const FieldRef* into = program.current->op4;
  EXPECT_EQ(10, into->posValue);
  EXPECT_EQ(kLenToEnd, into->lenKind);
  // The value is the end of the work area, 100, not the 90 bytes left after offset 10.
  EXPECT_EQ(100, into->lenValue);
  EXPECT_TRUE(fileDefs.intoNotAtStart);

  struct Case {
    const char* stmt;
    int error;
  };
  // The same shortage gives different errors: with LRECL alone a small work area is 20, with RECFM
  // F it is 66. The last row shows that a work area equal to the record length, 80, is enough.
  const Case cases[] = {
      {"READ IN LRECL 80 WORKLEN 30", 20},          // work area shorter than the record
      {"READ IN INTO P 5", 20},                     // INTO elsewhere than 1 without WORKLEN
      {"READ IN WORKLEN 10", 66},                   // below the minimum 22
      {"READ IN RECFM F LRECL 80 WORKLEN 40", 66},  // an F file needs its LRECL
      {"READ IN RECFM F LRECL 80 WORKLEN 80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    SetUp();
    EXPECT_EQ(c.error, compileText(c.stmt).error);
  }
}

TEST_F(FileDefs, DirectoryFiles) {
  struct Case {
    const char* stmt;
    uint8_t dirflags;
    int32_t sort;
    int32_t depth;
  };
  // The sort order is kept as the letter's character code, with 0 for no sorting. DD and DIRDATA
  // both make a directory file and set the data flag.
  const Case cases[] = {
      {"READ DIR1 DIR SUB 2 SORT N", 0, 'N', 2},
      {"READ DIR1 DIRECTORY SUBDIR", 0, 0, 256},  // SUB without a number: no limit
      {"READ DIR1 DD NOSUB SORT=NO", kDfDirData, 0, 0},
      {"READ DIR1 DIRDATA SORTDIR D", kDfDirData, 'D', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    SetUp();
    ASSERT_EQ(0, compileText(c.stmt).error);
    ffc* f = firstFile();
    EXPECT_EQ(FileKind::Dir, f->kind);
    EXPECT_EQ(0x01210000u, f->diropts);  // plain, archived and read-only files
    EXPECT_EQ(c.dirflags, f->dirflags);
    EXPECT_EQ(c.sort, f->dirsort);
    EXPECT_EQ(c.depth, f->dirdepth);
    // In these rows the compiler-wide mark goes with the data flag: set for DD and DIRDATA, clear
    // for DIR and DIRECTORY.
    EXPECT_EQ(c.dirflags != 0, compilerState.catMark);
  }
}

TEST_F(FileDefs, RunWideFileDefaults) {
  // The defaults must be in place before the READ, because the file picks them up while it is
  // being defined. The statement has neither FILL nor DIR, yet fill, sort and depth are all taken
  // over.
  runOptions.fileFill = true;
  rsByte(kRsDefaultFill) = '#';
  runOptions.dirSort = 'N';
  runOptions.dirDepth = 3;
  ASSERT_EQ(0, compileText("READ IN").error);
  ffc* f = firstFile();
  EXPECT_NE(0, f->accessopts & kAoFill);
  EXPECT_EQ('#', f->fill);
  EXPECT_EQ('N', f->dirsort);
  EXPECT_EQ(3, f->dirdepth);
}

}  // namespace

namespace {

using namespace rsf;
using stmttest::compileText;

// The directory-option reader serves OPTION for the run-wide defaults.
TEST(DirOptions, RunWideDefaults) {
  struct Case {
    const char* stmt;
    int error;
    int32_t sort, depth;
  };
  const Case cases[] = {
      {"OPTION SORT=S SUB=3", 0, 'S', 3},
      {"OPTION SORTDIR D SUBDIR", 0, 'D', 256},  // SUB without a number: no limit
      {"OPTION NOSORT NOSUB", 0, 0, 0},
      {"OPTION SORT NO", 0, 0, 9},  // SUB not written: unchanged
      {"OPTION SORT=X", 166, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stmt);
    stmttest::freshCompiler();
    // No row expects 'E' as its sort, so a reader that leaves the option alone is noticed. The
    // depth 9 is meant to survive in the row that does not write SUB.
    runOptions.dirSort = 'E';
    runOptions.dirDepth = 9;
    EXPECT_EQ(c.error, compileText(c.stmt).error);
    // After an error the options are not compared, so the zeros in the failing row carry no
    // meaning.
    if (c.error == 0) {
      EXPECT_EQ(c.sort, runOptions.dirSort);
      EXPECT_EQ(c.depth, runOptions.dirDepth);
    }
  }
}

}  // namespace
