// The I/O executor on small files: READ into the record area, end of file
// and the missing file, WRITE with the work-area rule for F files, CLOSE,
// names rebuilt from a field at run time, and the run errors it ends with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "compiler/filename.h"
#include "fio/kelfio.h"
#include "run_fixture.h"

namespace rsf::test {
namespace {

class IoExec : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    char tmpl[] = "/tmp/rsf_ioexec_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    specDir = "C:" + dir + "/";
    for (char& c : specDir)
      if (c == '/') c = '\\';
    setRecord(std::string(80, ' '));
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    (void)std::system(cmd.c_str());
  }
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file in the test directory, named NAME.EXT.
  ffc* diskFile(const char* name, const char* ext, uint8_t opentype, uint8_t recfm, int32_t lrecl) {
    ffc* f = file(name, opentype);
    f->pth = static_cast<char*>(kelgcore(int32_t(specDir.size()) + 1, 0, "pth"));
    std::memcpy(f->pth, specDir.c_str(), specDir.size() + 1);
    std::strcpy(f->ext, ext);
    std::memset(f->ddname, ' ', 8);
    std::memcpy(f->ddname, name, std::strlen(name));
    f->recfm = recfm;
    f->lrecl = lrecl;
    return f;
  }
  ExecResult run(StatementNode* s) {
    program.current = s;
    return ioExecute();
  }
  std::string record() const {
    return std::string(reinterpret_cast<const char*>(runNative.recordAddr),
                       std::size_t(recordLength()));
  }
  std::string dir, specDir;
};

TEST_F(IoExec, ReadsRecordsUntilEndOfFile) {
  writeFile("IN.DAT", "AAAABBBBCCCC");
  ffc* in = diskFile("IN", "DAT", kOpenInput, kRecfmF, 4);
  in->rdwopts |= kRoPrimary;
  StatementNode* r = stmt(kOpRead);
  r->file = in;
  r->op4 = field(1, 0);
  for (const char* want : {"AAAA", "BBBB", "CCCC"}) {
    ASSERT_EQ(ExecResult::Done, run(r));
    EXPECT_EQ(want, record());
    EXPECT_EQ(4, rsGetBE(kRsUxlrecl));
    EXPECT_EQ(4, recordAreaSize());
  }
  EXPECT_EQ(3, rsGetBE(kRsUxincnt));
  // A successful WRITE leaves the input file current: its count is the one
  // the listing shows.
  ffc* out = diskFile("OUT", "DAT", kOpenOutput, kRecfmF, 4);
  StatementNode* w = stmt(kOpWrite);
  w->file = out;
  w->op4 = field(1, 4);
  ASSERT_EQ(ExecResult::Done, run(w));
  EXPECT_EQ(in, io.currentInput);
  EXPECT_EQ(in, lst.shownFile);
  EXPECT_EQ(ExecResult::EndOfFile, run(r));
  EXPECT_EQ(0, recordLength());
  EXPECT_EQ(0, r->failCount);
}

TEST_F(IoExec, MissingInputEndsWithAFailure) {
  rsSetBE(kRsRetcd, 0);
  ffc* in = diskFile("NONE", "DAT", kOpenInput, kRecfmF, 4);
  StatementNode* r = stmt(kOpRead);
  r->file = in;
  EXPECT_EQ(ExecResult::EndOfFile, run(r));
  EXPECT_EQ(1, r->failCount);
  EXPECT_EQ(8, retcd());
}

TEST_F(IoExec, ReadIntoTheWorkArea) {
  writeFile("IN.DAT", "0123456789ABCDEFGHIJ");
  std::string work(30, '.');
  runNative.workArea = reinterpret_cast<unsigned char*>(work.data());
  rsSetNative(kRsWorkLen, 30);
  setRecordArea(runNative.workArea, 30);
  ffc* in = diskFile("IN", "DAT", kOpenInput, kRecfmF, 10);
  StatementNode* r = stmt(kOpRead);
  r->file = in;
  r->op4 = field(1, 0);
  r->op4->lenKind = kLenToEnd;
  r->op4->lenValue = 30;
  ASSERT_EQ(ExecResult::Done, run(r));
  EXPECT_EQ(runNative.workArea, runNative.recordAddr);
  EXPECT_EQ("0123456789", record());
  EXPECT_EQ(30, recordAreaSize());  // the rest of the work area follows the record

  // INTO a later position whose room is too small: the record lands
  // elsewhere, which the statement cannot accept.
  StatementNode* late = stmt(kOpRead);
  late->file = in;
  late->op4 = field(25, 0);
  late->op4->lenKind = kLenToEnd;
  late->op4->lenValue = 30;
  setRecordArea(runNative.workArea, 30);
  EXPECT_EQ(ExecResult::Failed, run(late));
  EXPECT_EQ(546, pendingError());
  errnote(0);
}

TEST_F(IoExec, WriteToAnFFileTakesTheRestOfTheWorkArea) {
  std::string work(100, 'w');
  work.replace(0, 10, "0123456789");
  runNative.workArea = reinterpret_cast<unsigned char*>(work.data());
  rsSetNative(kRsWorkLen, 100);
  setRecordArea(runNative.workArea, 100);
  setRecordLength(10);
  ffc* out = diskFile("OUT", "DAT", kOpenOutput, kRecfmF, 80);
  StatementNode* w = stmt(kOpWrite);
  w->file = out;
  w->op4 = field(1, 10);
  ASSERT_EQ(ExecResult::Done, run(w));
  EXPECT_EQ(100, out->reclen);  // handed over; the F format writes LRECL bytes
  kelfio(runNative.runFcb, kFioClose, nullptr, 0);
  EXPECT_EQ(work.substr(0, 80), readFile("OUT.DAT"));

  // A literal is written as it stands.
  ffc* lit = diskFile("LIT", "TXT", kOpenOutput, kRecfmU, 0);
  setLineEnd(lit, "\n", 1);
  StatementNode* wl = stmt(kOpWrite);
  wl->file = lit;
  wl->op4 = literal("HELLO");
  ASSERT_EQ(ExecResult::Done, run(wl));
  kelfio(runNative.runFcb, kFioClose, nullptr, 0);
  EXPECT_EQ("HELLO\n", readFile("LIT.TXT"));
}

TEST_F(IoExec, FailuresEndTheRun) {
  // An output file whose directory does not exist cannot be written.
  ffc* out = diskFile("OUT", "DAT", kOpenOutput, kRecfmF, 4);
  std::string missing = specDir + "nodir\\";
  out->pth = static_cast<char*>(kelgcore(int32_t(missing.size()) + 1, 0, "pth"));
  std::memcpy(out->pth, missing.c_str(), missing.size() + 1);
  StatementNode* w = stmt(kOpWrite);
  w->file = out;
  w->op4 = field(1, 4);
  EXPECT_EQ(ExecResult::Failed, run(w));
  EXPECT_EQ(538, pendingError());
  EXPECT_EQ(out, io.currentInput);  // the message names the file that failed
  errnote(0);

  // A FROM field outside the record: nothing written, return code 8.
  rsSetBE(kRsRetcd, 0);
  ffc* ok = diskFile("OK", "DAT", kOpenOutput, kRecfmF, 4);
  StatementNode* w2 = stmt(kOpWrite);
  w2->file = ok;
  w2->op4 = field(200, 4);
  EXPECT_EQ(ExecResult::Done, run(w2));
  EXPECT_EQ(8, retcd());
  EXPECT_EQ(0, ok->reccount);
}

TEST_F(IoExec, CloseResetsTheRecordArea) {
  writeFile("IN.DAT", "AAAA");
  ffc* in = diskFile("IN", "DAT", kOpenInput, kRecfmF, 4);
  in->fill = '*';
  StatementNode* r = stmt(kOpRead);
  r->file = in;
  ASSERT_EQ(ExecResult::Done, run(r));
  StatementNode* c = stmt(kOpClose);
  c->file = in;
  ASSERT_EQ(ExecResult::Done, run(c));
  EXPECT_EQ(cmw + kLineBuf, runNative.recordAddr);
  EXPECT_EQ(528, recordAreaSize());
  EXPECT_EQ(std::string(80, '*'), record());
  EXPECT_NE(0, in->fileopts & kFoDefer);
  EXPECT_NE(0, in->status & kStReopen);
  EXPECT_EQ(0, in->status & kStOpen);
  // OPEN opens it again; the next READ starts at its first record.
  StatementNode* o = stmt(kOpOpen);
  o->file = in;
  ASSERT_EQ(ExecResult::Done, run(o));
  ASSERT_EQ(ExecResult::Done, run(r));
  EXPECT_EQ("AAAA", record());
}

TEST_F(IoExec, NameFromAFieldAtRunTime) {
  ffc* out = diskFile("OUTF", "", kOpenOutput, kRecfmU, 0);
  setLineEnd(out, "\n", 1);
  out->fileopts |= kFoDsnName | kFoDefer;
  std::string name = specDir + "FIRST.TXT";
  out->dsnfield = literal(name + "   ");  // blanks pad the field
  StatementNode* w = stmt(kOpWrite);
  w->file = out;
  w->op4 = literal("ONE");
  ASSERT_EQ(ExecResult::Done, run(w));
  EXPECT_STREQ(name.c_str(), out->dsn);
  kelfio(runNative.runFcb, kFioClose, nullptr, 0);
  EXPECT_EQ("ONE\n", readFile("FIRST.TXT"));

  out->dsnfield = literal(std::string(300, 'A'));
  out->status |= kStReopen;
  EXPECT_EQ(ExecResult::Failed, run(w));
  EXPECT_EQ(30, pendingError());
  errnote(0);

  out->dsnfield = field(500, 10);  // outside the record
  EXPECT_EQ(ExecResult::Failed, run(w));
  EXPECT_EQ(542, pendingError());
  errnote(0);
}

TEST_F(IoExec, KeyedReadTakesItsKeyFromTheField) {
  writeFile("K.DAT", "AA01BB02");
  ffc* in = diskFile("K", "DAT", kOpenInput, kRecfmF, 4);
  in->keylen = 2;
  StatementNode* r = stmt(kOpRead);
  r->file = in;
  r->flags = kNfKeyGe | kNfStartPos;
  r->op2 = field(300, 2);  // a key field outside the record
  EXPECT_EQ(ExecResult::Failed, run(r));
  EXPECT_EQ(545, pendingError());
  errnote(0);
  r->op2 = literal("BB");
  run(r);
  EXPECT_EQ(r->op2->address, in->keyarg);
  EXPECT_EQ(2, in->keyarglen);
  EXPECT_EQ(kNfStartPos, r->flags);  // positioned once; sequential from here
  errnote(0);
}

TEST_F(IoExec, ReadErrorIs537) {
  writeFile("BAD.DAT", std::string("\x00\x02\x00\x00xx", 6));  // RDW shorter than itself
  ffc* in = diskFile("BAD", "DAT", kOpenInput, kRecfmV, 100);
  in->dwlen = 4;
  StatementNode* r = stmt(kOpRead);
  r->file = in;
  EXPECT_EQ(ExecResult::Failed, run(r));
  EXPECT_EQ(537, pendingError());
  errnote(0);
}

}  // namespace
}  // namespace rsf::test
