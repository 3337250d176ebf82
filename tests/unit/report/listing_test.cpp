// Listing lines column for column: numbered and plain lines, page breaks
// with the header, record prints, dumps, spacing, the terminal echo and the
// failures that end the process.
#include <cstdlib>

#include "core/numeric.h"
#include "engine/lendisp.h"
#include "fio/ffc.h"
#include "model/fieldref.h"
#include "report/message.h"
#include "report_fixture.h"

namespace rsf::test {
namespace {

using Lines = std::vector<std::string>;

// Covers columns 21 to 120, the 100 data columns; each digit marks a multiple of ten.
const std::string kRuler =
    Cols().at(21,
              "....,....1....,....2....,....3....,....4....,....5....,....6....,....7...."
              ",....8....,....9....,....0");

// The three column heading lines of a record print at data width 100.
Lines recordHeadings(bool withLength) {
  // The 1 in column 120 is the hundreds digit of data column 100; the 0 for it stands one line
  // below.
  Cols l1, l2, l3;
  l1.at(1, "    INPUT   SEL SEL").at(120, "1");
  l2.at(1, "    RECNO   TOT ID.");
  l3.at(1, "    -----   --- --- ");
  // Data column c is printed in column 20 + c: for c = 30 a 3 goes to column 50, and for c = 100
  // the remainder gives 0.
  for (int c = 10; c <= 100; c += 10) l2.at(20 + c, std::string(1, char('0' + (c / 10) % 10)));
  for (int i = 0; i < 10; ++i) l3.at(21 + 10 * i, "....,....0");
  if (withLength) {
    l1.at(121, "  RECORD");
    l2.at(121, "  LENGTH");
    l3.at(121, "  ------");
  }
  return {l1, l2, l3};
}

// The left part of the record headings without the column scale. The last line lacks their
// trailing blank because listing lines end at their last nonblank character.
const Lines kDumpHeadings = {"    INPUT   SEL SEL", "    RECNO   TOT ID.", "    -----   --- ---"};

// The first page's header; text prints get an empty line after it, record
// prints and dumps start right below it.
Lines page1() { return {header1(1), header2(), ""}; }
Lines page1Records() { return {header1(1), header2()}; }

void append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST_F(ReportTest, NumberedAndPlainLines) {
  lstprint(echo("READ IN.DAT").c_str(), kPtNumbered, 1);
  // The control byte '0' asks for an empty line ahead of the text, which is the "" in the expected
  // lines.
  lstprint(echo("PRINT", '0').c_str(), kPtNumbered, 12);
  lstprint(echo("        ***").c_str(), kPtNumbered, 0);  // a marker line: no number
  lstprint("PLAIN TEXT   ", kPtLine, 0);
  Lines want = page1();
  // Number, period and two blanks take nine columns. The marker line keeps them blank, while a
  // plain line starts in column 1 and loses its trailing blanks.
  append(want,
         {"     1.  READ IN.DAT", "", "    12.  PRINT", "                 ***", "PLAIN TEXT"});
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, BlankLineControlAtTopOfPageUsesFirstControlByte) {
  lstprint(echo("READ IN.DAT", '0').c_str(), kPtNumbered, 1);
  // The empty line is not placed between header and text. Its line feed goes out ahead of the
  // header's own control byte, so it is part of the first expected string.
  Lines want = {"\n" + header1(1), header2(), "", "     1.  READ IN.DAT"};
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, PageBreakStartsWithFormFeedAndCountsPages) {
  lst.pageDepth = 10;
  for (int i = 1; i <= 8; ++i) lstprint(("L" + std::to_string(i)).c_str(), kPtLine, 0);
  Lines want = page1();
  // The header and its empty line use three of the ten lines, so seven text lines fit and L8 opens
  // page 2.
  append(want, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", header1(2, '\f'), header2(), "", "L8"});
  EXPECT_EQ(want, finish());
  // Packed decimal 2: the digits 0000002 followed by the plus sign C.
  const unsigned char packed2[4] = {0x00, 0x00, 0x00, 0x2C};
  EXPECT_EQ(0, std::memcmp(runState() + kRsUxpgno, packed2, 4));
}

TEST_F(ReportTest, BlankLineControlOnLastLineStartsNewPage) {
  lst.pageDepth = 10;
  for (int i = 1; i <= 6; ++i) lstprint("X", kPtLine, 0);  // one line left
  lstprint(echo("PRINT", '0').c_str(), kPtNumbered, 3);
  Lines got = finish();
  // Three header lines and six X lines fill indexes 0 to 8. The empty line and its text need two
  // lines where one is left, so both move on and the second page starts at index 9.
  ASSERT_EQ(13u, got.size());
  EXPECT_EQ("\n" + header1(2, '\f'), got[9]);
  EXPECT_EQ("", got[11]);
  EXPECT_EQ("     3.  PRINT", got[12]);
}

TEST_F(ReportTest, PageFieldOverflowsToStarsAndPackedNumberKeepsCounting) {
  // The first print raises this to 10000, which no longer fits the four places after PAGE.
  lst.pageNo = 9999;
  lstprint("A", kPtLine, 0);
  Lines got = finish();
  ASSERT_FALSE(got.empty());
  // The carriage return takes up column 1 of this string, so the fields stand one column further
  // right than they print: PAGE starts in printed column 125 and ends in 132.
  EXPECT_EQ(
      Cols().at(1, "\rRECSIFT/OS2 2.08").at(107, "2026/12/22 10:30").at(126, "PAGE****").str(),
      got[0]);
  // The digits 0010000 and a plus sign: the packed field goes on to 10000 where the printed one
  // shows stars.
  const unsigned char packed[4] = {0x00, 0x10, 0x00, 0x0C};
  EXPECT_EQ(0, std::memcmp(runState() + kRsUxpgno, packed, 4));
}

TEST_F(ReportTest, HeaderFollowsPageWidth) {
  lst.pageWidth = 80;
  lstprint("A", kPtLine, 0);
  // The header is aligned to the right edge: the eight columns of PAGE end in column 80, and the
  // date ends three blanks before them.
  Lines want = {
      "\r" + Cols().at(1, "RECSIFT/OS2 2.08").at(54, "2026/12/22 10:30").at(73, "PAGE   1").str(),
      Cols().at(1, rep(20, '-')).at(54, rep(16, '-')).at(73, rep(8, '-')), "", "A"};
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, RecordWiderThanDataWidthIsSplit) {
  std::string data;
  for (int i = 0; i < 250; ++i) data += char('A' + i % 26);
  data[5] = '\x01';  // not printable: '.'
  data[6] = '\x80';  // printable
  data[7] = '\x7F';  // not printable: '.'
  std::string shown = data;
  shown[5] = '.';
  shown[7] = '.';
  rsSetBE(kRsUxlrecl, 250);
  StatementNode s{};
  s.kind = kKindPlain;
  s.opcode = kOpPrint;
  s.selid = 7;
  s.execCount = 3;
  program.current = &s;
  ffc in;
  in.reccount = 12;
  lst.shownFile = &in;
  // The length is set before the print because lstprint takes only a pointer, and record data may
  // contain any byte, zero included.
  lstPrintLength(250);
  lstprint(data.data(), kPtRecC, 7);
  Lines want = page1Records();
  append(want, recordHeadings(true));
  // 250 bytes at width 100 give rows of 100, 100 and 50. Only the first row carries the record
  // number 12 from reccount, the 3 from execCount, the selection 7 and the length.
  append(want, {Cols()
                    .at(1, "       12")
                    .at(10, "     3")
                    .at(16, "   7")
                    .at(21, shown.substr(0, 100))
                    .at(121, "    250"),
                Cols().at(21, shown.substr(100, 100)), Cols().at(21, shown.substr(200)), kRuler});
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, HexadecimalRecordLayouts) {
  // Turns off the length column, so the headings lose their last part too.
  lst.recLenDisplay = 0;
  const char bytes[4] = {'A', '\x80', '\x7F', '\x00'};
  lstPrintLength(4);
  lstprint(bytes, kPtRecH, 0);
  lstprint(bytes, kPtRecM, 0);
  lstprint(bytes, kPtRecB, 0);
  lstPrintLength(3);
  lstprint("ab\x7F", kPtRecN, 0);
  // This test sets no current statement and no shown file, so all three numbers print as 0. The
  // data begins in column 21, after one more blank.
  const std::string pre = "        0     0   0";
  Lines want = page1Records();
  append(want, recordHeadings(false));
  // H puts the high half of each byte above the low half: 41 80 7F 00 becomes 4870 over 10F0.
  append(want, {"", pre + " 4870", Cols().at(21, "10F0")});  // H
  // M shows printable bytes as characters and splits only the others, here 7F and 00. The literal
  // is cut after \x80 because the hex escape would otherwise swallow the digits that follow.
  append(want, {"",
                pre + " A\x80"
                      "70",
                Cols().at(21, "  F0")});                                             // M
  // B has a character row above both hex rows; 7F and 00 are blank in it and fall away at the line
  // end.
  append(want, {"", pre + " A\x80", Cols().at(21, "4870"), Cols().at(21, "10F0")});  // B
  // N passes 7F through unchanged and has no empty line before it. The ruler comes once, after the
  // last of the four prints.
  append(want, {pre + " ab\x7F", kRuler});                                           // N
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, DumpOfEqualRowsShowsOneSameLine) {
  std::string data(64, 'A');
  rsSetBE(kRsUxlrecl, 64);
  StatementNode s{};
  s.kind = kKindPlain;
  s.opcode = kOpPrint;
  s.selid = 5;
  s.execCount = 1;
  s.arg = 0x7C3A;
  program.current = &s;
  lstPrintLength(64);
  lstprint(data.data(), kPtDumpD, 5);
  Cols row0;
  row0.at(3, "0000");
  // A row holds 32 bytes in eight words. One extra blank after the fourth word separates the
  // halves, hence 46 and not 45.
  for (int c : {9, 18, 27, 36, 46, 55, 64, 73}) row0.at(c, "41414141");
  row0.at(86, "|" + rep(32, 'A') + "|");
  Lines want = page1Records();
  append(want, kDumpHeadings);
  // The second row equals the first, so its range 0020-003F stands in place of the data while the
  // frame columns stay marked.
  append(want, {Cols().at(1, "        0     1   5").at(29, "   64"), row0,
                Cols().at(3, "0020-003F").at(14, "=same=").at(86, ":").at(119, ":")});
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, DumpCountsRepeatedRowsAndShowsShortLastRow) {
  std::string data = rep(128, 'A') + rep(5, 'B');
  lstPrintLength(int32_t(data.size()));
  lstprint(data.data(), kPtDumpD, 0);
  Lines got = finish();
  // Two header lines, three headings, the record line, row 0000, the folded rows and the short
  // row. 133 bytes make four equal rows and five bytes at offset 0080, which is 128.
  ASSERT_EQ(9u, got.size());
  EXPECT_EQ(
      Cols().at(3, "0020").at(14, "=same=").at(30, "(3 lines)").at(86, ":").at(119, ":").str(),
      got[7]);
  // The closing frame stays in column 119 although only five characters are shown.
  EXPECT_EQ(Cols().at(3, "0080").at(9, "42424242").at(18, "42").at(86, "|BBBBB").at(119, "|").str(),
            got[8]);
}

TEST_F(ReportTest, DumpAllPrintsEveryRow) {
  std::string data(64, 'A');
  StatementNode s{};
  s.kind = kKindPlain;
  s.opcode = kOpPrint;
  s.arg = 0x7C3A;
  s.rflags = kRfDumpAll;
  program.current = &s;
  lstPrintLength(64);
  lstprint(data.data(), kPtDumpD, 0);
  Lines got = finish();
  ASSERT_EQ(8u, got.size());
  // With kRfDumpAll the equal second row is written out instead of being folded into a =same=
  // line.
  EXPECT_EQ("  0020  41414141", got[7].substr(0, 16));
  EXPECT_EQ("|" + rep(32, 'A') + "|", got[7].substr(85));
}

TEST_F(ReportTest, DumpRowsFollowPageWidth) {
  // At this width a row holds 20 bytes in five words, without the extra gap of the wide layout,
  // and the character part ends in column 79.
  lst.pageWidth = 80;
  std::string data;
  for (int i = 0; i < 24; ++i) data += char(i);
  lstPrintLength(24);
  lstprint(data.data(), kPtDumpDX, 0);  // no character part, blank frames
  std::string xs = rep(20, 'x');
  lstPrintLength(20);
  lstprint(xs.data(), kPtDumpD, 0);
  Lines got = finish();
  ASSERT_EQ(13u, got.size());
  EXPECT_EQ(Cols()
                .at(3, "0000")
                .at(9, "00010203")
                .at(18, "04050607")
                .at(27, "08090A0B")
                .at(36, "0C0D0E0F")
                .at(45, "10111213")
                .str(),
            got[6]);
  // Offsets are hexadecimal: the second row starts at byte 20, shown as 0014, and holds the last
  // four of the 24 bytes.
  EXPECT_EQ(Cols().at(3, "0014").at(9, "14151617").str(), got[7]);
  // A dump of another type repeats the headings.
  EXPECT_EQ(kDumpHeadings, Lines(got.begin() + 8, got.begin() + 11));
  Cols row;
  row.at(3, "0000");
  for (int c : {9, 18, 27, 36, 45}) row.at(c, "78787878");
  row.at(58, "|" + rep(20, 'x') + "|");
  EXPECT_EQ(row.str(), got.back());
}

TEST_F(ReportTest, SpaceAndSkipToLine) {
  lst.pageDepth = 10;
  lstprint("A", kPtLine, 0);       // 6 lines left
  lstprint(nullptr, kPtSpace, 3);  // room: three empty lines
  lstprint("B", kPtLine, 0);       // 2 lines left
  lstprint(nullptr, kPtSpace, 3);  // no room: nothing written, next line on a new page
  lstprint("C", kPtLine, 0);       // page 2, line 4; next line 5
  lstprint(nullptr, kPtSkip, 7);   // two empty lines
  lstprint("D", kPtLine, 0);       // line 7
  lstprint(nullptr, kPtSkip, 5);   // above: new page
  lstprint("E", kPtLine, 0);
  Lines want = page1();
  append(want, {"A", "", "", "", "B", header1(2, '\f'), header2(), "", "C", "", "", "D",
                header1(3, '\f'), header2(), "", "E"});
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, LineCountersFollowEveryPrint) {
  lst.lineCounters = true;
  lstprint("A", kPtLine, 0);
  // Three header lines and A make 4 lines used, and 82 remain of a depth of 86.
  EXPECT_EQ(4, rsGetBE(kRsUxline));
  EXPECT_EQ(82, rsGetBE(kRsUxlinerem));
  // 100 lines do not fit, so the page is ended. The counters show an untouched page, as the next
  // header is not written until something prints.
  lstprint(nullptr, kPtSpace, 100);
  EXPECT_EQ(0, rsGetBE(kRsUxline));
  EXPECT_EQ(86, rsGetBE(kRsUxlinerem));
}

TEST_F(ReportTest, TerminalEchoCutsWholeRecordsTo80) {
  StatementNode s{};
  s.kind = kKindPlain;
  s.opcode = kOpLog;
  FieldRef from{};
  // The cut to 80 depends on how the length was given: a length taken from LRECL is cut, a
  // constant one is echoed in full. s.op4 points here, so changing from below switches the case
  // for the next print.
  from.lenKind = kLenLrecl;
  s.op4 = &from;
  program.current = &s;
  lstDestination(kDestTerminal);
  std::string data = rep(100, 'x') + rep(100, 'y');
  lstPrintLength(200);
  lstprint(data.data(), kPtText, 0);
  from.lenKind = kLenConst;
  from.lenValue = 200;
  lstprint(data.data(), kPtText, 0);
  EXPECT_EQ(rep(80, 'x') + "\n" + data + "\n", diagText());
  EXPECT_FALSE(lstIsOpen());
  lstDestination(kDestListing | kDestTerminal);
  lstPrintLength(3);
  lstprint("abc", kPtText, 0);
  Lines want = page1();
  want.push_back("abc");
  EXPECT_EQ(want, finish());
  EXPECT_EQ(rep(80, 'x') + "\n" + data + "\nabc\n", diagText());
}

TEST_F(ReportTest, ReplyWithoutConsoleNotesErrorAndEndsTheLine) {
  if (std::FILE* tty = std::fopen("/dev/tty", "r")) {
    std::fclose(tty);
    GTEST_SKIP() << "a terminal is attached; the reply would wait for the operator";
  }
  unsigned char area[80];
  // The fill character makes any byte written outside the reply field visible in the comparison
  // below.
  std::memset(area, 'r', sizeof area);
  runNative.recordAddr = area;
  setRecordAreaSize(80);
  StatementNode s{};
  s.kind = kKindPlain;
  s.opcode = kOpLog;
  program.current = &s;
  errnote(0);
  // An arbitrary value that must still be there afterwards, since no reply arrives to set a
  // length.
  rsSetBE(kRsUxreplyl, 99);
  lstDestination(kDestTerminal);
  lstPrintLength(9);
  lstSetReply(area + 10, 5);  // the print executor resolved REPLY to P 11 LEN 5
  lstprint("ANSWER ME", kPtText, 0);
  lstSetReply(nullptr, 0);
  EXPECT_EQ(570, pendingError());
  errnote(0);
  EXPECT_EQ("ANSWER ME\n", diagText());
  // The five reply bytes at offset 10 are blanked even though nothing was read; the 10 before and
  // 65 after keep their fill.
  EXPECT_EQ(std::string(10, 'r') + "     " + std::string(65, 'r'),
            std::string(reinterpret_cast<char*>(area), sizeof area));
  EXPECT_EQ(99, rsGetBE(kRsUxreplyl));
  // area is local to this test, so the shared pointer to it is cleared before it goes out of
  // scope.
  runNative.recordAddr = nullptr;
}

TEST_F(ReportTest, NoPrintCreatesNoListing) {
  lstprint(nullptr, kPtClose, 0);
  EXPECT_FALSE(listingExists());
}

TEST_F(ReportTest, ListingNameFromEnvironment) {
  // With no name set, the listing takes its name from RSFLST when the first print opens it, so the
  // variable must exist by then and may be removed right after.
  lstSetName(nullptr);
  setenv("RSFLST", path_.c_str(), 1);
  lstprint("A", kPtLine, 0);
  unsetenv("RSFLST");
  Lines want = page1();
  want.push_back("A");
  EXPECT_EQ(want, finish());
}

TEST_F(ReportTest, StandardOutputAsListing) {
  lstSetName("StdOut");
  ::testing::internal::CaptureStdout();
  lstprint("A", kPtLine, 0);
  // The close comes before the capture is taken, so that the whole listing is in the text. The
  // comparison covers the raw bytes, including the CR LF after each line.
  lstprint(nullptr, kPtClose, 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(header1(1) + "\r\n" + header2() + "\r\n\r\nA\r\n", out);
  EXPECT_FALSE(listingExists());
}

TEST_F(ReportTest, FailuresEndTheProcess) {
  // EXPECT_EXIT runs the block in a child process and matches the pattern against its standard
  // error. The fixture's own capture is therefore switched off inside the block, and the parent's
  // state stays as it was.
  EXPECT_EXIT(
      {
        setDiag(nullptr);
        lstprint(nullptr, 3, 0);
      },
      ::testing::ExitedWithCode(5), "Print Type 0x3 invalid\\.");
  EXPECT_EXIT(
      {
        setDiag(nullptr);
        lstSetName("/nonexistent-rsf-dir/x.lst");
        lstprint("A", kPtLine, 0);
      },
      ::testing::ExitedWithCode(1), "Open /nonexistent-rsf-dir/x\\.lst failed\\.");
  // /dev/full can be opened but refuses every write for lack of space, which reaches the write
  // failure rather than the open failure above.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EXIT(
        {
          setDiag(nullptr);
          lstSetName("/dev/full");
          lstprint("A", kPtLine, 0);
        },
        ::testing::ExitedWithCode(77), "Write /dev/full failed\\.");
  }
}

}  // namespace
}  // namespace rsf::test
