// Two jobs in one process: each must list, write and end exactly as it does
// when the program runs it alone. The second job names a label and a symbol
// only the first defines, so state left over from the first would show as a
// missing error in the second's listing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diag.h"
#include "driver/rundriver.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(absent)";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Job {
  const char* ctl;     // control file name
  const char* output;  // the file the job writes
  std::string text;    // its statements
};

struct Result {
  int status;
  std::string listing;
  std::string output;
};

class TwoJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rsf_twojobs_XXXXXX";
    dir_ = mkdtemp(tmpl);
    ASSERT_NE(nullptr, getcwd(oldCwd_, sizeof oldCwd_));
    for (const char* f : {"recsift.nam", "recsift.msg"})
      fs::copy_file(std::string(RSF_BIN_DIR) + "/" + f, dir_ + "/" + f);
    ASSERT_EQ(0, chdir(dir_.c_str()));
    write("IN.DAT", "XXXXXXXXXABCXXXX\nAYYYYYYYYYYYYYYY\nXXXXXXXXXABDXXXX\n");
  }
  void TearDown() override {
    rsf::setDiag(nullptr);
    chdir(oldCwd_);
    fs::remove_all(dir_);
  }

  // The job run by the built program, in a process of its own.
  Result alone(const Job& j) {
    fs::remove(j.output);
    std::string cmd = std::string("'") + RSF_BIN_DIR + "/rsf208' -ctl " + j.ctl +
                      " -lst job.lst </dev/null >/dev/null 2>&1";
    int ws = std::system(cmd.c_str());
    Result r{WIFEXITED(ws) ? WEXITSTATUS(ws) : -1, slurp("job.lst"), slurp(j.output)};
    fs::remove("job.lst");
    return r;
  }

  // The job run by runDriver inside this process.
  Result inProcess(const Job& j) {
    fs::remove(j.output);
    std::vector<std::string> args = {"rsf208", "-ctl", j.ctl, "-lst", "job.lst"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::FILE* devNull = std::fopen("/dev/null", "w");
    rsf::setDiag(devNull);
    int status = rsf::runDriver(int(args.size()), argv.data());
    rsf::setDiag(nullptr);
    std::fclose(devNull);
    Result r{status, slurp("job.lst"), slurp(j.output)};
    fs::remove("job.lst");
    return r;
  }

  std::string dir_;
  char oldCwd_[4096];
};

TEST_F(TwoJobs, EachListsAsWhenRunAlone) {
  const Job jobs[] = {
      {"a.ctl", "OUTA.TXT",
       "EQU OFS 9\n"
       "READ IN.DAT\n"
       "IF P OFS+1 LEN 3 = 'ABC'\n"
       "THEN GOTO SKIP\n"
       "WRITE OUTA.TXT EOL LF\n"
       "SKIP\n"
       "PRINT\n"},
      {"b.ctl", "OUTB.TXT",
       "READ IN.DAT\n"
       "IF P OFS+1 LEN 1 = 'A'\n"
       "THEN GOTO SKIP\n"
       "IF P 1 = 'A'\n"
       "THEN WRITE OUTB.TXT EOL LF\n"},
  };
  std::vector<Result> want;
  for (const Job& j : jobs) {
    write(j.ctl, j.text);
    want.push_back(alone(j));
  }
  ASSERT_NE(want[0].listing, "(absent)");
  ASSERT_NE(want[0].listing, want[1].listing);
  for (size_t i = 0; i < std::size(jobs); ++i) {
    SCOPED_TRACE(jobs[i].ctl);
    Result got = inProcess(jobs[i]);
    EXPECT_EQ(want[i].status, got.status);
    EXPECT_EQ(want[i].listing, got.listing);
    EXPECT_EQ(want[i].output, got.output);
  }
}

}  // namespace
