// The prepared steps against the general path: one job run twice, once as
// it is and once with an inert reference to the statement nodes (CN), which
// leaves the whole run to the general path. Everything a program can see
// must come out the same: output bytes, counts, file records, system areas
// and the DIFF pointer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "engine/steps.h"
#include "fio/kelfio.h"
#include "run_fixture.h"

namespace rsf::test {
namespace {

class Steps : public RunFixture {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rsf_steps_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    specDir = "C:" + dir + "/";
    for (char& c : specDir)
      if (c == '/') c = '\\';
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    (void)std::system(cmd.c_str());
  }
  std::string readFile(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ffc* diskFile(const char* name, const char* ext, uint8_t opentype, uint8_t recfm, int32_t lrecl,
                int32_t blksize) {
    ffc* f = file(name, opentype);
    f->pth = static_cast<char*>(kelgcore(int32_t(specDir.size()) + 1, 0, "pth"));
    std::memcpy(f->pth, specDir.c_str(), specDir.size() + 1);
    std::strcpy(f->ext, ext);
    std::memset(f->ddname, ' ', 8);
    std::memcpy(f->ddname, name, std::strlen(name));
    f->recfm = recfm;
    f->lrecl = lrecl;
    f->blksize = blksize;
    return f;
  }

  // What a program could see after the run.
  struct Seen {
    std::string out, all;
    std::vector<int32_t> counts;
    std::vector<int64_t> input, outputs;
    int32_t retcd, uxlrecl, uxincnt, recLen, diffValue;
    unsigned char diffState;
    bool diffAddrSet;
    bool operator==(const Seen&) const = default;
  };

  // READ IN.TXT (text lines, small blocks) / IF P 1 = 'A' / THEN WRITE
  // OUT.TXT / WRITE ALL.DAT (fixed, STOPAFT 7): the READ and the WRITEs
  // straddle refills and flushes, the last WRITE turns general when its
  // limit comes.
  Seen runJob(const std::string& data, uint8_t recfm, bool namesNodes, int* stepped) {
    RunFixture::SetUp();
    stmtNumber_ = 0;
    {
      std::ofstream(dir + "/IN.TXT", std::ios::binary) << data;
    }
    std::remove((dir + "/OUT.TXT").c_str());
    std::remove((dir + "/ALL.DAT").c_str());
    ffc* in = diskFile("IN", "TXT", kOpenInput, recfm, recfm == kRecfmF ? 6 : 12, 20);
    in->rdwopts |= kRoPrimary;
    in->tabs = -1;
    if (recfm == kRecfmU) in->eollen = 2;  // the built-in line-end scan
    fileDefs.primaryInput = in;
    ffc* out = diskFile("OUT", "TXT", kOpenOutput, kRecfmU, 12, 0);
    out->fileopts &= uint8_t(~kFoTrunc);
    out->eol = static_cast<char*>(kelgcore(2, 0, "eol"));
    out->eol[0] = '\n';
    out->eollen = 1;
    ffc* all = diskFile("ALL", "DAT", kOpenOutput, kRecfmF, 10, 30);

    StatementNode* r = stmt(kOpRead);
    r->file = in;
    r->op4 = field(1, 0);
    StatementNode* c = node(kKindIf, 1);  // EQ
    c->op1 = field(1, 1);
    c->op2 = literal("A");
    if (namesNodes) {
      FieldRef* cn = nullptr;
      fieldAlloc(&cn);
      cn->posKind = kPosCn;
      c->op3 = cn;  // a comparison does not look at op3
    }
    StatementNode* w = node(kKindThen, kOpWrite);
    w->file = out;
    w->op4 = field(1, 0);
    w->op4->lenKind = kLenLrecl;
    w->op4->lenValue = 0;
    StatementNode* w2 = stmt(kOpWrite);
    w2->file = all;
    w2->op4 = field(1, 0);
    w2->op4->lenKind = kLenLrecl;
    w2->op4->lenValue = 0;
    w2->stopAft = 7;

    EXPECT_EQ(0, resolveProgram());
    makePointerTables();
    runProgram();
    *stepped = 0;
    for (StatementNode* n : {r, c, w, w2}) {
      if (stepFor(n, stepShift, stepMask) != nullptr) ++*stepped;
    }
    fcb* run = runNative.runFcb;
    run->curffc = out;
    kelfio(run, kFioClose, nullptr, 0);
    run->curffc = all;
    kelfio(run, kFioClose, nullptr, 0);

    Seen s;
    s.out = readFile("OUT.TXT");
    s.all = readFile("ALL.DAT");
    for (StatementNode* n : {r, c, w, w2}) {
      s.counts.push_back(n->execCount);
      s.counts.push_back(n->failCount);
    }
    s.input = {in->reclen, in->delimlen, in->rba, in->recaddr, in->recsize, in->reccount, in->maxrec,
               in->fileopts, in->recflags, in->status, in->curlrecl};
    for (const ffc* f : {out, all}) {
      s.outputs.insert(s.outputs.end(), {f->reccount, f->maxrec, f->rba, f->filepos, f->trunccount});
    }
    s.retcd = retcd();
    s.uxlrecl = rsGetBE(kRsUxlrecl);
    s.uxincnt = rsGetBE(kRsUxincnt);
    s.recLen = recordLength();
    s.diffValue = pointers.values[kPtrDiff];
    s.diffState = pointers.states[kPtrDiff];
    s.diffAddrSet = rsGetBE(kRsUxadiff) != 0;
    return s;
  }

  std::string dir, specDir;
};

TEST_F(Steps, TextJobSeesWhatTheGeneralPathShows) {
  const std::string data = "Axx\r\nBB\nA\rC\r\nAyyyyyyyyyyyyyyyyyyyy\nzz\r\n\r\nAB\nA\nAend\nBA";
  int stepped = 0;
  const Seen general = runJob(data, kRecfmU, true, &stepped);
  EXPECT_EQ(0, stepped);
  const Seen fast = runJob(data, kRecfmU, false, &stepped);
  EXPECT_EQ(4, stepped);
  EXPECT_TRUE(general == fast);
  EXPECT_EQ(general.out, fast.out);
  EXPECT_EQ(general.all, fast.all);
  EXPECT_EQ(general.counts, fast.counts);
  EXPECT_EQ(general.input, fast.input);
  EXPECT_EQ(general.outputs, fast.outputs);
  EXPECT_EQ("Axx\nA\nAyyyyyyyyyyy\nAB\nA\nAend\n", fast.out);  // the long line is cut at 12
}

TEST_F(Steps, FixedJobSeesWhatTheGeneralPathShows) {
  const std::string data = "AbcdefBbcdefAAAAAAxyzxyzA12345ABCDEFqqqqqqAshortBshort";
  int stepped = 0;
  const Seen general = runJob(data, kRecfmF, true, &stepped);
  const Seen fast = runJob(data, kRecfmF, false, &stepped);
  EXPECT_EQ(4, stepped);
  EXPECT_TRUE(general == fast);
  EXPECT_EQ(general.all, fast.all);
  EXPECT_EQ(general.counts, fast.counts);
  EXPECT_EQ(general.input, fast.input);
  EXPECT_EQ(general.outputs, fast.outputs);
}

}  // namespace
}  // namespace rsf::test
