// The in-buffer READ and WRITE against the general requests: the same
// records, the same file-record fields after every request, the same bytes
// on disk; and the line-end scan at every offset of its vector steps.
#include "fio/inbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "fio/fio_util.h"

using namespace rsf;
using namespace fiotest;

namespace {

// The scan as the format states it, byte by byte.
int32_t plainScan(const std::string& s, int32_t* tab) {
  int32_t t = -1;
  int32_t i = 0;
  for (; i < int32_t(s.size()); ++i) {
    if (s[i] == '\n' || s[i] == '\r') break;
    if (s[i] == '\t' && t < 0) t = i;
  }
  *tab = t >= 0 ? t : i;
  return i;
}

}  // namespace

TEST(LineEndScan, WorkedCases) {
  struct Case { std::string text; int32_t end; int32_t tab; };
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"abc\n", 3, 3},
      {"a\tb\r\n", 3, 1},
      {"ab\x01\x0c\x0b" "cd\n", 7, 7},               // other low bytes are data
      {std::string(40, 'x') + "\t" + std::string(30, 'y') + "\r", 71, 40},
      {std::string(33, 'x') + "\n\t", 33, 33},         // a TAB behind the end does not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t tab = -2;
    const auto* p = reinterpret_cast<const unsigned char*>(c.text.data());
    EXPECT_EQ(c.end, lineEndScan(p, int32_t(c.text.size()), &tab));
    EXPECT_EQ(c.tab, tab);
  }
}

TEST(LineEndScan, EveryOffsetOfEveryLength) {
  // An end byte and a TAB at every place of lines from 0 to 80 bytes: the
  // 32- and 16-byte steps and the overlapping last load must agree with the
  // plain scan wherever the bytes fall.
  for (int n = 0; n <= 80; ++n) {
    for (int at = -1; at < n; ++at) {
      for (char end : {'\n', '\r', '\t'}) {
        for (int tabAt : {-1, 0, at / 2, n - 1}) {
          std::string s(size_t(n), 'a');
          if (tabAt >= 0 && tabAt < n) s[size_t(tabAt)] = '\t';
          if (at >= 0) s[size_t(at)] = end;
          int32_t wantTab;
          const int32_t want = plainScan(s, &wantTab);
          int32_t tab;
          const int32_t got = lineEndScan(reinterpret_cast<const unsigned char*>(s.data()), n, &tab);
          ASSERT_EQ(want, got) << "n=" << n << " at=" << at << " tab=" << tabAt;
          ASSERT_EQ(wantTab, tab) << "n=" << n << " at=" << at << " tab=" << tabAt;
        }
      }
    }
  }
}

namespace {

// What a program could see of a file record after a request.
auto fields(const ffc* c) {
  return std::make_tuple(c->reclen, c->delimlen, c->rba, c->recaddr, c->recsize, c->reccount, c->bufpos,
                         c->bufrem, c->filepos, c->maxrec, c->fileopts, c->recflags, c->status);
}

// Reads the file through the in-buffer READ wherever it serves (the
// general request otherwise) and through the general request alone, and
// compares record by record.
void sameAsGeneral(const std::string& name, const std::string& text, uint8_t recfm, int lrecl, int blksize,
                   int tabs) {
  SCOPED_TRACE(name);
  const std::string p = put(name, text);
  File general(p, recfm, kOpenInput, lrecl, blksize);
  File fast(p, recfm, kOpenInput, lrecl, blksize);
  general.c->tabs = tabs;
  fast.c->tabs = tabs;
  ASSERT_NE(nullptr, general.open());
  ASSERT_NE(nullptr, fast.open());
  int served = 0;
  for (int i = 0;; ++i) {
    SCOPED_TRACE(i);
    unsigned char* want = general.req(kFioRead);
    fast.f->curffc = fast.c;
    bool ended = false;
    unsigned char* got = fioReadInBuffer(fast.f, &ended);
    if (got != nullptr) {
      ++served;
    } else if (!ended) {
      got = fast.req(kFioRead);
    }
    ASSERT_EQ(want == nullptr, got == nullptr);
    EXPECT_EQ(general.f->msg, fast.f->msg);
    EXPECT_EQ(fields(general.c), fields(fast.c));
    if (want == nullptr) break;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(want), size_t(general.c->reclen)),
              std::string(reinterpret_cast<char*>(got), size_t(fast.c->reclen)));
  }
  EXPECT_GT(served, 0);
}

}  // namespace

TEST(InBufferRead, TextLinesAsTheGeneralRead) {
  // Every kind of line end, lines cut at LRECL, a CR past LRECL, TABs, a
  // CR as the last byte of a block, a last line without its end, the text
  // end-of-file mark; blocks of 16 bytes make lines straddle refills.
  std::string text = "A\r\nBB\nC\rD\r\n" + std::string(30, 'x') + "\n" + std::string(12, 'y') + "\r" +
                     std::string(5, 'z') + "\nta\tb\n\n\r\n" + std::string(14, 'w') + "\r\n" + "last";
  for (int blk : {16, 17, 64, 4096}) {
    sameAsGeneral("lines" + std::to_string(blk) + ".txt", text, kRecfmU, 10, blk + 2, -1);
  }
  sameAsGeneral("eofmark.txt", "one\r\ntwo\r\n\x1a", kRecfmU, 80, 0, -1);
  sameAsGeneral("tabs.txt", "no tab\nx\ty\n", kRecfmU, 80, 0, 8);  // a TAB fails the read without an area
}

TEST(InBufferRead, FixedRecordsAsTheGeneralRead) {
  std::string data;
  for (int i = 0; i < 23; ++i) data += std::string(7, char('a' + i % 26));
  data += "abc";  // a short last record
  for (int blk : {7, 20, 2048}) {
    sameAsGeneral("fixed" + std::to_string(blk) + ".dat", data, kRecfmF, 7, blk, 0);
  }
}

TEST(InBufferWrite, SameBytesAndFieldsAsTheGeneralWrite) {
  struct Case { uint8_t recfm; int lrecl; int blksize; bool trunc; };
  const Case cases[] = {{kRecfmF, 8, 24, false}, {kRecfmU, 8, 20, false}, {kRecfmU, 8, 20, true}};
  const std::string recs[] = {"abc", "abcdefgh", "", "abc  ", "abcdefghijk", "x", "     ", "12345678"};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(k);
    const std::string gp = path("wg" + std::to_string(k) + ".out");
    const std::string fp = path("wf" + std::to_string(k) + ".out");
    ++k;
    File general(gp, c.recfm, kOpenOutput, c.lrecl, c.blksize);
    File fast(fp, c.recfm, kOpenOutput, c.lrecl, c.blksize);
    for (File* fl : {&general, &fast}) {
      if (!c.trunc) fl->c->fileopts &= uint8_t(~kFoTrunc);
      if (c.recfm == kRecfmU) {
        fl->c->eol = static_cast<char*>(kelgcore(2, 0, "eol"));
        fl->c->eol[0] = '\n';
        fl->c->eollen = 1;
      }
      ASSERT_NE(nullptr, fl->open());
    }
    int served = 0;
    for (int round = 0; round < 3; ++round) {
      for (const std::string& r : recs) {
        ASSERT_NE(nullptr, general.write(r));
        fast.f->curffc = fast.c;
        auto* a = reinterpret_cast<unsigned char*>(const_cast<char*>(r.data()));
        bool failed = false;
        if (fioWriteInBuffer(fast.f, a, int32_t(r.size()), round != 1, &failed) != nullptr) {
          ++served;
        } else {
          ASSERT_FALSE(failed);
          ASSERT_NE(nullptr, fast.write(r));
        }
        EXPECT_EQ(fields(general.c), fields(fast.c));
        EXPECT_EQ(general.c->trunccount, fast.c->trunccount);
        EXPECT_EQ(general.c->rdwopts, fast.c->rdwopts);
      }
    }
    EXPECT_GT(served, 0);
    general.close();
    fast.close();
    EXPECT_EQ(get(gp), get(fp));
  }
}
