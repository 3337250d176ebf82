// Keyed and addressed reads: the lazy index over F, V (with and without
// BDWs) and text files, the record-boundary search after a jump, the
// partial-line skip, and the messages of a file that cannot be indexed.
#include "fio/keyed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "fio/fio_util.h"

using namespace rsf;
using namespace fiotest;

namespace {

std::string key(int i) {
  char k[16];
  std::snprintf(k, sizeof k, "K%06d", i);
  return k;
}

// A file read by key at keypos (from 0) over keylen bytes.
void makeKeyed(File& fl, int keypos, int keylen) {
  fl.c->keypos = keypos;
  fl.c->keylen = keylen;
  fl.c->keyflags = kKfKeypos | kKfKeylen;
  fl.c->accessopts |= kAoKey | kAoRba;
  fl.c->keepopen = kKoStart | kKoKeepOpen;
}

struct Answer {
  bool found;
  std::string rec;
};

Answer ask(File& fl, int code, const std::string& arg) {
  fl.c->keyarg = reinterpret_cast<const unsigned char*>(arg.data());
  fl.c->keyarglen = int32_t(arg.size());
  unsigned char* r = fl.req(code);
  if (r == nullptr) return {false, fl.f->msg != nullptr ? fl.f->msg : "EOF"};
  return {true, std::string(reinterpret_cast<char*>(r), size_t(fl.c->reclen))};
}

Answer at(File& fl, int64_t rba) {
  fl.c->rba = rba;
  return ask(fl, kFioReadRba, "");
}

Answer next(File& fl) {
  unsigned char* r = fl.req(kFioRead);
  if (r == nullptr) return {false, fl.f->msg != nullptr ? fl.f->msg : "EOF"};
  return {true, std::string(reinterpret_cast<char*>(r), size_t(fl.c->reclen))};
}

// 1,000 records of 80 bytes whose keys are K000000, K000002, ... K001998.
std::string fixedFile() {
  std::string s;
  for (int i = 0; i < 1000; ++i) {
    std::string r = key(2 * i) + " record " + std::to_string(i);
    r.resize(80, '.');
    s += r;
  }
  return s;
}

// Records of 20 to 119 data bytes, key in the first 7 data bytes, as RDW
// records, optionally in blocks of at most blk bytes.
std::string variableFile(int count, int blk, std::vector<int64_t>* starts) {
  std::string out, block;
  auto flush = [&] {
    if (block.empty()) return;
    out += dw4(int(block.size()) + 4) + block;
    block.clear();
  };
  for (int i = 0; i < count; ++i) {
    std::string data = key(2 * i) + std::string(size_t(13 + (i * 37) % 100), char('a' + i % 26));
    std::string rec = dw4(int(data.size()) + 4) + data;
    if (blk > 0 && block.size() + rec.size() + 4 > size_t(blk)) flush();
    if (blk > 0) {
      if (starts) starts->push_back(int64_t(out.size() + 4 + block.size()));
      block += rec;
    } else {
      if (starts) starts->push_back(int64_t(out.size()));
      out += rec;
    }
  }
  flush();
  return out;
}

}  // namespace

TEST(KeyedFixed, LookupsByEqualAndNotLowerKey) {
  File fl(put("keyed.dat", fixedFile()), kRecfmF, kOpenInput, 80, 800);
  makeKeyed(fl, 0, 7);
  struct Case {
    int code;
    std::string arg;
    std::string want;  // the key of the record, or the message
  };
  const Case cases[] = {
      {kFioReadKey, key(0), key(0)},           // the first record
      {kFioReadKey, key(1998), key(1998)},     // the last
      {kFioReadKey, key(1000), key(1000)},
      {kFioReadKey, key(1234), key(1234)},
      {kFioReadKey, key(2), key(2)},
      {kFioReadKey, key(1996), key(1996)},
      {kFioReadKey, key(777), kMsgNotFound},   // odd: missing
      {kFioReadKge, key(777), key(778)},       // the next higher key
      {kFioReadKge, key(1997), key(1998)},
      {kFioReadKey, "K00012", key(120)},       // generic: the first that begins with it
      {kFioReadKge, "K0015", key(1500)},
      {kFioReadKey, "J", kMsgNotFound},        // below the first key
      {kFioReadKge, "J", key(0)},
      {kFioReadKey, "L", kMsgNotFound},        // above the last key
      {kFioReadKge, "L", kMsgNotFound},
  };
  int found = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arg);
    Answer a = ask(fl, k.code, k.arg);
    EXPECT_EQ(k.want, a.found ? a.rec.substr(0, 7) : a.rec);
    if (!a.found) continue;
    ++found;
    EXPECT_EQ(80, fl.c->reclen);
    EXPECT_EQ(std::stoi(a.rec.substr(1, 6)) / 2 * 80, fl.c->rba);
  }
  // The reads that built and searched the index are not counted.
  EXPECT_EQ(found, fl.c->reccount);
  EXPECT_LT(fl.c->ixcount, 60);
}

TEST(KeyedFixed, WhereTheFileStandsAfterwards) {
  File fl(put("after.dat", fixedFile()), kRecfmF, kOpenInput, 80, 800);
  makeKeyed(fl, 0, 7);
  // A missing key is answered once the scan passed the next higher key: a
  // sequential read goes on behind that record.
  EXPECT_FALSE(ask(fl, kFioReadKey, key(501)).found);
  EXPECT_EQ(key(504), next(fl).rec.substr(0, 7));
  // Below the first key the answer points at the start, above the last at
  // the end of the file.
  EXPECT_FALSE(ask(fl, kFioReadKey, "A").found);
  EXPECT_EQ(0, fl.c->rba);
  EXPECT_EQ(key(0), next(fl).rec.substr(0, 7));
  EXPECT_FALSE(ask(fl, kFioReadKey, "Z").found);
  EXPECT_EQ(80000, fl.c->rba);
  EXPECT_EQ("EOF", next(fl).rec);
  // A lookup after the end of the file still searches.
  EXPECT_EQ(key(40), ask(fl, kFioReadKey, key(40)).rec.substr(0, 7));
  EXPECT_EQ(key(42), next(fl).rec.substr(0, 7));
}

TEST(KeyedFixed, RecordNumbersAndAddresses) {
  File fl(put("rba.dat", fixedFile()), kRecfmF, kOpenInput, 80, 800);
  const struct {
    int64_t rba;
    std::string want;
  } cases[] = {
      {0, key(0)},  {80, key(2)},    {85, key(2)},  // inside a record: its start
      {79920, key(1998)}, {80000, kMsgNotFound}, {-80, kMsgNotFound},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.rba);
    Answer a = at(fl, k.rba);
    EXPECT_EQ(k.want, a.found ? a.rec.substr(0, 7) : a.rec);
  }
}

TEST(KeyedFixed, KeysOutOfSequence) {
  // The middle record sampled by the root has the key of the first.
  std::string s;
  for (const char* k : {"AAA", "BBB", "AAA", "CCC", "DDD"}) s += std::string(k) + std::string(7, '.');
  File fl(put("seq.dat", s), kRecfmF, kOpenInput, 10, 10);
  makeKeyed(fl, 0, 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(kMsgKeySeq, ask(fl, kFioReadKey, "CCC").rec);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, out.find("kelfio: Not in Key seq.  (Input) F=")) << out;
}

TEST(KeyedFixed, DeepLookupsReadOneRecordPerLevel) {
  // 100,000 records: a lookup descends about log2(8 MB / 1.6 KB) levels.
  std::string s;
  s.reserve(8000000);
  for (int i = 0; i < 100000; ++i) {
    std::string r = key(i);
    r.resize(80, ' ');
    s += r;
  }
  File fl(put("deep.dat", s), kRecfmF, kOpenInput, 80, 800);
  makeKeyed(fl, 0, 7);
  for (int i : {0, 99999, 12345, 54321, 77777, 31}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(key(i), ask(fl, kFioReadKey, key(i)).rec.substr(0, 7));
  }
  EXPECT_GT(fl.c->ixcount, 10);
  EXPECT_LT(fl.c->ixcount, 6 * 14);
}

TEST(KeyedVariable, WithAndWithoutBlocks) {
  for (int blk : {0, 600}) {
    SCOPED_TRACE(blk);
    std::vector<int64_t> starts;
    File fl(put("v.dat", variableFile(400, blk, &starts)), kRecfmV, kOpenInput, 200, blk > 0 ? blk : 600);
    if (blk == 0) fl.c->streamflags |= kSfNoBdw;
    makeKeyed(fl, 4, 7);  // the record keeps its RDW: the key follows it
    for (int i : {0, 399, 200, 1, 398, 123, 77}) {
      SCOPED_TRACE(i);
      Answer a = ask(fl, kFioReadKey, key(2 * i));
      ASSERT_TRUE(a.found) << a.rec;
      EXPECT_EQ(key(2 * i), a.rec.substr(4, 7));
      EXPECT_EQ(starts[size_t(i)], fl.c->rba);
    }
    EXPECT_EQ(key(302), ask(fl, kFioReadKge, key(301)).rec.substr(4, 7));
    EXPECT_EQ(key(304), next(fl).rec.substr(4, 7));
    EXPECT_FALSE(ask(fl, kFioReadKey, key(301)).found);
    // Addresses: a record's own start, and any byte inside it, give that
    // record and the next one.
    Answer a = at(fl, starts[10]);
    EXPECT_EQ(key(20), a.rec.substr(4, 7));
    a = at(fl, starts[10] + 9);
    EXPECT_EQ(key(22), a.rec.substr(4, 7));
    EXPECT_EQ(key(0), at(fl, 0).rec.substr(4, 7));
    EXPECT_EQ(kMsgNotFound, at(fl, int64_t(starts.back()) + 5).rec);
  }
}

TEST(KeyedVariable, EveryAddressOfABlockedFile) {
  // Each address gives the first record that starts at or after it. The
  // jumps include ones inside the bytes already read, ones that put a block
  // descriptor in the last 4 to 7 bytes of the buffer (too few to see the
  // record word that proves it), and ones whose next block fills the buffer
  // exactly (nothing behind it to prove it by but its own records).
  std::vector<int64_t> starts;
  std::string v = variableFile(120, 600, &starts);
  int fullBlocks = 0;
  // Blocks of up to 600 bytes in a buffer of 600, and of 603 (a block of
  // 600 then leaves 3 bytes behind it, too few for a descriptor).
  for (int buffer : {600, 603}) {
    SCOPED_TRACE(buffer);
    File fl(put("every.dat", v), kRecfmV, kOpenInput, 200, buffer);
    fl.c->accessopts |= kAoRba;
    for (int64_t rba = 1; rba <= starts.back(); ++rba) {
      SCOPED_TRACE(rba);
      const int64_t want = *std::lower_bound(starts.begin(), starts.end(), rba);
      const auto* bdw = reinterpret_cast<const unsigned char*>(v.data() + want - 4);
      if ((bdw[0] << 8 | bdw[1]) == 600 && bdw[2] == 0) ++fullBlocks;
      Answer a = at(fl, rba);
      ASSERT_TRUE(a.found) << a.rec;
      ASSERT_EQ(want, fl.c->rba);
    }
  }
  EXPECT_GT(fullBlocks, 0);
}

TEST(KeyedVariable, AddressesWithoutAKey) {
  // Without KEYPOS and KEYLEN the boundary is found by the descriptors
  // alone, and the records need not be in any order.
  std::vector<int64_t> starts;
  std::string v = variableFile(50, 0, &starts);
  File fl(put("nokey.dat", v), kRecfmV, kOpenInput, 200, 600);
  fl.c->streamflags |= kSfNoBdw;
  fl.c->rdwopts |= kRoNoRdw;
  fl.c->accessopts |= kAoRba;
  EXPECT_EQ(key(40), at(fl, starts[20] - 3).rec.substr(0, 7));
  EXPECT_EQ(starts[20], fl.c->rba);
  EXPECT_EQ(key(42), next(fl).rec.substr(0, 7));
  EXPECT_EQ(key(0), at(fl, 0).rec.substr(0, 7));
}

TEST(KeyedVariable, BoundaryThatCannotBeProven) {
  // One record fills the buffer: after a jump to its middle no chain of
  // descriptors can be seen behind a candidate.
  std::string data = std::string(50, 'x') + dw4(10) + "yyyyyy" + std::string(40, 'z');
  std::string v = dw4(int(data.size()) + 4) + data + dw4(10) + "abcdef";
  File fl(put("short.dat", v), kRecfmV, kOpenInput, 120, 120);
  fl.c->streamflags |= kSfNoBdw;
  fl.c->accessopts |= kAoRba;
  testing::internal::CaptureStdout();
  Answer a = at(fl, 8);
  std::string out = testing::internal::GetCapturedStdout();
  // Either the search proves the last record or it says it cannot; it
  // never hands out the false candidate inside the first record.
  if (a.found) {
    EXPECT_EQ(dw4(10) + "abcdef", a.rec);
  } else {
    EXPECT_EQ(kMsgCantVerify, a.rec) << out;
  }
}

TEST(KeyedVariable, NoBoundaryInDamagedBytes) {
  // The middle of the file holds no descriptor at all: the lookup that
  // jumps there to build the index says so.
  std::vector<int64_t> starts;
  std::string v = variableFile(400, 0, &starts);
  for (size_t i = v.size() / 2 - 1500; i < v.size() / 2 + 1500; ++i) v[i] = 'x';
  File fl(put("damaged.dat", v), kRecfmV, kOpenInput, 200, 600);
  fl.c->streamflags |= kSfNoBdw;
  makeKeyed(fl, 4, 7);
  testing::internal::CaptureStdout();
  Answer a = ask(fl, kFioReadKey, key(10));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(kMsgNoValidRdw, a.rec);
  EXPECT_EQ(0u, out.find("kelfio: Cannot find a valid RDW.")) << out;
}

TEST(KeyedText, LinesByKeyAndAddress) {
  for (std::string end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end.size());
    std::string s;
    std::vector<int64_t> starts;
    for (int i = 0; i < 300; ++i) {
      starts.push_back(int64_t(s.size()));
      s += key(2 * i) + std::string(size_t(i % 30), '-') + end;
    }
    File fl(put("lines.txt", s), kRecfmU, kOpenInput, 60, 200);
    makeKeyed(fl, 0, 7);
    for (int i : {0, 299, 150, 1, 298, 47}) {
      SCOPED_TRACE(i);
      Answer a = ask(fl, kFioReadKey, key(2 * i));
      ASSERT_TRUE(a.found) << a.rec;
      EXPECT_EQ(key(2 * i) + std::string(size_t(i % 30), '-'), a.rec);
    }
    // The line at an address is returned; inside a line, the next one.
    EXPECT_EQ(key(20), at(fl, starts[10]).rec.substr(0, 7));
    EXPECT_EQ(key(22), at(fl, starts[10] + 1).rec.substr(0, 7));
    EXPECT_EQ(key(22), at(fl, starts[11] - 1).rec.substr(0, 7));
    EXPECT_EQ(key(2), at(fl, 1).rec.substr(0, 7));
    EXPECT_EQ(key(0), at(fl, 0).rec.substr(0, 7));
    EXPECT_EQ(kMsgNotFound, at(fl, starts.back() + 2).rec);
  }
}

TEST(KeyedText, LinesThatCannotBeKeyed) {
  struct Case {
    std::string text;
    const char* msg;
  };
  const Case cases[] = {
      // The line found behind the middle is cut at lrecl.
      {"AAA\r\nAAABBBBB\r\nABCDEFGHIJKL\r\nCCC\r\n", kMsgBufLrecl},
      {"AAAA\r\nB\r\nCCCC\r\n", kMsgRecSmall},  // the middle line holds no key
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.msg);
    File fl(put("bad.txt", k.text), kRecfmU, kOpenInput, 8, 10);
    makeKeyed(fl, 0, 3);
    testing::internal::CaptureStdout();
    Answer a = ask(fl, kFioReadKey, "CCC");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(k.msg, a.rec) << out;
  }
}

TEST(Keyed, FilesThatCannotBeReadByKey) {
  testing::internal::CaptureStdout();
  File miss(path("missing.dat"), kRecfmF, kOpenInput, 10);
  makeKeyed(miss, 0, 3);
  EXPECT_STREQ(kMsgNoFile, miss.open());
  EXPECT_EQ(kMsgNotFound, ask(miss, kFioReadKey, "ABC").rec);
  EXPECT_EQ(kMsgNotFound, at(miss, 0).rec);

  File nokey(put("nokey.dat", std::string(20, 'k')), kRecfmF, kOpenInput, 10);
  EXPECT_EQ(kMsgNoKey, ask(nokey, kFioReadKge, "k").rec);
  EXPECT_EQ(std::string(10, 'k'), at(nokey, 10).rec);  // an address needs no key

  File v2(put("v2.dat", bytes({0, 3}) + "abc"), kRecfmV2, kOpenInput, 10);
  EXPECT_EQ(kMsgNoJump, at(v2, 0).rec);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("kelfio: RECFM=V2/MFV cannot be read by Key or RBA.")) << out;
}

TEST(Keyed, ChildWithoutCurrentNode) {
  File fl(put("logic.dat", fixedFile()), kRecfmF, kOpenInput, 80, 800);
  makeKeyed(fl, 0, 7);
  ASSERT_STREQ(kMsgOpenOk, fl.open());
  fl.f->curffc = fl.c;
  testing::internal::CaptureStdout();
  EXPECT_EQ(nullptr, ixnode(fl.f, 1));
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(kMsgIxLogic, fl.f->msg);
  fl.f->msg = nullptr;  // as every request starts
  IxNode* root = ixnode(fl.f, 0);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(0, root->lowpos);
  EXPECT_EQ(79920, root->highpos);
  EXPECT_EQ(39920, root->midpos);
  EXPECT_EQ(key(998), std::string(reinterpret_cast<char*>(root->midkey)));
  // Closing releases the tree.
  fl.close();
  EXPECT_EQ(nullptr, fl.c->ixroot);
}
