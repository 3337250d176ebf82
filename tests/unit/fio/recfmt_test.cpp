// Reading and writing every record format through kelfio, round trips
// between formats, and what malformed files give.
#include "fio/recfmt.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fio/fio_util.h"

using namespace rsf;
using namespace fiotest;
using Recs = std::vector<std::string>;

// With no line-end text given, CR LF, a lone LF and a lone CR each end a line, even mixed in one
// file.
TEST(TextRead, BuiltInLineEnds) {
  File fl(put("ends.txt", "A\r\nBB\nC\rD"), kRecfmU, kOpenInput, 80);
  const char* want[] = {"A", "BB", "C", "D"};
  const int delim[] = {2, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    unsigned char* r = fl.req(kFioRead);
    ASSERT_NE(nullptr, r) << i;
    EXPECT_EQ(want[i], std::string(reinterpret_cast<char*>(r), size_t(fl.c->reclen)));
    // delimlen is the number of bytes the line end took, so 0 marks a last line that was ended by
    // the file itself.
    EXPECT_EQ(delim[i], fl.c->delimlen);
  }
  EXPECT_EQ(nullptr, fl.req(kFioRead));
  EXPECT_EQ(nullptr, fl.f->msg);
  // The read that met the end of the file is not counted.
  EXPECT_EQ(4, fl.c->reccount);
}

// A line longer than lrecl is not cut off but handed out in pieces: with lrecl 8, ten digits give
// a record of 8 and one of 2. The line end behind a full piece belongs to that piece, otherwise an
// empty record would follow. In the last case 22 bytes pass through a buffer of 8.
TEST(TextRead, LongLinesAndExactLength) {
  struct Case {
    std::string in;
    int lrecl, blksize;
    Recs want;
  };
  const Case cases[] = {
      {"0123456789\r\nx\r\n", 8, 0, {"01234567", "89", "x"}},
      {"01234567\r\n89\r\n", 8, 0, {"01234567", "89"}},  // exactly lrecl: no empty record
      {"01234567\n89\n", 8, 0, {"01234567", "89"}},
      {"012345678\r\n", 8, 0, {"01234567", "8"}},
      {"0123456789", 8, 0, {"01234567", "89"}},          // split last line without a line end
      {"\r\n\r\nz", 8, 0, {"", "", "z"}},                // empty lines are records
      // Lines straddle refills of a buffer smaller than the file.
      {"aaaa\nbbbbbb\r\ncc\ndddddd", 6, 8, {"aaaa", "bbbbbb", "cc", "dddddd"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.in);
    File fl(put("long.txt", k.in), kRecfmU, kOpenInput, k.lrecl, k.blksize);
    EXPECT_EQ(k.want, fl.readAll());
    EXPECT_EQ(nullptr, fl.f->msg);
  }
  File fl(put("split.txt", "0123456789\r\n"), kRecfmU, kOpenInput, 8);
  fl.req(kFioRead);
  // The flag is on while the rest of a split line is still to come, and goes off with the piece
  // that ends the line.
  EXPECT_TRUE(fl.c->fileopts & kFoLineSplit);
  fl.req(kFioRead);
  EXPECT_FALSE(fl.c->fileopts & kFoLineSplit);
  // The longest record counts the pieces handed out, not the line of ten bytes.
  EXPECT_EQ(8, fl.c->maxrec);
}

// A given line-end text matches only as a whole, so the single bar in "c|d" is data. An eollen of
// 0 means that the data has no line ends at all, and each read takes its length from curlrecl.
TEST(TextRead, GivenLineEndAndEolNo) {
  static char ends[] = "||";
  File fl(put("given.txt", "ab||c|d||e"), kRecfmU, kOpenInput, 20);
  fl.c->eol = ends;
  EXPECT_EQ((Recs{"ab", "c|d", "e"}), fl.readAll());

  File no(put("eolno.dat", "abcdefghij"), kRecfmU, kOpenInput, 20);
  no.c->eollen = 0;
  Recs got;
  // The lengths add up to 12 but the file has 10 bytes, so the third read asks for 5 and gets 3.
  for (int len : {3, 4, 5}) {
    no.c->curlrecl = len;
    unsigned char* r = no.req(kFioRead);
    ASSERT_NE(nullptr, r);
    got.emplace_back(reinterpret_cast<char*>(r), size_t(no.c->reclen));
  }
  EXPECT_EQ((Recs{"abc", "defg", "hij"}), got);  // the last one takes what is left
  no.c->curlrecl = 3;
  EXPECT_EQ(nullptr, no.req(kFioRead));
  EXPECT_EQ(nullptr, no.f->msg);

  File bad(put("eolno2.dat", "abc"), kRecfmU, kOpenInput, 20);
  bad.c->eollen = 0;
  // With neither a line end nor a length nothing says where a record stops, so the read fails with
  // a message instead of looking like the end of the file.
  bad.c->curlrecl = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(nullptr, bad.req(kFioRead));
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(kMsgEolNoLrecl, bad.f->msg);
}

// A line whose end does not fall within lrecl + eollen bytes is cut at lrecl
// and its rest read on as the next record, whatever the line-end text and
// wherever the buffer boundaries fall: the records must be those the
// built-in scan gives for the same lines ended by CR LF, which are the lines
// cut into pieces of lrecl. A line end cut by the end of a full buffer is the
// case that broke.
TEST(TextRead, LongLinesCutAlikeForEveryLineEndText) {
  struct Eol {
    std::string text;
    char stray;  // the text's first byte standing alone in the data, or 0
  };
  // A stray first byte is possible only for XY and XYZ. A lone CR would itself end a line in the
  // built-in scan that supplies the reference, and the bar is a complete line end by itself.
  const Eol eols[] = {{"\r\n", 0}, {"XY", 'X'}, {"XYZ", 'X'}, {"|", 0}};
  for (int lrecl : {4, 7}) {
    for (const Eol& e : eols) {
      const int el = int(e.text.size());
      std::vector<int> lens = {0};
      // The lengths run from just below lrecl to just past lrecl plus the line end, where the
      // choice between cutting and ending a line is made. For lrecl 4 and a two-byte end they are
      // 2 to 7, besides 0.
      for (int n = lrecl - 2; n <= lrecl + el + 1; ++n) lens.push_back(n);
      // Every pair of lengths in turn, so that line ends meet the buffer's
      // end at every offset.
      std::vector<std::string> lines;
      char letter = 'a';
      for (int a : lens) {
        for (int b : lens) {
          for (int n : {a, b}) {
            std::string line(size_t(n), letter);
            // The stray byte stands directly before the real line end: "aaX" followed by "XY"
            // reads "aaXXY". A scan that gives up after the false start at the first X would miss
            // the end. The test for n > 0 is needed because back() on an empty string is
            // undefined.
            if (e.stray != 0 && n > 0 && lines.size() % 2 == 1) line.back() = e.stray;
            lines.push_back(line);
            // Changing letters make a lost or swapped piece visible. They stay in lower case, so
            // they cannot form part of a line-end text.
            letter = letter == 'w' ? 'a' : char(letter + 1);
          }
        }
      }
      for (bool lastEnded : {true, false}) {
        std::string crlf, given;
        for (size_t k = 0; k < lines.size(); ++k) {
          // Only the very last line can lose its line end. It has the greatest length in the list,
          // so it is not empty and still gives records without one.
          bool end = lastEnded || k + 1 < lines.size();
          crlf += lines[k] + (end ? "\r\n" : "");
          given += lines[k] + (end ? e.text : "");
        }
        File ref(put("cut_ref.txt", crlf), kRecfmU, kOpenInput, lrecl, 256);
        const Recs want = ref.readAll();
        Recs pieces;
        for (const std::string& line : lines) {
          size_t at = 0;
          // The body runs at least once so that an empty line gives one empty record. A line of
          // exactly lrecl bytes stops after one piece, and 7 bytes at lrecl 4 give pieces of 4 and
          // 3.
          do {
            pieces.push_back(line.substr(at, size_t(lrecl)));
            at += size_t(lrecl);
          } while (at < line.size());
        }
        // The reference is checked against pieces computed without the library, so an error shared
        // by both scans cannot pass unseen.
        ASSERT_EQ(pieces, want);
        // The smallest buffer holds exactly one full record and its line end. The slightly larger
        // ones shift where refills fall; for lrecl 4 and a two-byte end the sizes are 6, 7, 9, 13
        // and 256.
        for (int blksize : {lrecl + el, lrecl + el + 1, lrecl + el + 3, 2 * (lrecl + el) + 1, 256}) {
          SCOPED_TRACE(::testing::Message() << "lrecl " << lrecl << " eol " << ::testing::PrintToString(e.text)
                                            << " blksize " << blksize << " last ended " << lastEnded);
          File fl(put("cut.txt", given), kRecfmU, kOpenInput, lrecl, blksize);
          // The copy is needed because e is const and eol takes a pointer to writable text; it has
          // to live until reading is done.
          std::string text = e.text;
          fl.c->eol = text.data();
          fl.c->eollen = el;
          EXPECT_EQ(want, fl.readAll());
          EXPECT_EQ(nullptr, fl.f->msg);
        }
      }
    }
  }
}

TEST(TextRead, InStreamDataEndsAtSlashStar) {
  for (bool lines : {false, true}) {
    SCOPED_TRACE(lines);
    std::FILE* s = std::tmpfile();
    std::string text = "one\n/*X\n/* comment\ntwo\n";
    std::fwrite(text.data(), 1, text.size(), s);
    // The C library requires a reposition between writing a stream and reading it, and the data
    // has to be read from its start.
    std::rewind(s);
    fcb* f = fcbnew();
    ffc* c = ffcnew(f);
    std::strcpy(c->name, "CARD");
    c->streamflags = kSfCard | (lines ? kSfText : 0);
    c->stream = s;
    c->recfm = kRecfmU;
    c->opentype = kOpenInput;
    c->eollen = 2;
    c->lrecl = 80;
    File fl("", kRecfmU, kOpenInput);
    // The helper made its own control blocks; these two assignments point it at the hand-built
    // ones, so readAll works on the stream.
    fl.f = f;
    fl.c = c;
    EXPECT_EQ((Recs{"one", "/*X"}), fl.readAll());
    EXPECT_EQ(nullptr, f->msg);
    std::fclose(s);
  }
}

TEST(TextRead, Tabs) {
  struct Case {
    std::string src;
    int size, interval;
    std::string want;  // empty: does not fit
  };
  const Case cases[] = {
      {"a\tb", 20, 8, "a       b"},
      {"\t", 20, 8, "        "},
      {"abcdefgh\tx", 20, 8, "abcdefgh        x"},  // a tab at a stop still moves on
      {"a\tb", 8, 8, ""},                            // the blanks would pass the end
      {"abc", 2, 8, ""},
      {"a\tb", 20, 4, "a   b"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.src);
    unsigned char out[32];
    // The result is the expanded length, or 0 when the text does not fit. With stops every 8, "a",
    // a tab and "b" need 1 + 7 + 1 = 9 bytes, one more than a size of 8 allows.
    int32_t n = tabexpand(out, k.size, reinterpret_cast<const unsigned char*>(k.src.data()),
                          int32_t(k.src.size()), '\t', k.interval);
    EXPECT_EQ(k.want, std::string(reinterpret_cast<char*>(out), size_t(n)));
  }

  File fl(put("tabs.txt", "x\ty\r\nplain\r\n"), kRecfmU, kOpenInput, 20);
  fl.c->tabs = 8;
  unsigned char area[40];
  // The record is expanded into the caller's area, so the area comes back as the result and reclen
  // counts the expanded bytes: 1 + 7 + 1 = 9.
  ASSERT_EQ(area, fl.req(kFioRead, area, sizeof area));
  EXPECT_EQ("x       y", std::string(reinterpret_cast<char*>(area), size_t(fl.c->reclen)));
  EXPECT_TRUE(fl.c->recflags & kRfTab);
  ASSERT_NE(nullptr, fl.req(kFioRead, area, sizeof area));
  // The flag describes the latest record only and must not linger from the one before.
  EXPECT_FALSE(fl.c->recflags & kRfTab);

  File nb(put("tabs2.txt", "x\ty\r\n"), kRecfmU, kOpenInput, 20);
  nb.c->tabs = 8;
  testing::internal::CaptureStdout();
  EXPECT_EQ(nullptr, nb.req(kFioRead));  // no area to expand into
  EXPECT_EQ(0, testing::internal::GetCapturedStdout().find("kelfio: TAB char expansion exceeds work area."));
  nb.c->streamflags |= kSfInternal;  // internal reads take the record as it is
  File in(put("tabs3.txt", "x\ty\r\n"), kRecfmU, kOpenInput, 20);
  in.c->tabs = 8;
  in.c->streamflags |= kSfInternal;
  EXPECT_EQ((Recs{"x\ty"}), in.readAll());
}

TEST(Read, FillPadsTheAreaFromThePreviousRecord) {
  File fl(put("fill.txt", std::string(15, 'L') + "\r\n" + std::string(10, 'S') + "\r\n"), kRecfmU,
          kOpenInput, 80);
  fl.c->accessopts |= kAoFill;
  unsigned char area[20];
  std::memset(area, '#', sizeof area);
  ASSERT_EQ(area, fl.req(kFioRead, area, 20));
  // The marks are put back in bytes 15 to 19 to show where the next fill stops. The previous
  // record was 15 long, so the new one of 10 gets blanks in bytes 10 to 14 and the rest stays
  // untouched.
  std::memset(area + 15, '#', 5);
  ASSERT_EQ(area, fl.req(kFioRead, area, 20));
  EXPECT_EQ(std::string(10, 'S') + "     " + "#####", std::string(reinterpret_cast<char*>(area), 20));
  // At the end the previous record's bytes are filled.
  EXPECT_EQ(nullptr, fl.req(kFioRead, area, 20));
  // The previous length is now 10, so the fill covers bytes 0 to 9; the five blanks behind them
  // are left from the read before.
  EXPECT_EQ(std::string(10, ' ') + "     #####", std::string(reinterpret_cast<char*>(area), 20));
}

TEST(FixedRead, RecordsAndShortLast) {
  // The second record takes bytes 4 to 7 while the first buffer ends at 6, so it has to be joined
  // across a refill. The two bytes left at the end form a short record, not an error.
  File fl(put("fixed.dat", "aaaabbbbcc"), kRecfmF, kOpenInput, 4, 6);  // records straddle refills
  EXPECT_EQ((Recs{"aaaa", "bbbb", "cc"}), fl.readAll());
  EXPECT_EQ(nullptr, fl.f->msg);
}

TEST(VRead, DescriptorWordsAndBlocks) {
  // Both descriptor words count themselves: "abc" has an RDW of 3 + 4 = 7. The first block states
  // 4 + 7 + 5 = 16 and the second 4 + 6 = 10.
  const std::string r1 = dw4(7) + "abc", r2 = dw4(5) + "d", r3 = dw4(6) + "ef";
  struct Case {
    const char* what;
    std::string file;
    uint8_t rdw, streamflags;
    Recs want;
    bool nobdwAfter;
  };
  const Case cases[] = {
      {"RDWs only, found without NOBDW", r1 + r2 + r3, 0, 0, {r1, r2, r3}, true},
      {"RDWs stripped", r1 + r2 + r3, kRoNoRdw, 0, {"abc", "d", "ef"}, true},
      {"blocks", dw4(16) + r1 + r2 + dw4(10) + r3, 0, 0, {r1, r2, r3}, false},
      {"blocks, stripped", dw4(16) + r1 + r2 + dw4(10) + r3, kRoNoRdw, 0, {"abc", "d", "ef"}, false},
      {"NOBDW given", r1 + r2, 0, kSfNoBdw, {r1, r2}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    File fl(put("v.dat", k.file), kRecfmV, kOpenInput, 20, 64);
    fl.c->rdwopts = k.rdw;
    // Plain assignment clears the other flags too, so the flag tested after reading was either
    // given here or set by the reader when it found records without block words.
    fl.c->streamflags = k.streamflags;
    EXPECT_EQ(k.want, fl.readAll());
    EXPECT_EQ(nullptr, fl.f->msg);
    EXPECT_EQ(k.nobdwAfter, (fl.c->streamflags & kSfNoBdw) != 0);
  }
  // Record addresses count the BDW and the stripped RDW.
  File fl(put("v2.dat", dw4(16) + r1 + r2 + dw4(10) + r3), kRecfmV, kOpenInput, 20, 64);
  fl.c->rdwopts = kRoNoRdw;
  fl.c->keepopen = kKoKeepOpen;
  // The first record follows the 4-byte BDW, the second starts at 4 + 7 = 11, and the third lies
  // behind the next BDW at 16 + 4 = 20.
  const int64_t at[] = {4, 11, 20};
  for (int64_t a : at) {
    ASSERT_NE(nullptr, fl.req(kFioRead));
    EXPECT_EQ(a, fl.c->rba);
  }
  EXPECT_EQ(16, fl.c->maxblk);
  // The RDW counts towards the longest record even though it was stripped from what the caller
  // got.
  EXPECT_EQ(7, fl.c->maxrec);
}

TEST(VRead, V2AndMfv) {
  // A V2 length takes two bytes and does not count itself, so 0 is a valid empty record. Without
  // kRoNoRdw the descriptor stays in front of the data.
  File v2(put("v2.dat", bytes({0, 3}) + "abc" + bytes({0, 0}) + bytes({0, 1}) + "z"), kRecfmV2, kOpenInput, 10);
  EXPECT_EQ((Recs{bytes({0, 3}) + "abc", bytes({0, 0}), bytes({0, 1}) + "z"}), v2.readAll());

  // An MFV file starts with a 128-byte header. Each record has a two-byte descriptor, with 0x40 in
  // its first byte here, and is padded to a multiple of 4: "abc" takes 2 + 3 = 5 bytes plus 3,
  // "de" takes 4 and needs none, and "f" would need one, which is left out.
  std::string hdr(128, '\0');
  hdr[0] = 0x30;
  hdr[1] = 0x7E;
  // Records padded to 4 bytes; the last one may lack its padding.
  std::string mfv = hdr + bytes({0x40, 3}) + "abc" + std::string(3, '\0') + bytes({0x40, 2}) + "de" +
                    bytes({0x40, 1}) + "f";
  File m(put("m.dat", mfv), kRecfmMfv, kOpenInput, 100, 300);  // room for the header
  m.c->rdwopts = kRoNoRdw;
  EXPECT_EQ((Recs{"abc", "de", "f"}), m.readAll());
  // The header is kept aside in mfhdr and does not come out as a record.
  ASSERT_NE(nullptr, m.c->mfhdr);
  EXPECT_EQ(0x30, m.c->mfhdr[0]);
  EXPECT_EQ(nullptr, m.f->msg);
}

// A buffer too small for two descriptor words is read one record at a time:
// its being full is not the end of the file.
TEST(VRead, BlocksBelowEightBytes) {
  // A V2 record of 4 bytes takes 6 with its descriptor, which fills the first buffer exactly. A
  // buffer of 7 leaves one byte over, half of the next descriptor, which must survive the refill.
  const std::string v2 = bytes({0, 4}) + "AAAA" + bytes({0, 4}) + "BBBB" + bytes({0, 3}) + "CCC";
  const std::string v = dw4(6) + "AA" + dw4(5) + "B" + dw4(6) + "CC";
  struct Case {
    const char* what;
    uint8_t recfm;
    std::string file;
    int lrecl, blksize;
    Recs want;
  };
  const Case cases[] = {
      {"V2, records filling the buffer", kRecfmV2, v2, 6, 6, {"AAAA", "BBBB", "CCC"}},
      {"V2, records shorter than the buffer", kRecfmV2, v2, 6, 7, {"AAAA", "BBBB", "CCC"}},
      {"V NOBDW", kRecfmV, v, 6, 6, {"AA", "B", "CC"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    File fl(put("small.dat", k.file), k.recfm, kOpenInput, k.lrecl, k.blksize);
    fl.c->rdwopts = kRoNoRdw;
    if (k.recfm == kRecfmV) fl.c->streamflags = kSfNoBdw;
    EXPECT_EQ(k.want, fl.readAll());
    EXPECT_EQ(nullptr, fl.f->msg);
  }
}

// Each malformed file ends with its message (and never reads past a buffer).
TEST(VRead, MalformedFiles) {
  // The two header bytes let the truncated MFV case get as far as its record; the case without a
  // header stops before that.
  std::string hdr(128, '\0');
  hdr[0] = 0x30;
  hdr[1] = 0x7E;
  // goodBefore is the number of records that must still be delivered before the damage is met.
  struct Case {
    const char* what;
    uint8_t recfm;
    int lrecl, blksize;
    std::string file;
    size_t goodBefore;
    const char* msg;
  };
  // In the case of the word 23 above an lrecl of 20, the word cannot be a BDW either: the RDW of
  // 20 behind it would need 4 + 20 = 24 bytes. In the case of a BDW of 10, the first record brings
  // the block to 4 + 5 = 9, so the second exceeds it.
  const Case cases[] = {
      {"RDW of 0", kRecfmV, 20, 0, dw4(0) + "abcd", 0, kMsgBadRdw},
      {"RDW below 4", kRecfmV, 20, 0, dw4(3) + "abcd", 0, kMsgBadRdw},
      {"RDW third byte not zero", kRecfmV, 20, 0, bytes({0, 6, 1, 0}) + "ab", 0, kMsgBadRdw},
      {"RDW above LRECL", kRecfmV, 20, 0, dw4(5) + "a" + dw4(30) + std::string(26, 'x'), 1, kMsgBadRdw},
      {"word above LRECL that is no BDW", kRecfmV, 20, 64, dw4(23) + dw4(20) + std::string(40, 'x'), 0, kMsgBadRdw},
      {"RDW longer than the file", kRecfmV, 20, 0, dw4(5) + "a" + dw4(12) + "abc", 1, kMsgInsuff},
      {"ends inside a descriptor (V2)", kRecfmV2, 20, 0, bytes({0, 1}) + "a" + bytes({0}), 1, kMsgDescShort},
      {"ends inside a descriptor (V)", kRecfmV, 20, 0, dw4(5) + "a" + bytes({0, 9, 0}), 1, kMsgDescShort},
      {"V2 length beyond the buffer", kRecfmV2, 20, 0, bytes({0x10, 0}) + "abc", 0, kMsgRdwBig},
      {"V2 truncated final record", kRecfmV2, 20, 0, bytes({0, 9}) + "abc", 0, kMsgInsuff},
      {"BDW states less than its records", kRecfmV, 20, 64, dw4(10) + dw4(5) + "a" + dw4(5) + "b", 1,
       kMsgBdwExceed},
      {"MFV without header", kRecfmMfv, 100, 300, bytes({0x40, 2}) + "ab", 0, kMsgMfvHdr},
      {"MFV truncated final record", kRecfmMfv, 100, 300, hdr + bytes({0x40, 9}) + "ab", 0, kMsgInsuff},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    File fl(put("bad.dat", k.file), k.recfm, kOpenInput, k.lrecl, k.blksize);
    testing::internal::CaptureStdout();
    Recs got = fl.readAll();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(k.goodBefore, got.size());
    // readAll also stops quietly at a normal end of file, so the message is what proves that the
    // damage was noticed.
    EXPECT_STREQ(k.msg, fl.f->msg);
    EXPECT_EQ(0, out.find(std::string("kelfio: ") + k.msg + "  (Input) F=")) << out;
  }
}

TEST(VRead, BdwThatStatesMoreThanItsRecords) {
  // The block claims 20 bytes but holds 11; the next BDW is then taken as
  // an RDW inside the open block and is too long for one.
  std::string f = dw4(20) + dw4(7) + "abc" + dw4(9) + dw4(5) + "d";
  // An lrecl of 8 is what exposes the false block length. After 11 of the claimed 20 bytes there
  // are 9 left, so the word 9 would still fit the block but not the record length.
  File fl(put("lie.dat", f), kRecfmV, kOpenInput, 8, 64);
  testing::internal::CaptureStdout();
  EXPECT_EQ(1u, fl.readAll().size());
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(kMsgBadRdw, fl.f->msg);
}

TEST(Write, FixedAndText) {
  std::string p = path("w.fix");
  {
    File fl(p, kRecfmF, kOpenOutput, 4, 8);
    fl.c->fill = '.';
    // Fixed records come out at exactly lrecl: short ones are padded with the fill byte, longer
    // ones are cut, and an empty one becomes all fill.
    for (const char* r : {"ab", "abcd", "abcdefg", ""}) ASSERT_NE(nullptr, fl.write(r));
    fl.close();
  }
  EXPECT_EQ("ab..abcdabcd....", get(p));

  struct Case {
    std::string rec;
    bool trunc;
    std::string want;
    int truncated;
  };
  const Case cases[] = {
      {"ABC  ", true, "ABC\r\n", 0},
      {"ABC  ", false, "ABC  \r\n", 0},
      {"     ", true, "\r\n", 0},
      {"0123456789", true, "01234567\r\n", 1},
      {"0123456   89", true, "0123456\r\n", 1},  // cut, then stripped again
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rec);
    std::string q = path("w.txt");
    File fl(q, kRecfmU, kOpenOutput, 8);
    if (!k.trunc) fl.c->fileopts &= uint8_t(~kFoTrunc);
    fl.write(k.rec);
    // Only a cut at lrecl counts as a truncation; stripping trailing blanks does not. "0123456
    // 89" is cut to "0123456" and one blank, loses that blank, and counts once.
    EXPECT_EQ(k.truncated, fl.c->trunccount);
    EXPECT_EQ(k.truncated != 0, (fl.c->rdwopts & kRoTruncated) != 0);
    fl.close();
    EXPECT_EQ(k.want, get(q));
  }
  static char lf[] = "\n";
  std::string q = path("lf.txt");
  File fl(q, kRecfmU, kOpenOutput, 8);
  fl.c->eol = lf;
  // The length has to be set along with the text, as the single LF is shorter than the usual CR
  // LF.
  fl.c->eollen = 1;
  fl.write("a");
  fl.write("b");
  fl.close();
  EXPECT_EQ("a\nb\n", get(q));
}

TEST(Write, VariableFormats) {
  std::string p = path("w.v");
  {
    // For V the lrecl includes the RDW, so 84 leaves 80 bytes of data. The record of 100 is cut to
    // 80 and counted, and reclen gives the data without the RDW.
    File fl(p, kRecfmV, kOpenOutput, 84);
    fl.c->streamflags = kSfNoBdw;
    fl.write(std::string(100, 'x'));
    EXPECT_EQ(1, fl.c->trunccount);
    EXPECT_EQ(80, fl.c->reclen);
    fl.write("ab  ");  // TRUNC strips the blanks
    fl.close();
  }
  EXPECT_EQ(dw4(84) + std::string(80, 'x') + dw4(6) + "ab", get(p));

  {
    // Each record takes 4 + 21 = 25 bytes and two of them with the BDW take 4 + 50 = 54, so the
    // block size is met exactly and four records make two blocks.
    File fl(p, kRecfmV, kOpenOutput, 25, 54);
    for (int i = 0; i < 4; ++i) fl.write(std::string(21, char('a' + i)));
    fl.close();
    EXPECT_EQ(54, fl.c->maxblk);
    EXPECT_EQ(25, fl.c->maxrec);
  }
  std::string a = dw4(25), want = dw4(54) + a + std::string(21, 'a') + a + std::string(21, 'b') + dw4(54) +
                                  a + std::string(21, 'c') + a + std::string(21, 'd');
  EXPECT_EQ(want, get(p));

  {
    File fl(p, kRecfmV2, kOpenOutput, 10);
    // V2 writes the length of the data alone, so the empty record is just two zero bytes.
    fl.write("abc");
    fl.write("");
    fl.close();
  }
  EXPECT_EQ(bytes({0, 3}) + "abc" + bytes({0, 0}), get(p));
}

TEST(Write, MfvHeaderAndPadding) {
  ::setenv("RSF_NOW", "2026-12-22 10:30:00", 1);
  std::string p = path("w.mfv");
  {
    File fl(p, kRecfmMfv, kOpenOutput, 100, 200);
    fl.write("abc");
    fl.write("defg");
    fl.close();
  }
  std::string out = get(p);
  // Each record is padded to 8 bytes: 2 + 3 for "abc" and 2 + 4 for "defg" both round up to the
  // next multiple of 4.
  ASSERT_EQ(128u + 8 + 8, out.size());
  std::string h = out.substr(0, 128);
  EXPECT_EQ(bytes({0x30, 0x7E}), h.substr(0, 2));
  // The time comes from RSF_NOW, which makes the header repeatable; its first twelve digits are
  // the two-digit year, month, day, hour, minute and second.
  EXPECT_EQ("26122210300020", h.substr(8, 14));
  EXPECT_EQ("26122210300020", h.substr(22, 14));
  EXPECT_EQ(0x3E, h[37]);
  EXPECT_EQ(0x01, h[39]);
  EXPECT_EQ(0x01, h[48]);
  EXPECT_EQ(bytes({0, 198}), h.substr(56, 2));
  EXPECT_EQ(bytes({0x5E, 0x1C, 0x02, 0x02}), h.substr(108, 4));
  EXPECT_EQ(std::string(2, '\0'), h.substr(36, 1) + h.substr(38, 1));
  EXPECT_EQ(bytes({0x40, 3}) + "abc" + std::string(3, '\0') + bytes({0x40, 4}) + "defg" + std::string(2, '\0'),
            out.substr(128));

  // Too long for the 12-bit length: refused, not spilled into the type bits.
  File big(path("big.mfv"), kRecfmMfv, kOpenOutput, 6000, 8000);
  testing::internal::CaptureStdout();
  // A 12-bit length ends at 4095. The lrecl of 6000 lets 5000 bytes through, so the descriptor
  // check is the one that has to refuse them.
  EXPECT_EQ(nullptr, big.write(std::string(5000, 'q')));
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(kMsgDescTooLong, big.f->msg);
  big.close();
}

// Each format is written and read back with its descriptors stripped, so the records must equal
// the originals. A second pass carries them over to fixed records. The file names are reused in
// each round, which works because a new output file replaces the old one by default.
TEST(Write, RoundTripsBetweenFormats) {
  const Recs recs = {"first", "x", std::string(50, 'm'), "last one"};
  struct Fmt {
    uint8_t recfm;
    uint8_t streamflags;
    int lrecl, blksize;
  };
  const Fmt fmts[] = {{kRecfmU, 0, 60, 0},   {kRecfmV, 0, 64, 100},  {kRecfmV, kSfNoBdw, 64, 0},
                      {kRecfmV2, 0, 64, 0}, {kRecfmMfv, 0, 64, 300}};
  for (const Fmt& a : fmts) {
    SCOPED_TRACE(int(a.recfm));
    std::string p = path("rt.dat");
    File w(p, a.recfm, kOpenOutput, a.lrecl, a.blksize);
    w.c->streamflags = a.streamflags;
    w.c->fileopts &= uint8_t(~kFoTrunc);
    for (const std::string& r : recs) ASSERT_NE(nullptr, w.write(r));
    w.close();
    File r(p, a.recfm, kOpenInput, a.lrecl, a.blksize);
    r.c->rdwopts = kRoNoRdw;
    EXPECT_EQ(recs, r.readAll());
    EXPECT_EQ(nullptr, r.f->msg);
    // ... and on to fixed records and back to lines.
    r.close();
    File r2(p, a.recfm, kOpenInput, a.lrecl, a.blksize);
    r2.c->rdwopts = kRoNoRdw;
    std::string q = path("rt.fix");
    // The longest record has exactly 50 bytes, so nothing is cut on the way to fixed length and
    // shorter ones gain blanks.
    File fx(q, kRecfmF, kOpenOutput, 50);
    for (const std::string& rec : r2.readAll()) fx.write(rec);
    fx.close();
    File back(q, kRecfmF, kOpenInput, 50);
    Recs fixed = back.readAll();
    ASSERT_EQ(recs.size(), fixed.size());
    // Only the original length is compared, because the fixed record carries padding behind it.
    for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(recs[i].substr(0, 50), fixed[i].substr(0, recs[i].size()));
  }
}

TEST(Update, RewritesInPlace) {
  std::string p = put("upd.fix", "aaaabbbbcccc");
  {
    File fl(p, kRecfmF, kOpenInput | kOpenUpdate, 4);
    fl.req(kFioRead);
    unsigned char* r = fl.req(kFioRead);
    ASSERT_NE(nullptr, r);
    // The pointer leads to the record just read, which is changed in place and handed back for the
    // update.
    std::memcpy(r, "BBBB", 4);
    EXPECT_EQ(r, fl.req(kFioUpdate, r, 4));
    // The 12-byte file fitted into the buffer in one go, so reading had already reached its end
    // although only two records were delivered.
    EXPECT_EQ(12, fl.c->rba);  // the file offset reading had reached
    // The update must leave the read position alone: the next sequential read still gives the
    // third record.
    unsigned char* n = fl.req(kFioRead);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ("cccc", std::string(reinterpret_cast<char*>(n), 4));
    fl.close();
  }
  EXPECT_EQ("aaaaBBBBcccc", get(p));

  std::string v = put("upd.v", dw4(7) + "abc" + dw4(6) + "de");
  {
    File fl(v, kRecfmV, kOpenInput | kOpenUpdate, 20);
    fl.c->rdwopts = kRoNoRdw;
    fl.req(kFioRead);
    unsigned char* r = fl.req(kFioRead);
    ASSERT_NE(nullptr, r);
    std::memcpy(r, "DE", 2);
    EXPECT_NE(nullptr, fl.req(kFioUpdate, r, 2));
    // A record longer than the one read would run over the next one.
    fl.c->reclen = 3;
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, fl.req(kFioUpdate, r, 3));
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(kMsgUpdateFailed, fl.f->msg);
    fl.close();
  }
  // The RDW is still 6: an update replaces the data behind it, and the refused one left no trace.
  EXPECT_EQ(dw4(7) + "abc" + dw4(6) + "DE", get(v));

  std::string t = put("upd.txt", "one\r\ntwo\r\n");
  {
    File fl(t, kRecfmU, kOpenInput | kOpenUpdate, 20);
    unsigned char* r = fl.req(kFioRead);
    std::memcpy(r, "ONE", 3);
    // The length covers the data only; the CR LF behind the line stays as it was.
    EXPECT_NE(nullptr, fl.req(kFioUpdate, r, 3));
    fl.close();
  }
  EXPECT_EQ("ONE\r\ntwo\r\n", get(t));
}

// With kSfStream set, output goes to the given stream. It is still usable after the file is
// closed, so the test can rewind it, read it back and close it itself.
TEST(Streams, WriteThroughTheStream) {
  std::FILE* s = std::tmpfile();
  fcb* f = fcbnew();
  ffc* c = ffcnew(f);
  std::strcpy(c->name, "stdout");
  c->streamflags = kSfStream;
  c->stream = s;
  c->recfm = kRecfmU;
  c->opentype = kOpenOutput;
  c->eollen = 2;
  c->lrecl = 80;
  File fl("", kRecfmU, kOpenOutput);
  fl.f = f;
  fl.c = c;
  fl.write("hello");
  fl.write("world");
  // Close has to come before the rewind, since it pushes out the lines still held in the buffer.
  fl.close();
  std::rewind(s);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf, s);
  EXPECT_EQ("hello\r\nworld\r\n", std::string(buf, n));
  std::fclose(s);
}

TEST(Write, BlocksStayWithinTheirDescriptor) {
  // A block length must fit the 16-bit BDW, whatever BLKSIZE says.
  std::string p = path("bigblk.v");
  {
    // Two records in one block would need 4 + 2 * 40000 = 80004 bytes, more than the 65535 a
    // 16-bit length can state. So each record gets a block of 40004, although BLKSIZE has room for
    // both.
    File fl(p, kRecfmV, kOpenOutput, 40000, 100000);
    fl.write(std::string(39996, 'a'));
    fl.write(std::string(39996, 'b'));
    fl.close();
  }
  std::string out = get(p);
  ASSERT_EQ(2u * 40004, out.size());
  EXPECT_EQ(dw4(40004) + dw4(40000), out.substr(0, 8));
  EXPECT_EQ(dw4(40004) + dw4(40000), out.substr(40004, 8));
}

TEST(Reopen, FlushesPendingOutputAndRenewsTheMfvHeader) {
  // A deferred file opened again first writes what it holds.
  std::string t = path("reopen.txt");
  File tx(t, kRecfmU, kOpenOutput, 80);
  // RESET has to be off here, or the second open would replace the file and lose "one"; DEFER is
  // what allows the second open.
  tx.c->fileopts = uint8_t((tx.c->fileopts & ~kFoReset) | kFoDefer);
  // Without RESET a file left by an earlier run would be added to, so it is removed before the
  // first write creates it.
  std::filesystem::remove(t);
  tx.write("one");
  EXPECT_STREQ(kMsgOpenOk, tx.open());
  tx.write("two");
  tx.close();
  EXPECT_EQ("one\r\ntwo\r\n", get(t));

  // A replaced MFV file gets a header of its own, not "Dup MFV Hdr.".
  ::setenv("RSF_NOW", "2026-12-22 10:30:00", 1);
  std::string p = path("reopen.mfv");
  File fl(p, kRecfmMfv, kOpenOutput, 100, 300);
  // RESET stays on here, so the reopen replaces the file: "one" is gone, and the result is a
  // header of 128 bytes and one record of 2 + 3 bytes padded to 8.
  fl.c->fileopts |= kFoDefer;
  fl.write("one");
  EXPECT_STREQ(kMsgOpenOk, fl.open());
  EXPECT_NE(nullptr, fl.write("two"));
  fl.close();
  std::string out = get(p);
  ASSERT_EQ(128u + 8, out.size());
  EXPECT_EQ(0x30, out[0]);
  EXPECT_EQ(bytes({0x40, 3}) + "two", out.substr(128, 5));

  // Appended to after its close, the file takes records only: its header
  // is already at the front.
  fl.c->fileopts &= uint8_t(~kFoReset);
  EXPECT_STREQ(kMsgOpenOk, fl.open());
  EXPECT_NE(nullptr, fl.write("three"));
  fl.close();
  out = get(p);
  ASSERT_EQ(128u + 8 + 8, out.size());
  // The third record begins behind the header and the 8 bytes of "two", at 128 + 8 = 136.
  EXPECT_EQ(bytes({0x40, 5}) + "three", out.substr(136, 7));

  // An input file reopened checks its header again instead of handing it out.
  File in(p, kRecfmMfv, kOpenInput, 100, 300);
  in.c->rdwopts = kRoNoRdw;
  in.c->fileopts |= kFoDefer;
  in.c->keepopen = kKoKeepOpen;
  // The file is read to its end before it is reopened, so equal results from both passes show that
  // the reopen goes back to the front and passes over the header again.
  EXPECT_EQ((Recs{"two", "three"}), in.readAll());
  EXPECT_STREQ(kMsgOpenOk, in.open());
  EXPECT_EQ((Recs{"two", "three"}), in.readAll());
}
