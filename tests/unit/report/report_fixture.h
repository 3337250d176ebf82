// A ready listing for report tests: a cmw block with the product heading and
// the run date, fresh listing settings writing to a temporary file, no
// current statement and no input file.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diag.h"
#include "core/reset.h"
#include "engine/ioexec.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"

namespace rsf::test {

// Text placed at 1-based columns of a blank line; the trailing blanks of
// the result are dropped, as the listing drops them.
class Cols {
 public:
  Cols& at(int col, const std::string& text) {
    if (line_.size() < col - 1 + text.size()) line_.resize(col - 1 + text.size(), ' ');
    line_.replace(std::size_t(col - 1), text.size(), text);
    return *this;
  }
  std::string str() const {
    std::string s = line_;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  operator std::string() const { return str(); }

 private:
  std::string line_;
};

inline std::string rep(int n, char c) { return std::string(std::size_t(n), c); }

// The first page's header lines at page width 132, page n.
inline std::string header1(int page, char ctl = '\r') {
  char num[8];
  std::snprintf(num, sizeof num, "%4d", page);
  return std::string(1, ctl) + Cols()
                                   .at(1, "RECSIFT/OS2 2.08")
                                   .at(106, "2026/12/22 10:30")
                                   .at(125, "PAGE")
                                   .at(129, num)
                                   .str();
}
inline std::string header2() {
  return Cols().at(1, rep(20, '-')).at(106, rep(16, '-')).at(125, rep(8, '-')).str();
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    block_.assign(kCmwSize, ' ');
    std::memset(block_.data() + kRunState, 0, kCmwSize - kRunState);
    cmw = block_.data();
    unsigned char* h = cmw + kHeadingLine;
    h[0] = '\r';
    h[1] = '\n';
    std::memcpy(h + 2, "RECSIFT/OS2 2.08", 16);
    std::memset(cmw + kUnderlineLine, '-', 20);
    std::memcpy(cmw + kDateAreaOff + 34, "2026/12/22 10:30:00.0", 21);
    std::memcpy(cmw + kTitleLine, "RECSIFT/OS2 2.08", 16);
    std::memcpy(cmw + kTitleLine + 61, "2026/12/22 10:30\n", 18);
    char tmpl[] = "/tmp/rsf_report_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    unlink(tmpl);
    path_ = tmpl;
    lstSetName(path_.c_str());
    diagFile_ = std::tmpfile();
    setDiag(diagFile_);
  }
  void TearDown() override {
    setDiag(nullptr);
    if (diagFile_ != nullptr) std::fclose(diagFile_);
    unlink(path_.c_str());
    lstInitSettings();
    // cmw and the nodes a test links are the fixture's own, not tracked
    // blocks: the next reset must not give them back.
    cmw = nullptr;
    program = ProgramList{};
  }

  // Closes the listing and returns its lines (split at CR LF; a missing
  // final CR LF shows as a last partial line).
  std::vector<std::string> finish() {
    lstprint(nullptr, kPtClose, 0);
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < all.size()) {
      std::size_t e = all.find("\r\n", pos);
      if (e == std::string::npos) {
        out.push_back(all.substr(pos) + "<no CR LF>");
        break;
      }
      out.push_back(all.substr(pos, e - pos));
      pos = e + 2;
    }
    return out;
  }
  std::string diagText() {
    std::fflush(diagFile_);
    std::rewind(diagFile_);
    std::string s;
    for (int c = std::fgetc(diagFile_); c != EOF; c = std::fgetc(diagFile_)) s += char(c);
    return s;
  }
  bool listingExists() const { return access(path_.c_str(), F_OK) == 0; }

  // The statement number edit of numbered lines: "     1.  " for 1.
  static std::string echo(const std::string& text, char ctl = ' ') {
    return std::string(1, ctl) + rep(9, ' ') + text + "\n";
  }

  std::vector<unsigned char> block_;
  std::string path_;
  std::FILE* diagFile_ = nullptr;
};

}  // namespace rsf::test
