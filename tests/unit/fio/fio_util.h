// Small helpers for driving kelfio on fixture files in a scratch folder.
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/storage.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"

namespace fiotest {

namespace fs = std::filesystem;

// The folder is made on the first call and its name kept in a static, so all files of one test
// process share it; the process id in the name keeps processes running at the same time apart.
inline const std::string& scratch() {
  static const std::string dir = [] {
    fs::path p = fs::temp_directory_path() /
                 ("rsf_fio_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir;
}

inline std::string path(const std::string& name) { return scratch() + "/" + name; }

// Replaces a file of the same name. The unnamed stream closes at the end of its statement, so the
// bytes are written out before the path is returned.
inline std::string put(const std::string& name, const std::string& bytes) {
  std::string p = path(name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string get(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(char(b));
  return s;
}

// An RDW (or BDW) for a length.
inline std::string dw4(int n) { return bytes({(n >> 8) & 0xFF, n & 0xFF, 0, 0}); }

// A control block with one file named by its native path (in the program's
// own form, drive C: being the root).
struct File {
  rsf::fcb* f;
  rsf::ffc* c;
  // Only fills in the records and opens nothing, so a test can still change fields such as tabs,
  // eol or fileopts before it calls open().
  File(const std::string& nativePath, uint8_t recfm, uint8_t opentype, int lrecl = 0, int blksize = 0) {
    f = rsf::fcbnew();
    c = rsf::ffcnew(f);
    std::strcpy(c->name, "T");
    c->dsn = static_cast<char*>(rsf::kelgcore(rsf::kDsnSize, 0, "dsn"));
    // For example, /tmp/a.txt becomes C:\tmp\a.txt.
    std::string prog = "C:" + nativePath;
    for (char& ch : prog)
      if (ch == '/') ch = '\\';
    std::strncpy(c->dsn, prog.c_str(), rsf::kDsnSize - 1);
    c->fileopts |= rsf::kFoDsnName;
    c->recfm = recfm;
    c->opentype = opentype;
    c->lrecl = lrecl;
    c->blksize = blksize;
    if (recfm == rsf::kRecfmV) c->dwlen = 4;
    if (recfm == rsf::kRecfmV2 || recfm == rsf::kRecfmMfv) c->dwlen = 2;
    if (recfm == rsf::kRecfmU) c->eollen = 2;
    if (opentype & rsf::kOpenInput) c->fileopts &= uint8_t(~rsf::kFoTrunc);
  }
  // Sets curffc anew for each request, because kelfio is not told the file in its arguments.
  unsigned char* req(int code, unsigned char* area = nullptr, int size = 0) {
    f->curffc = c;
    return rsf::kelfio(f, code, area, size);
  }
  const char* open() { return reinterpret_cast<const char*>(req(rsf::kFioOpen)); }
  void close() { req(rsf::kFioClose); }
  // Reads every record until the end or a failure; f->msg tells which.
  std::vector<std::string> readAll() {
    std::vector<std::string> out;
    for (;;) {
      unsigned char* r = req(rsf::kFioRead);
      if (r == nullptr) break;
      // Copied by reclen, so zero bytes inside a record are kept.
      out.emplace_back(reinterpret_cast<char*>(r), size_t(c->reclen));
    }
    return out;
  }
  unsigned char* write(const std::string& rec) {
    // The length goes into reclen as well as the size argument, and must be set before the
    // request.
    c->reclen = int(rec.size());
    return req(rsf::kFioWrite, reinterpret_cast<unsigned char*>(const_cast<char*>(rec.data())),
                int(rec.size()));
  }
};

// RSF_EXTERNAL_DATA must be defined as a string wherever this header is included.
inline std::string external(const std::string& rel) { return std::string(RSF_EXTERNAL_DATA) + "/" + rel; }

}  // namespace fiotest
