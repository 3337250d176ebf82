// The directory service: wildcard names, the DIR record, the order of the
// path list, sorted entries, and scans of small trees made here.
#include "fio/dirsvc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fio/dirsort.h"
#include "fio_util.h"

namespace {

using namespace rsf;
namespace fs = std::filesystem;

TEST(Wildmatch, Table) {
  struct Case {
    const char* name;
    const char* pattern;
    int match;
  };
  const Case cases[] = {
      {"README", "*.*", 1},  // a name without a point
      {"readme.txt", "*.*", 1},
      {"ABC.TXT", "A*.TXT", 1},
      {"abc.txt", "A*.TXT", 1},  // the name is upper-cased, the pattern is
      {"AB", "A?", 1},
      {"A", "A?", 1},  // '?' also matches the end of the name
      {"ABC", "A?C", 1},
      {"AB", "A?C", 0},
      {"A.TX", "*.TXT", 0},
      {"A.TXT.BAK", "*.TXT", 0},
      {"A.B.TXT", "*.TXT", 1},  // the search goes on past the first point
      {"LongFileName.text", "*", 1},
      {"LongFileName.text", "LONG*", 1},
      {"LongFileName.text", "*.TEXT", 1},
      {"LongFileName.text", "*.TXT", 0},
      {"X", "X.*", 1},
      {"XY", "X.*", 0},
      {"data.csv", "D??A.CSV", 1},
      {"dta.csv", "D??A.CSV", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(c.match, wildmatch(c.name, c.pattern));
  }
}

// An entry ffc as a scan fills it, with a buffer of its own.
struct Entry {
  ffc e{};
  unsigned char buf[700] = {};
  Entry(const char* pth, const char* fnx, const char* ddname, const char* ext, int64_t size,
        uint32_t attrs, const char* stamp) {
    e.pth = const_cast<char*>(pth);
    e.fnx = const_cast<char*>(fnx);
    std::memcpy(e.ddname, ddname, 8);
    std::strcpy(e.ext, ext);
    e.filesize = size;
    e.attrs = attrs;
    std::strcpy(e.stamp, stamp);
    e.buf = buf;
    e.blksize = int32_t(sizeof buf);
  }
};

TEST(DirRecord, Layout) {
  Entry x("C:\\DATA\\", "LongFileName.text", "LongFil*", "te*", 1234567, kAtArchive | kAtReadOnly,
          "2024/01/02 03:04:05");
  fcb f{};
  f.curffc = &x.e;
  int32_t n = dirrecord(&f);
  const std::string want =
      "2024/01/02 03:04:05     ar   LongFil*.te*       1,234,567  C:\\DATA\\LongFileName.text";
  ASSERT_EQ(int32_t(want.size()), n);
  EXPECT_EQ(want, std::string(reinterpret_cast<char*>(x.buf), size_t(n)));

  // Hidden and system letters, an empty extension, a size past 4 GiB.
  Entry y("C:\\", "a", "a       ", "", 5000000000LL, kAtHidden | kAtSystem, "1999/12/31 23:59:58");
  f.curffc = &y.e;
  n = dirrecord(&f);
  const std::string want2 = "1999/12/31 23:59:58       hs a       .      5,000,000,000  C:\\a";
  ASSERT_EQ(int32_t(want2.size()), n);
  EXPECT_EQ(want2, std::string(reinterpret_cast<char*>(y.buf), size_t(n)));

  // A record that does not fit the buffer is refused, the buffer untouched.
  y.e.blksize = 60;
  std::memset(y.buf, 'z', sizeof y.buf);
  EXPECT_EQ(-1, dirrecord(&f));
  EXPECT_EQ('z', y.buf[0]);
}

TEST(DirSort, Orders) {
  // b.txt, A.TXT and a.txt in different directories, sizes and times apart.
  Entry b("C:\\Y\\", "b.txt", "b       ", "txt", 10, kAtArchive, "2024/01/01 00:00:00");
  Entry A("C:\\Z\\", "A.TXT", "A       ", "TXT", 30, kAtArchive, "2024/01/03 00:00:00");
  Entry a("C:\\X\\", "a.txt", "a       ", "txt", 10, kAtArchive, "2024/01/02 00:00:00");
  Entry c("C:\\X\\", "c.dat", "c       ", "dat", 20, kAtArchive, "2024/01/02 00:00:00");
  struct Case {
    int type;
    std::vector<const char*> order;
  };
  const Case cases[] = {
      {'N', {"A.TXT", "a.txt", "b.txt", "c.dat"}},
      {'S', {"A.TXT", "c.dat", "a.txt", "b.txt"}},  // equal sizes by full name
      {'D', {"A.TXT", "c.dat", "a.txt", "b.txt"}},  // equal times by extension
      {'P', {"c.dat", "a.txt", "b.txt", "A.TXT"}},  // one directory's entries together
      {'E', {"A.TXT", "c.dat", "a.txt", "b.txt"}},
      {'n', {"A.TXT", "a.txt", "b.txt", "c.dat"}},  // the letter is upper-cased first
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(char(k.type));
    fcb f{};
    ffc* in[] = {&b.e, &A.e, &a.e, &c.e};
    for (int i = 0; i < 4; ++i) {
      in[i]->prev = i > 0 ? in[i - 1] : nullptr;
      in[i]->next = i < 3 ? in[i + 1] : nullptr;
    }
    f.ffclist = in[0];
    f.count = 4;
    f.sorttype = k.type;
    dirsortlist(&f);
    std::vector<std::string> got;
    const ffc* prev = nullptr;
    for (const ffc* e = f.ffclist; e != nullptr; e = e->next) {
      EXPECT_EQ(prev, e->prev);
      got.push_back(e->fnx);
      prev = e;
    }
    EXPECT_EQ(std::vector<std::string>(k.order.begin(), k.order.end()), got);
  }
}

TEST(PathAdd, Order) {
  fcb f{};
  const char* adds[] = {"C:\\T\\", "C:\\T\\B\\", "C:\\T\\A\\", "C:\\T\\A B\\", "C:\\T\\A\\X\\",
                        "c:\\T\\B\\", "C:\\S\\"};
  for (const char* p : adds) pathadd(&f, p);
  std::vector<std::string> got;
  for (auto* p = static_cast<PathRec*>(f.pathlist); p != nullptr; p = p->next) got.push_back(p->path);
  // A path comes before the first that is greater and not its parent;
  // the same path written with a small drive letter is not added twice.
  const std::vector<std::string> want = {"C:\\S\\", "C:\\T\\", "C:\\T\\A\\", "C:\\T\\A B\\",
                                         "C:\\T\\A\\X\\", "C:\\T\\B\\"};
  EXPECT_EQ(want, got);
  EXPECT_EQ(nullptr, pathadd(&f, ""));
  EXPECT_EQ(nullptr, pathadd(&f, ("C:\\" + std::string(300, 'x') + "\\").c_str()));
}

// The program's form of a native directory below the root.
std::string programPath(const std::string& native) {
  std::string p = "C:" + native;
  for (char& c : p)
    if (c == '/') c = '\\';
  if (p.back() != '\\') p += '\\';
  return p;
}

void touchFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
  struct timeval tv[2] = {{1704164645, 0}, {1704164645, 0}};  // 2024-01-02 03:04:05 UTC
  ::utimes(p.c_str(), tv);
}

// Every name a scan of pattern returns, in order.
std::vector<std::string> scan(const std::string& pattern, int32_t depth, int sort,
                              uint32_t sel = kDirDefaultSelection) {
  fcb* f = fcbnew();
  std::string text = pattern;
  f->pattern = text.data();
  f->selattrs = sel;
  f->maxdepth = depth;
  f->sorttype = sort;
  std::vector<std::string> got;
  for (ffc* e = dirstart(f); e != nullptr; e = dirnext(f)) {
    // Names below the scratch folder.
    std::string full = std::string(e->pth) + e->fnx;
    std::string base = programPath(fiotest::scratch());
    got.push_back(full.compare(0, base.size(), base) == 0 ? full.substr(base.size()) : full);
    if (sort == 0) e->name[0] = '\0';  // the one record is reused
  }
  EXPECT_LE(f->count, int32_t(got.size()));
  return got;
}

TEST(DirScan, TreeSelectionDepthAndOrder) {
  fs::path root = fs::path(fiotest::scratch()) / "T";
  fs::create_directories(root / "sub" / "deeper");
  fs::create_directories(root / ".hid");
  touchFile(root / "a.txt", "hello\n");
  touchFile(root / "LongFileName.text", "x");
  touchFile(root / ".hidden", "x");
  touchFile(root / "ro.dat", "x");
  ::chmod((root / "ro.dat").c_str(), 0444);
  touchFile(root / "sub" / "b.txt", "x");
  touchFile(root / "sub" / "deeper" / "d.txt", "x");
  touchFile(root / ".hid" / "h.txt", "x");
  std::string pat = programPath(root.string());

  // Unsorted entries come in the order of the directory stream; compare sets.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ((std::vector<std::string>{"T\\LongFileName.text", "T\\a.txt", "T\\ro.dat"}),
            sorted(scan(pat + "*.*", 0, 0)));
  EXPECT_EQ((std::vector<std::string>{"T\\a.txt"}), scan(pat + "*.TXT", 0, 0));
  // SUB: every subdirectory, hidden ones included; one level only with 1.
  EXPECT_EQ((std::vector<std::string>{"T\\a.txt", "T\\.hid\\h.txt", "T\\sub\\b.txt",
                                      "T\\sub\\deeper\\d.txt"}),
            scan(pat + "*.TXT", 256, 'P'));
  EXPECT_EQ((std::vector<std::string>{"T\\a.txt", "T\\.hid\\h.txt", "T\\sub\\b.txt"}),
            scan(pat + "*.TXT", 1, 'P'));
  // Directories, hidden files and "." and ".." only when selected.
  std::vector<std::string> all = scan(pat + "*", 0, 'N', 0xFFFFFFFFu);
  EXPECT_EQ((std::vector<std::string>{"T\\.", "T\\..", "T\\.hid", "T\\.hidden",
                                      "T\\LongFileName.text", "T\\a.txt", "T\\ro.dat", "T\\sub"}),
            all);
  // A sorted scan that selects nothing ends at once.
  EXPECT_TRUE(scan(pat + "*.NONE", 256, 'S').empty());
  // ".." above the root, and a drive that does not answer, give nothing.
  EXPECT_TRUE(scan("C:\\..\\T\\*", 0, 0).empty());
  EXPECT_TRUE(scan("Q:\\T\\*", 0, 0).empty());
}

TEST(DirScan, EntryFields) {
  fs::path root = fs::path(fiotest::scratch()) / "F";
  fs::create_directories(root);
  touchFile(root / "ro.dat", "abc");
  ::chmod((root / "ro.dat").c_str(), 0444);
  fcb* f = fcbnew();
  std::string pattern = programPath(root.string()) + "RO.DAT";
  f->pattern = pattern.data();
  f->selattrs = kDirDefaultSelection;
  ffc* e = dirstart(f);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(3, e->filesize);
  EXPECT_EQ(kAtArchive | kAtReadOnly | 0x21u, e->attrs);
  EXPECT_STREQ("ro      ", e->ddname);
  EXPECT_STREQ("dat", e->ext);
  EXPECT_STREQ("ro.dat", e->fnx);
  EXPECT_EQ(nullptr, dirnext(f));
}

}  // namespace
