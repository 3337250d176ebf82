// Opening, closing, the request codes, the report line and the primitives of
// the record I/O library.
#include "fio/kelfio.h"

#include <gtest/gtest.h>

#include "fio/fio_util.h"

using namespace rsf;
using namespace fiotest;

// The cases open the same one-byte file, so the lengths come from the record format and the given
// numbers, not from the contents. A missing block size for V is lrecl plus 4 bytes for the BDW
// (100 gives 104), or lrecl alone when kSfNoBdw is set. A missing lrecl is worked back from the
// block: 1000 - 4 = 996.
TEST(FioOpen, LengthDefaults) {
  struct Case {
    uint8_t recfm;
    int lrecl, blksize, eollen;
    bool nobdw;
    int wantLrecl, wantBlksize;
  };
  const Case cases[] = {
      {kRecfmF, 0, 0, 0, false, 2048, 2048},
      {kRecfmF, 80, 0, 0, false, 80, 2048},  // not a multiple of 80
      {kRecfmF, 80, 800, 0, false, 80, 800},
      {kRecfmV, 100, 0, 0, false, 100, 104},
      {kRecfmV, 100, 0, 0, true, 100, 100},
      {kRecfmV, 0, 1000, 0, false, 996, 1000},
      {kRecfmU, 256, 0, 2, false, 256, 258},
      {kRecfmU, 0, 0, 2, false, 2046, 2048},
      {kRecfmV2, 50, 0, 0, false, 50, 50},
  };
  std::string p = put("defaults.dat", "x");
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.recfm) << " " << k.lrecl << " " << k.blksize);
    File fl(p, k.recfm, kOpenInput, k.lrecl, k.blksize);
    // The line-end length and the BDW flag must be in place before open, which works out the
    // lengths from them: for U, 256 + 2 = 258.
    fl.c->eollen = k.eollen;
    if (k.nobdw) fl.c->streamflags |= kSfNoBdw;
    ASSERT_STREQ(kMsgOpenOk, fl.open());
    EXPECT_EQ(k.wantLrecl, fl.c->lrecl);
    EXPECT_EQ(k.wantBlksize, fl.c->blksize);
    // Comparing for equality also proves that no other status bit, such as kStNotFound, was set.
    EXPECT_EQ(kStOpen | kStOpened, fl.c->status);
    // The guard text stands right behind the block.
    EXPECT_EQ(0, std::memcmp(fl.c->buf + fl.c->blksize, "<<<FFREC buf>>>", 16));
    fl.close();
    EXPECT_EQ(nullptr, fl.c->buf);
    EXPECT_EQ(-2, fl.c->handle);
    EXPECT_TRUE(fl.c->status & kStClosed);
  }
}

// A refused open returns null, puts the message in both the fcb and the ffc, and prints a report
// line. The keyed and addressed V cases show that lrecl cannot be left to default there, although
// LengthDefaults allows it for plain reading. In the F case a block of 40 cannot hold one record
// of 80.
TEST(FioOpen, Refusals) {
  std::string p = put("refuse.dat", "abc");
  struct Case {
    uint8_t recfm;
    int lrecl, blksize;
    uint8_t access, opentype;
    const char* msg;
  };
  const Case cases[] = {
      {kRecfmV, 100, 100, 0, kOpenInput, kMsgBufsize},  // 4 for the BDW is missing
      {kRecfmV, 0, 0, kAoKey, kOpenInput, kMsgLreclReqd},
      {kRecfmV, 0, 0, kAoRba, kOpenInput, kMsgLreclReqd},
      {kRecfmF, 80, 40, 0, kOpenInput, kMsgBufsize},
      {kRecfmF, 80, 0, 0, 0, kMsgBadOpenType},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.msg);
    File fl(p, k.recfm, k.opentype, k.lrecl, k.blksize);
    fl.c->accessopts = k.access;
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, fl.open());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(k.msg, fl.f->msg);
    EXPECT_STREQ(k.msg, fl.c->msg);
    // Only the start of the line is compared, because the rest of the path depends on where the
    // test directory lies.
    EXPECT_EQ(0, out.find(std::string("kelfio: ") + k.msg + "  (Input) F=\"C:"));
  }
}

TEST(FioOpen, MissingAndEmptyInput) {
  File miss(path("no-such-file.dat"), kRecfmF, kOpenInput, 10);
  testing::internal::CaptureStdout();
  EXPECT_EQ(kMsgNoFile, miss.open());  // the constant itself: callers may compare pointers
  // Both bits of the mask have to be set; testing for nonzero would accept either one.
  EXPECT_EQ(0x60, miss.c->status & 0x60);
  EXPECT_EQ(nullptr, miss.req(kFioRead));
  EXPECT_EQ(nullptr, miss.f->msg);  // end of file, not a failure
  // The same missing file answers by request: a sequential read sees a plain end of file with no
  // message, while a keyed read reports that the record was not found.
  EXPECT_EQ(nullptr, miss.req(kFioReadKey));
  EXPECT_STREQ(kMsgNotFound, miss.f->msg);
  // A file found missing may be opened again.
  EXPECT_STREQ(kMsgNoFile, miss.open());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());  // nothing of this is printed

  File empty(put("empty.dat", ""), kRecfmF, kOpenInput, 10);
  EXPECT_STREQ(kMsgOpenOk, empty.open());
  // An empty file opens with the normal message but still carries kStNotFound, so the return value
  // alone does not tell it from a file with data.
  EXPECT_TRUE(empty.c->status & kStNotFound);
  EXPECT_EQ(0, empty.c->filesize);
  EXPECT_TRUE(empty.readAll().empty());
  EXPECT_EQ(nullptr, empty.f->msg);
}

TEST(FioOpen, SizeAndSecondOpen) {
  File fl(put("size.dat", std::string(300, 'z')), kRecfmF, kOpenInput, 100);
  EXPECT_STREQ(kMsgOpenOk, fl.open());
  EXPECT_EQ(300, fl.c->filesize);
  // The size is also kept as eight bytes, high byte first: 300 = 1 * 256 + 0x2C.
  EXPECT_EQ(bytes({0, 0, 0, 0, 0, 0, 1, 0x2C}), std::string(reinterpret_cast<char*>(fl.c->sizebe), 8));
  testing::internal::CaptureStdout();
  EXPECT_EQ(nullptr, fl.open());
  // The report shows the name in DOS form, with C: in front and backslashes, so the expected text
  // is built from the real path in the same way.
  EXPECT_EQ("kelfio: 2nd OPEN ignored.  (Input) F=\"C:" + [] {
              std::string s = path("size.dat");
              for (char& ch : s)
                if (ch == '/') ch = '\\';
              return s;
            }() + "\"\n",
            testing::internal::GetCapturedStdout());
  fl.c->fileopts |= kFoDefer;  // a deferred file reopens from the start
  // Reading to the end first makes the next count meaningful: the 300 / 100 = 3 records after the
  // reopen can only come from the start of the file.
  fl.readAll();
  EXPECT_STREQ(kMsgOpenOk, fl.open());
  EXPECT_EQ(3u, fl.readAll().size());
}

TEST(FioOpen, ResetReplacesElseAppends) {
  std::string p = put("append.txt", "old\r\n");
  {
    File fl(p, kRecfmU, kOpenOutput, 80);
    // The complement is computed as an int, so the cast brings the mask back to the width of the
    // field.
    fl.c->fileopts &= uint8_t(~kFoReset);
    fl.write("new");
    // The file is compared only after close, since written records may still sit in the buffer
    // until then.
    fl.close();
    EXPECT_EQ("old\r\nnew\r\n", get(p));
  }
  {
    File fl(p, kRecfmU, kOpenOutput, 80);  // RESET is the default of a new record
    fl.write("only");
    fl.close();
    EXPECT_EQ("only\r\n", get(p));
  }
}

// The request code is checked before the file is opened, so a bad code leaves the status at 0 and
// creates no file. With no path set, the report shows just name, dot and extension.
TEST(FioRequest, BadCodes) {
  fcb* f = fcbnew();
  ffc* c = ffcnew(f);
  std::strcpy(c->name, "OUT");
  std::strcpy(c->ext, "DAT");
  c->opentype = kOpenOutput;
  for (int code : {0, 7, 8, 11, 255, -1}) {
    SCOPED_TRACE(code);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, kelfio(f, code, nullptr, 0));
    EXPECT_EQ("kelfio: I/O func bad.  (Outpt) F=\"OUT.DAT\"\n", testing::internal::GetCapturedStdout());
    EXPECT_STREQ(kMsgFuncBad, f->msg);
  }
  EXPECT_EQ(0, c->status);  // nothing was opened
}

// The reported name is path plus name, with no dot when no extension is set. Once dsn is set it
// replaces both, and its trailing blanks are dropped.
TEST(FioRequest, ReportNameForms) {
  fcb* f = fcbnew();
  ffc* c = ffcnew(f);
  f->curffc = c;
  c->pth = const_cast<char*>("C:\\DATA\\");
  std::strcpy(c->name, "IN");
  testing::internal::CaptureStdout();
  fioreport(f, nullptr);  // no message anywhere
  EXPECT_STREQ(kMsgUnknown, c->msg);
  c->dsn = const_cast<char*>("D:\\X\\Y.TXT   ");
  fioreport(f, kMsgReposition);
  fioreport(f, kMsgNotFound);  // silent
  EXPECT_EQ(
      "kelfio: Unknown error.  (Input) F=\"C:\\DATA\\IN\"\n"
      "kelfio: Reposition error.  (Input) F=\"D:\\X\\Y.TXT\"\n",
      testing::internal::GetCapturedStdout());
  // The message that is not printed is still stored, so a caller can tell a missing record from
  // the end of the file.
  EXPECT_STREQ(kMsgNotFound, f->msg);
}

TEST(FioRequest, OpenFailedForOutput) {
  File fl(path("no/such/dir/out.dat"), kRecfmF, kOpenOutput, 10);
  testing::internal::CaptureStdout();
  // There is no open call here: the first write opens the file itself and returns null when that
  // fails.
  EXPECT_EQ(nullptr, fl.write("abc"));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0, out.find("kelfio: OPEN failed.  (Outpt) F=")) << out;
  EXPECT_TRUE(fl.c->status & kStOpenFailed);
}

TEST(FioRequest, WriteFailures) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device /dev/full can be opened, but writes to it fail for lack of space. A block of 20
  // holds two records of 10, so "a" and "b" are only buffered and "c" is the first to force
  // output.
  File fl("/dev/full", kRecfmF, kOpenOutput, 10, 20);
  fl.c->fileopts &= uint8_t(~kFoReset);
  testing::internal::CaptureStdout();
  EXPECT_NE(nullptr, fl.write("a"));
  EXPECT_NE(nullptr, fl.write("b"));
  EXPECT_EQ(nullptr, fl.write("c"));  // the full block cannot go out
  EXPECT_STREQ(kMsgWriteFailed, fl.f->msg);
  EXPECT_EQ(kErrcodeWriteFailed, fl.c->errcode);
  fl.close();  // after a failed write nothing more is written
  EXPECT_EQ(nullptr, fl.f->msg);

  File g("/dev/full", kRecfmU, kOpenOutput, 10);
  g.c->fileopts &= uint8_t(~kFoReset);
  // One short line stays in the buffer, so this write seems to succeed and the failure shows only
  // at close, under a message of its own.
  g.write("x");
  g.close();
  EXPECT_STREQ(kMsgWriteFinal, g.f->msg);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("kelfio: Write failed.  (Outpt)"));
  EXPECT_NE(std::string::npos, out.find("kelfio: Write final buf failed.  (Outpt)"));
}

TEST(FioPrimitives, RefillDropsTextEndMark) {
  // A lone 0x1A is dropped; a lone other byte is returned.
  File t(put("mark.txt", "AB\r\n\x1a"), kRecfmU, kOpenInput, 10);
  EXPECT_EQ(std::vector<std::string>{"AB"}, t.readAll());
  // Here 0x1A ends a line that has other bytes, so it stays as data; only a mark that would form a
  // record by itself is dropped.
  File u(put("mark2.txt", "AB\x1a"), kRecfmU, kOpenInput, 10);
  EXPECT_EQ(std::vector<std::string>{"AB\x1a"}, u.readAll());
  File v(put("mark3.txt", "\x1a"), kRecfmU, kOpenInput, 10);
  EXPECT_TRUE(v.readAll().empty());
  EXPECT_EQ(nullptr, v.f->msg);
  // Fixed records keep a last byte 0x1A: it is data.
  File w(put("mark.fix", "ab\x1a"), kRecfmF, kOpenInput, 2);
  EXPECT_EQ((std::vector<std::string>{"ab", "\x1a"}), w.readAll());
}

// An address is the offset of the record's first byte, line ends counted: "one" and CR LF take 5
// bytes, "two" and LF take 4, giving 0, 5 and 9.
TEST(FioPrimitives, RecordAddressesAndReposition) {
  File fl(put("addr.txt", "one\r\ntwo\nthree\r\n"), kRecfmU, kOpenInput, 10);
  fl.c->keepopen = kKoKeepOpen;
  const int64_t want[] = {0, 5, 9};
  for (int64_t w : want) {
    ASSERT_NE(nullptr, fl.req(kFioRead));
    EXPECT_EQ(w, fl.c->rba);
    EXPECT_EQ(w, fiorecpos(fl.c));
  }
  // Back to the second line: inside the buffered range, no seek needed.
  fl.c->rba = 5;
  // The target is taken from rba, so that field must be set before the call.
  EXPECT_EQ(1, fioreposition(fl.f, 1));
  unsigned char* r = fl.req(kFioRead);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("two", std::string(reinterpret_cast<char*>(r), size_t(fl.c->reclen)));
}

TEST(FioPrimitives, KeyCompare) {
  const unsigned char a[] = "ABC", b[] = "ABD";
  EXPECT_LT(fiokeycmp(nullptr, a, b, 3), 0);
  EXPECT_GT(fiokeycmp(nullptr, b, a, 3), 0);
  EXPECT_EQ(0, fiokeycmp(nullptr, a, b, 2));
  // A length of 0 compares no bytes and so counts as equal.
  EXPECT_EQ(0, fiokeycmp(nullptr, a, b, 0));
}

TEST(FioPrimitives, NewRecordsAndReuse) {
  fcb* f = fcbnew();
  ffc* a = ffcnew(f);
  EXPECT_EQ(a, f->ffclist);
  EXPECT_STREQ("        ", a->ddname);
  EXPECT_EQ(' ', a->fill);
  EXPECT_EQ(kFoTrunc | kFoReset, a->fileopts);
  EXPECT_EQ(FileKind::File, a->kind);
  // An unnamed current record is reused in place.
  EXPECT_EQ(a, ffcnew(f));
  // Giving the record a name marks it as used; without it the next ffcnew would hand back the same
  // one.
  std::strcpy(a->name, "A");
  ffc* b = ffcnew(f);
  std::strcpy(b->name, "B");
  // A new record is linked in behind the current one, so moving curffc back to a decides where c
  // goes.
  f->curffc = a;
  ffc* c = ffcnew(f);  // goes between a and b
  EXPECT_EQ(c, a->next);
  EXPECT_EQ(b, c->next);
  EXPECT_EQ(a, c->prev);
  EXPECT_EQ(c, b->prev);
  EXPECT_EQ(c, f->curffc);
}
