// Directory services with arbitrary texts: wildcard names and patterns
// through wildmatch, path texts through pathadd, and patterns (below a small
// tree made once, ".." and all) through a whole scan with dirstart and
// dirnext, every entry's DIR record built into a buffer of a random size.
// The input is cut at NUL bytes into texts; its first byte picks the scan's
// depth, sort order and selection. Any crash or sanitizer report is a
// fault; so is a broken path list or a match that must hold and does not.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diag.h"
#include "core/storage.h"
#include "fio/dirsvc.h"
#include "fio/ffc.h"

namespace {

using namespace rsf;

// The tree scanned, in the program's path form ("C:\...\tree\").
const std::string& tree() {
  static const std::string root = [] {
    namespace fs = std::filesystem;
    fs::path p = fs::temp_directory_path() / ("rsf_fuzz_dirs_" + std::to_string(::getpid())) / "tree";
    fs::create_directories(p / "sub" / "deeper");
    fs::create_directories(p / ".hidden.dir");
    fs::create_directories(p / std::string(120, 'd') / std::string(120, 'e'));
    for (const char* name : {"a.txt", "README", "LongFileName.text", ".hidden", "x.", "sub/b.TXT",
                             "sub/deeper/d.t", ".hidden.dir/c.txt"}) {
      std::ofstream(p / name) << name;
    }
    std::ofstream(p / std::string(200, 'n')) << "long";
    std::ofstream(p / "ro.dat") << "ro";
    ::chmod((p / "ro.dat").c_str(), 0444);
    std::error_code ec;
    fs::create_directory_symlink("..", p / "sub" / "up", ec);
    fs::create_symlink("nowhere", p / "dangling", ec);
    ::mkfifo((p / "pipe").c_str(), 0600);
    // The reports go to standard output and the diagnostic stream; keep
    // them out of the fuzzer's log (its own reports stay on stderr).
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    setDiag(std::fopen("/dev/null", "w"));
    std::string s = "C:" + p.string() + "/";
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }();
  return root;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Gives back what a scan or a path list left on f, so that a long session
// does not grow its storage: path records, entries and the pattern.
void giveBack(fcb* f) {
  for (auto* p = static_cast<PathRec*>(f->pathlist); p != nullptr;) {
    PathRec* next = p->next;
    kelgfree(p, "PPREC");
    p = next;
  }
  f->pathlist = nullptr;
  f->curpath = nullptr;
  for (ffc* e = f->ffclist; e != nullptr;) {
    ffc* next = e->next;
    kelgfree(e->fnx, "fnx");
    e->~ffc();
    kelgfree(e, "ffc");
    e = next;
  }
  f->ffclist = nullptr;
  f->curffc = nullptr;
  f->count = 0;
  f->scanflags = 0;
  kelgfree(f->fnx, "fnx");
  kelgfree(f->pattern, "ptrn");
  f->msg = nullptr;
}

void checkPathList(fcb* f) {
  PathRec* prev = nullptr;
  for (auto* p = static_cast<PathRec*>(f->pathlist); p != nullptr; p = p->next) {
    if (p->prev != prev) std::abort();
    if (p->pathlen != int32_t(std::strlen(p->path))) std::abort();
    prev = p;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& root = tree();
  const uint8_t mode = data[0];
  std::vector<std::string> texts;
  std::string cur;
  for (size_t i = 1; i < size && texts.size() < 16; ++i) {
    if (data[i] == 0) {
      texts.push_back(cur);
      cur.clear();
    } else {
      cur += char(data[i]);
    }
  }
  if (texts.size() < 16) texts.push_back(cur);

  // Names against patterns: any pair, and the sure matches.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    const std::string pattern = upper(texts[i + 1]);
    wildmatch(texts[i].c_str(), pattern.c_str());
    if (wildmatch(texts[i].c_str(), "*") != 1) std::abort();
    if (texts[i].find_first_of("*?") == std::string::npos &&
        wildmatch(texts[i].c_str(), upper(texts[i]).c_str()) != 1) {
      std::abort();
    }
  }

  static fcb* f = fcbnew();
  // Path texts into one list: the same text gives the same record.
  for (const std::string& t : texts) {
    PathRec* p = pathadd(f, t.c_str());
    if ((p == nullptr) != (t.empty() || t.size() > size_t(kMaxDirPath))) std::abort();
    if (p != nullptr && pathadd(f, t.c_str()) != p) std::abort();
  }
  checkPathList(f);
  giveBack(f);

  // One scan below the tree.
  if ((mode & 1) && !texts.empty()) {
    const std::string& t = texts[0];
    const bool climbs = t.find("..") != std::string::npos;
    std::string pattern = root + t;
    f->pattern = static_cast<char*>(kelgcore(int32_t(pattern.size() + 1), 0, "ptrn"));
    std::memcpy(f->pattern, pattern.c_str(), pattern.size() + 1);
    f->maxdepth = climbs ? 0 : (mode >> 1) % 4;
    static const char kSorts[] = {0, 'S', 'P', 'E', 'N', 'D', 's'};
    f->sorttype = kSorts[(mode >> 3) % 7];
    f->selattrs = (mode & 0x80) ? 0x01FF0000u : kDirDefaultSelection;
    static unsigned char buf[1024];
    int32_t blksize = texts.size() > 1 && !texts[1].empty() ? uint8_t(texts[1][0]) * 4 : 600;
    int guard = 0;
    for (ffc* e = dirstart(f); e != nullptr && guard < 100000; e = dirnext(f), ++guard) {
      e->buf = buf;
      e->blksize = blksize;
      int32_t n = dirrecord(f);
      if (n > blksize || n > int32_t(sizeof buf)) std::abort();
      e->buf = nullptr;
      if (f->sorttype == 0) e->name[0] = '\0';  // the one entry record is reused
    }
    checkPathList(f);
    giveBack(f);
  }
  return 0;
}
