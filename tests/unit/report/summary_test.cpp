// The SUMMARY section column for column: statement groups, file lines and
// their notes, the final return-code rules, warning lines, the abnormal-end
// line and the WTO totals on the diagnostic stream.
#include "report/summary.h"

#include <memory>

#include "compiler/filedef.h"
#include "compiler/statement.h"
#include "engine/condeval.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "report/message.h"
#include "report_fixture.h"

namespace rsf::test {
namespace {

using Lines = std::vector<std::string>;

// Compared as whole lines, so the leading blank and every gap count. Labels and values need not
// start in the same column: DSN stands at column 74, while the tests expect data set names from
// column 72.
const std::string kHeading =
    " SEL-ID      SELTOT      FILE     BLKSIZE  LRECL           FSIZE   CI    DSN";
const std::string kDashes =
    " ------      ------      ----     -------  -----           -----   --    ---";

// Builds a program by hand instead of compiling one: add() links statements, file() makes
// descriptors, and run() prints and reads back the result. Each test sets only the fields its rule
// depends on, then compares listing lines and the stored return code.
class SummaryTest : public ReportTest {
 protected:
  // The base SetUp has to come first, because it resets the process state and points cmw at a
  // fresh block; the return code is cleared after that.
  void SetUp() override {
    ReportTest::SetUp();
    rsSetBE(kRsRetcd, 0);
  }

  // Appends a statement to the program list and returns it, so that a test can set further fields
  // such as failCount or comment. Call order is program order, which matters because the summary
  // joins neighbouring statements.
  StatementNode* add(NodeKind kind, unsigned char opcode, int32_t selid, int32_t exec,
                     ffc* file = nullptr) {
    nodes_.push_back(std::make_unique<StatementNode>());
    StatementNode* s = nodes_.back().get();
    *s = StatementNode{};
    s->kind = kind;
    s->opcode = opcode;
    s->selid = selid;
    s->execCount = exec;
    s->file = file;
    if (program.head == nullptr) {
      program.head = s;
    } else {
      // There is no tail pointer, so the last node is found by walking from the head; both links
      // are then set.
      StatementNode* last = program.head;
      while (last->next != nullptr) last = last->next;
      last->next = s;
      s->prev = last;
    }
    return s;
  }

  // A closed F file that was read or written to its end.
  ffc* file(const char* name, const char* ext, int32_t records) {
    files_.push_back(std::make_unique<ffc>());
    ffc* f = files_.back().get();
    std::snprintf(f->name, sizeof f->name, "%s", name);
    std::snprintf(f->ext, sizeof f->ext, "%s", ext);
    // The name is padded with blanks to eight characters, so "OUT" becomes OUT and five blanks.
    std::snprintf(f->ddname, sizeof f->ddname, "%-8s", name);
    f->recfm = kRecfmF;
    f->lrecl = 80;
    f->blksize = 2048;
    f->reccount = records;
    // The end-of-data bit is set by default so that an input file passes the end check; tests of
    // that check clear it or replace the whole status.
    f->status = kStOpened | kStClosed | kStEndOfData;
    return f;
  }

  // Runs the summary; the listing lines after the page header.
  Lines run() {
    // The function's own result is 0 even when the run ends with return code 16; the run's code is
    // read through kRsRetcd instead.
    EXPECT_EQ(0, summaryReport());
    // This closes the listing, so a test needing a second independent listing must go through
    // TearDown and SetUp first.
    Lines all = finish();
    // Three lines belong to the page header. With NOPSUM and no warning nothing is printed at all,
    // and the empty result keeps the iterator arithmetic below in range.
    if (all.size() < 3) return {};  // nothing was printed
    return Lines(all.begin() + 3, all.end());
  }

  // Puts the blank line, the title and the two column headings before the body, so the first body
  // line is at index 4 of what run() returns.
  static Lines withHeadings(const Lines& body) {
    Lines l = {"", "SUMMARY..", kHeading, kDashes};
    l.insert(l.end(), body.begin(), body.end());
    return l;
  }

  // The program list and the file chain hold raw pointers into these objects. Holding each one by
  // unique_ptr keeps its address fixed while the vectors grow, and TearDown empties the program
  // list before the members are destroyed.
  std::vector<std::unique_ptr<StatementNode>> nodes_;
  std::vector<std::unique_ptr<ffc>> files_;
};

TEST_F(SummaryTest, EqualCountsShareOneLine) {
  // Statements 5, 6 and 7 all ran 100 times and collapse into the range 5----7; statement 8 with
  // 99 breaks the run and gets its own line. Counts are right-aligned to end at column 19.
  for (int id = 5; id <= 7; ++id) add(kKindPlain, kOpPrint, id, 100);
  add(kKindPlain, kOpPrint, 8, 99);
  EXPECT_EQ(withHeadings({"    5----7      100", Cols().at(1, "    8").at(18, "99"), ""}), run());
  EXPECT_EQ(0, rsGetBE(kRsRetcd));
}

TEST_F(SummaryTest, ConcatenatedInputAndOutputFileLines) {
  ffc* a = file("A", "DAT", 10);
  ffc* b = file("B", "DAT", 5);
  ffc* c = file("C", "", 7);
  a->next = b;
  b->prev = a;
  b->next = c;
  c->prev = b;
  // kRoCat marks a file as a continuation of the one before it. OUT is also chained behind C but
  // lacks the flag, so it must not appear as a fourth input.
  b->rdwopts = c->rdwopts = kRoCat;
  a->rdwopts = kRoPrimary;
  fileDefs.primaryInput = a;
  ffc* out = file("OUT", "", 22);
  char pth[] = "C:\\OUT\\";
  out->pth = pth;
  // For a variable-length file the listing shows the largest sizes seen, not the declared ones: 54
  // rather than 104 for the record and 58 rather than 108 for the block, with VB as the format.
  out->recfm = kRecfmV;
  out->lrecl = 104;
  out->maxrec = 54;
  out->blksize = 108;
  out->maxblk = 58;
  a->next->next->next = out;
  out->prev = c;
  // The lines must still start at A, although the statement points to C. The statement's 22 is the
  // sum of the three files' 10, 5 and 7 records, each shown on its own line.
  add(kKindPlain, kOpRead, 1, 22, c);  // the READ was switched to the last file
  add(kKindThen, kOpWrite, 2, 22, out);
  Lines body = {Cols()
                    .at(1, "    1")
                    .at(18, "22")
                    .at(21, "READ")
                    .at(26, "A")
                    .at(37, "2048")
                    .at(45, "80")
                    .at(48, "F")
                    .at(63, "10")
                    .at(72, "A.DAT"),
                Cols()
                    .at(21, " CAT")
                    .at(26, "B")
                    .at(37, "2048")
                    .at(45, "80")
                    .at(48, "F")
                    .at(64, "5")
                    .at(72, "B.DAT"),
                Cols()
                    .at(21, " CAT")
                    .at(26, "C")
                    .at(37, "2048")
                    .at(45, "80")
                    .at(48, "F")
                    .at(64, "7")
                    .at(72, "C"),
                Cols()
                    .at(1, "    2")
                    .at(18, "22")
                    .at(21, "WR")
                    .at(26, "OUT")
                    .at(39, "58")
                    .at(45, "54")
                    .at(48, "VB")
                    .at(63, "22")
                    .at(72, "C:\\OUT\\OUT"),
                ""};
  EXPECT_EQ(withHeadings(body), run());
  EXPECT_EQ(0, rsGetBE(kRsRetcd));
}

TEST_F(SummaryTest, MissingInputShowsNoteAndFailure) {
  ffc* in = file("IN", "DAT", 0);
  // The end-of-data bit from file() stays on, and only the not-found note is expected, without an
  // end-of-file note beside it.
  in->status |= kStNotFound;
  in->rdwopts = kRoPrimary;
  fileDefs.primaryInput = in;
  StatementNode* rd = add(kKindPlain, kOpRead, 1, 0, in);
  rd->failCount = 1;
  add(kKindPlain, kOpPrint, 2, 1);
  // Return code 8 is already set and must stay as it is. Since rcStatement is 1, the warning names
  // that statement, filled with dashes to five places: SEL----1.
  rsSetBE(kRsRetcd, 8);
  msgState.rcStatement = 1;
  Lines body = {Cols()
                    .at(1, "    1")
                    .at(19, "0")
                    .at(21, "READ")
                    .at(26, "IN")
                    .at(37, "2048")
                    .at(45, "80")
                    .at(48, "F")
                    .at(64, "0")
                    .at(72, "IN.DAT"),
                Cols().at(34, "### **NOT*FOUND*OR*EMPTY** ###"),
                Cols().at(26, "(***01 RETCD=8***)"),
                Cols().at(1, "    2").at(19, "1"),
                "",
                Cols()
                    .at(1, "***WARNING***")
                    .at(15, "(SEL----1)")
                    .at(33, "8")
                    .at(35, "= RETURN CODE FROM RECSIFT")};
  EXPECT_EQ(withHeadings(body), run());
}

TEST_F(SummaryTest, ReturnCodeRulesAtEndOfRun) {
  struct Case {
    const char* what;
    bool inputAtEnd;
    int32_t writes;
    bool eoj;
    bool nopsum;
    int32_t rc;
  };
  // Unread input gives 4 and an output without records gives 16. EOJ suppresses both codes, and
  // NOPSUM suppresses the end check.
  const Case cases[] = {
      {"input read to its end", true, 3, false, false, 0},
      {"stopped before the end", false, 3, false, false, 4},
      {"EOJ before the end", false, 3, true, false, 0},
      {"NOPSUM skips the end check", false, 3, false, true, 0},
      {"nothing written", true, 0, false, false, 16},
      {"nothing written, EOJ", true, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp once, so each case first tears down, then sets up again;
    // the pairs stay balanced and every case gets its own listing, diagnostic file and empty
    // program.
    TearDown();
    SetUp();
    ffc* in = file("IN", "DAT", 3);
    // The complement is computed as an int, so it is cast back to the width of the status byte.
    if (!c.inputAtEnd) in->status &= uint8_t(~kStEndOfData);
    in->rdwopts = kRoPrimary;
    fileDefs.primaryInput = in;
    add(kKindPlain, kOpRead, 1, 3, in);
    add(kKindPlain, kOpWrite, 2, c.writes, file("OUT", "", c.writes));
    eojRequested = c.eoj;
    compilerState.nopTot = c.nopsum;
    Lines got = run();
    EXPECT_EQ(c.rc, rsGetBE(kRsRetcd));
    bool noted = false;
    for (const std::string& l : got) noted |= l == Cols().at(34, "*EOF*NOT*REACHED*").str();
    // The note and the return code are separate: EOJ before the end gives code 0 but still prints
    // the note, whereas NOPSUM drops both.
    EXPECT_EQ(!c.inputAtEnd && !c.nopsum, noted);
    // No statement is named here, because the code comes from the end-of-run rules. The padding
    // makes the number end at column 33: seven blanks and 4, or six blanks and 16.
    std::string warn = Cols()
                           .at(1, "***WARNING***")
                           .at(26, c.rc >= 10 ? "      16" : "       " + std::to_string(c.rc))
                           .at(35, "= RETURN CODE FROM RECSIFT");
    // With NOPSUM and code 0 the listing is empty, so emptiness is tested before back() is called.
    EXPECT_EQ(c.rc != 0, !got.empty() && got.back() == warn);
  }
}

TEST_F(SummaryTest, NopsumKeepsWarningsAndAbnormalEnd) {
  compilerState.nopTot = true;
  add(kKindPlain, kOpWrite, 1, 0, file("OUT", "", 0));
  // The existing 44 must survive even though OUT received no records, a case that otherwise yields
  // 16.
  rsSetBE(kRsRetcd, 44);
  msgState.rcStatement = 12;
  maskTruncCount = 3;
  abnormalEnd = true;
  // Without the section there are no headings and no blank line before the first warning. Both
  // warnings carry statement 12, and their numbers, 44 and 3, end at column 33.
  Lines want = {Cols()
                    .at(1, "***WARNING***")
                    .at(15, "(SEL---12)")
                    .at(32, "44")
                    .at(35, "= RETURN CODE FROM RECSIFT"),
                Cols()
                    .at(1, "***WARNING***")
                    .at(15, "(SEL---12)")
                    .at(33, "3")
                    .at(35, "MASK LENGTHS TRUNCATED TO 256"),
                "", "                    ******** JOB ABNORMALLY TERMINATED ********"};
  EXPECT_EQ(want, run());
}

TEST_F(SummaryTest, CommentsFailuresAndTestsOutsideTheRecord) {
  // A failCount of -1 counts as no failure, just like 0, so statements 1 and 2 still share a line.
  add(kKindPlain, kOpPrint, 1, 4)->failCount = -1;  // never failed: no note
  add(kKindPlain, kOpPrint, 2, 4);
  char note[] = "MY NOTE";
  // A comment or a failure count keeps a statement out of a group: 3 and 4 print alone although
  // their count is also 4. The failure number is filled with asterisks, giving **123 here.
  add(kKindPlain, kOpPrint, 3, 4)->comment = note;
  add(kKindPlain, kOpPrint, 4, 4)->failCount = 123;
  // A negative statement number on an IF prints as 0 with the out-of-record text, and the line
  // does not merge with statement 5, which has the same count of 2.
  add(kKindIf, 0, -5, 2);
  add(kKindThen, kOpPrint, 5, 2);
  Lines body = {Cols().at(1, "    1----2").at(19, "4"),
                Cols().at(1, "    3").at(19, "4").at(22, "MY NOTE"),
                Cols().at(1, "    4").at(19, "4").at(26, "(**123 RETCD=8***)"),
                Cols().at(1, "    0").at(19, "2").at(21, "POS OUTSIDE REC/WORKA - TEST FAILED"),
                Cols().at(1, "    5").at(19, "2"),
                ""};
  EXPECT_EQ(withHeadings(body), run());
}

TEST_F(SummaryTest, FileStatusNotes) {
  struct Case {
    const char* what;
    unsigned char opcode;
    int32_t selid;
    uint8_t status;
    FileKind kind;
    uint8_t errcode;
    int32_t truncated;
    Lines notes;
  };
  // An open failure wins over the opened bit set beside it. A write file needs no end-of-data bit,
  // and with several notes the truncation count comes before the error code.
  const Case cases[] = {
      {"open failed",
       kOpWrite,
       1,
       kStOpenFailed | kStOpened,
       FileKind::File,
       0,
       0,
       {Cols().at(34, "### **OPEN*FAILED** ###")}},
      {"never opened", kOpWrite, 1, 0, FileKind::File, 0, 0, {Cols().at(34, "*NOT*OPENED*")}},
      {"write not at end is fine", kOpWrite, 1, kStOpened | kStClosed, FileKind::File, 0, 0, {}},
      {"truncated records and a VSAM error code",
       kOpWrite,
       1,
       kStOpened | kStClosed,
       FileKind::Vsam,
       16,
       4,
       {Cols().at(32, "4").at(34, "=RECORDS*TRUNCATED*"),
        Cols().at(31, "16").at(34, "=ERROR*CODE*")}},
      {"the START copy of the READ",
       kOpRead,
       0,
       kStOpened | kStEndOfData,
       FileKind::File,
       0,
       0,
       {Cols().at(34, "*WHEN*IN*SUSP*STATE*")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ffc* f = file("F", "", 0);
    f->status = c.status;
    f->kind = c.kind;
    f->errcode = c.errcode;
    f->trunccount = c.truncated;
    add(kKindPlain, c.opcode, c.selid, 1, f);
    Lines got = run();
    ASSERT_GE(got.size(), 5u + c.notes.size());
    // Index 5 skips the four heading lines and the statement's own line. The blank line checked
    // next proves that no further note follows; warnings after it are not examined here.
    EXPECT_EQ(c.notes, Lines(got.begin() + 5, got.begin() + 5 + long(c.notes.size())));
    EXPECT_EQ("", got[5 + c.notes.size()]);
  }
}

TEST_F(SummaryTest, StartsNewPageWhenFewerThan12LinesAreLeft) {
  add(kKindPlain, kOpPrint, 1, 1);
  // Three header lines and A use 4 of the 20 lines, leaving 16. The first summary takes 6 and B
  // one more, which leaves 9, below the limit of 12, so the second summary opens page 2.
  lst.pageDepth = 20;
  lstprint("A", kPtLine, 0);  // 16 lines left: the summary stays on the page
  summaryReport();
  lstprint("B", kPtLine, 0);  // 9 left
  summaryReport();
  Lines got = finish();
  // Page 1 ends after B at index 10 without being filled up. Page 2 adds three header lines and
  // six summary lines, indexes 11 to 19. The form feed before its heading marks the page change.
  ASSERT_EQ(20u, got.size());
  EXPECT_EQ("A", got[3]);
  EXPECT_EQ("SUMMARY..", got[5]);
  EXPECT_EQ("B", got[10]);
  EXPECT_EQ(header1(2, '\f'), got[11]);
  EXPECT_EQ("SUMMARY..", got[15]);
}

TEST_F(SummaryTest, WtoFileTotalGoesToDiagnosticStream) {
  ffc* out = file("OUT", "DAT", 1234);
  // This flag asks for the file's total on the diagnostic stream.
  out->accessopts = kAoWto;
  add(kKindPlain, kOpWrite, 1, 1234, out);
  run();
  std::string title = Cols().at(1, "RECSIFT/OS2 2.08").at(62, "2026/12/22 10:30").str() + "\n";
  // The total is the title line with text laid in from column 27: the count with a thousands
  // comma, and the file name without its DAT extension.
  std::string total = Cols()
                          .at(1, "RECSIFT/OS2 2.08")
                          .at(27, "1,234=RECTOT  FILE=OUT")
                          .at(62, "2026/12/22 10:30")
                          .str() +
                      "\n";
  EXPECT_EQ(title + total, diagText());
  // The summary clears the request once the total has been written.
  EXPECT_EQ(0, out->accessopts & kAoWto);
}

}  // namespace
}  // namespace rsf::test
