// Real mainframe data files read and written through kelfio. They live
// outside the repository; each test skips when its file is absent.
#include <gtest/gtest.h>

#include "fio/fio_util.h"

using namespace rsf;
using namespace fiotest;
using Recs = std::vector<std::string>;

namespace {

// An empty result stands for an absent file, which NEED_SAMPLE turns into a skip.
std::string sample(const std::string& rel) {
  std::string p = external(rel);
  if (!fs::exists(p)) return "";
  return p;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body. It
// expands to a declaration and an if, so it cannot be the body of an unbraced branch.
#define NEED_SAMPLE(var, rel)                                                   \
  std::string var = sample(rel);                                                \
  if (var.empty()) GTEST_SKIP() << "sample data not present: " << external(rel)

// Hands the raw bytes of the written file back through file, then reads the records again without
// RDWs. Only the writer is given streamflags; the reader gets just the format, LRECL and block
// size.
Recs writeAndReadBack(const Recs& recs, uint8_t recfm, int lrecl, int blksize, uint8_t streamflags,
                      std::string* file) {
  std::string p = path("sample.out");
  File w(p, recfm, kOpenOutput, lrecl, blksize);
  w.c->streamflags = streamflags;
  w.c->fileopts &= uint8_t(~kFoTrunc);
  for (const std::string& r : recs) EXPECT_NE(nullptr, w.write(r));
  // The writer is closed first, so that the bytes fetched and the second handle see the finished
  // file.
  w.close();
  *file = get(p);
  File r(p, recfm, kOpenInput, lrecl, blksize);
  r.c->rdwopts = kRoNoRdw;
  return r.readAll();
}

}  // namespace

TEST(Samples, CustomerFileWithRdwsOnly) {
  NEED_SAMPLE(p, "custdat-v/ZOS.FCUSTDAT_150.vb.bin");
  File kept(p, kRecfmV, kOpenInput, 187);
  Recs withRdw = kept.readAll();
  ASSERT_EQ(nullptr, kept.f->msg);
  ASSERT_EQ(150u, withRdw.size());
  EXPECT_TRUE(kept.c->streamflags & kSfNoBdw);
  // An RDW counts its own four bytes: 62 here means the 58 data bytes that recs[0] has below.
  EXPECT_EQ(dw4(62), withRdw[0].substr(0, 4));
  EXPECT_EQ(dw4(162), withRdw[1].substr(0, 4));
  EXPECT_EQ(187, kept.c->maxrec);

  File fl(p, kRecfmV, kOpenInput, 187);
  fl.c->rdwopts = kRoNoRdw;
  Recs recs = fl.readAll();
  ASSERT_EQ(150u, recs.size());
  size_t shortest = 999, longest = 0;
  for (const std::string& r : recs) {
    shortest = std::min(shortest, r.size());
    longest = std::max(longest, r.size());
  }
  EXPECT_EQ(58u, shortest);
  EXPECT_EQ(183u, longest);
  EXPECT_EQ(bytes({0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF1}), recs[0].substr(0, 6));  // customer 000001

  std::string out;
  EXPECT_EQ(recs, writeAndReadBack(recs, kRecfmV, 187, 0, kSfNoBdw, &out));
  EXPECT_EQ(get(p), out);  // V without BDWs reproduces the file

  // 378 is a BDW of 4 plus two records of the full 187.
  EXPECT_EQ(recs, writeAndReadBack(recs, kRecfmV, 187, 378, 0, &out));
  // Each BDW is 4 plus the RDWs of its block.
  size_t at = 0;
  while (at < out.size()) {
    size_t bdw = size_t(uint8_t(out[at])) << 8 | uint8_t(out[at + 1]);
    // Starts behind the BDW and hops from RDW to RDW; records of 62 and 162 take it from 4 to 66
    // to 228. A record crossing the block end would leave sum above bdw and fail the comparison.
    size_t sum = 4;
    while (sum < bdw) sum += size_t(uint8_t(out[at + sum])) << 8 | uint8_t(out[at + sum + 1]);
    EXPECT_EQ(bdw, sum);
    at += bdw;
  }
  EXPECT_EQ(out.size(), at);

  // One record longer than LRECL is refused.
  File small(p, kRecfmV, kOpenInput, 186);
  testing::internal::CaptureStdout();
  Recs part = small.readAll();
  testing::internal::GetCapturedStdout();
  // LRECL includes the RDW, so 186 admits 182 data bytes. The records ahead of the first oversized
  // one are still delivered.
  EXPECT_EQ(14u, part.size());
  EXPECT_STREQ(kMsgBadRdw, small.f->msg);

  File fix(p, kRecfmV, kOpenInput, 187);
  fix.c->rdwopts = kRoNoRdw;
  std::string q = path("cust.fix");
  File fw(q, kRecfmF, kOpenOutput, 183);
  for (const std::string& r : fix.readAll()) fw.write(r);
  fw.close();
  std::string f = get(q);
  // 150 records of 183 bytes each; the first needs 183 - 58 = 125 blanks to get there.
  EXPECT_EQ(27450u, f.size());
  EXPECT_EQ(recs[0] + std::string(183 - 58, ' '), f.substr(0, 183));
}

TEST(Samples, BlockedTestVector) {
  NEED_SAMPLE(p, "stingray-vb/file_content_4.data");
  // 54 holds a BDW and two records of 25, so the four records make two full blocks.
  File fl(p, kRecfmV, kOpenInput, 25, 54);
  Recs recs = fl.readAll();
  ASSERT_EQ(nullptr, fl.f->msg);
  ASSERT_EQ(4u, recs.size());
  for (const std::string& r : recs) EXPECT_EQ(25u, r.size());
  EXPECT_FALSE(fl.c->streamflags & kSfNoBdw);

  Recs data;
  for (const std::string& r : recs) data.push_back(r.substr(4));
  EXPECT_EQ(bytes({0xE9, 0xD6, 0xE2}), data[0].substr(0, 3));  // "ZOS"
  std::string out;
  EXPECT_EQ(data, writeAndReadBack(data, kRecfmV, 25, 54, 0, &out));
  EXPECT_EQ(get(p), out);  // all 108 bytes, the third record opening a new block
}

TEST(Samples, FixedSalesRecords) {
  NEED_SAMPLE(p, "jrecord-dtar020/DTAR020.bin");
  File fl(p, kRecfmF, kOpenInput, 27);
  Recs recs = fl.readAll();
  ASSERT_EQ(379u, recs.size());
  EXPECT_EQ(bytes({0xF6, 0xF9, 0xF6, 0xF8, 0xF4, 0xF5, 0xF5, 0xF8, 0x02, 0x0C}), recs[0].substr(0, 10));
  int negative = 0;
  // The low half of the byte at offset 20 is a packed decimal sign, where D means minus.
  for (const std::string& r : recs) negative += (uint8_t(r[20]) & 0x0F) == 0x0D;
  EXPECT_EQ(83, negative);
  std::string out;
  // Ten records fill a block. 379 leaves nine for the last one, and the byte comparison shows that
  // this short block is not padded.
  EXPECT_EQ(recs, writeAndReadBack(recs, kRecfmF, 27, 270, 0, &out));
  EXPECT_EQ(get(p), out);
}

TEST(Samples, CardTransactionsAsLines) {
  NEED_SAMPLE(ps, "carddemo/AWS.M2.CARDDEMO.DALYTRAN.PS");
  NEED_SAMPLE(txt, "carddemo/dailytran.txt");
  File ebc(ps, kRecfmF, kOpenInput, 350);
  EXPECT_EQ(300u, ebc.readAll().size());

  File lines(txt, kRecfmU, kOpenInput, 350);
  Recs recs = lines.readAll();
  ASSERT_EQ(300u, recs.size());
  for (const std::string& r : recs) ASSERT_EQ(350u, r.size());
  EXPECT_EQ(1, lines.c->delimlen);

  // Lines to fixed records: the file without its line feeds.
  std::string q = path("tran.fix");
  File fw(q, kRecfmF, kOpenOutput, 350);
  for (const std::string& r : recs) fw.write(r);
  fw.close();
  std::string want = get(txt);
  want.erase(std::remove(want.begin(), want.end(), '\n'), want.end());
  EXPECT_EQ(want, get(q));

  // And back to lines ended by LF alone.
  static char lf[] = "\n";
  File back(q, kRecfmF, kOpenInput, 350);
  std::string r = path("tran.txt");
  File lw(r, kRecfmU, kOpenOutput, 350);
  // eol is a pointer, so the text lives in a static array that outlasts the writer; it is set
  // together with its length before the first write.
  lw.c->eol = lf;
  lw.c->eollen = 1;
  lw.c->fileopts &= uint8_t(~kFoTrunc);
  for (const std::string& rec : back.readAll()) lw.write(rec);
  lw.close();
  EXPECT_EQ(get(txt), get(r));
}
