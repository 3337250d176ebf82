// Throughput of the record I/O library: for each record format, writes a
// large file through kelfio, reads it back through kelfio (records handed
// out in place, as a copy run does), and times `cat` of the same file for
// comparison. Prints MB/s and records/s.
//
// Usage: fio_bench [scratch-folder [megabytes]]   (defaults: $TMPDIR or /tmp, 200)
// The files are removed afterwards. The page cache is warm for both kelfio
// and cat, so the figures compare the CPU cost of the two.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/storage.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "platform/process.h"

namespace {

using namespace rsf;
using Clock = std::chrono::steady_clock;

struct Format {
  const char* label;
  uint8_t recfm;
  uint8_t streamflags;
  int32_t lrecl;
  int32_t blksize;
  bool variable;  // records of varying length
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

ffc* makeFile(fcb* f, const std::string& native, const Format& fm, uint8_t opentype) {
  f->curffc = nullptr;
  ffc* c = ffcnew(f);
  std::strcpy(c->name, "BENCH");
  c->dsn = static_cast<char*>(kelgcore(kDsnSize, 0, "dsn"));
  std::snprintf(c->dsn, kDsnSize, "C:%s", native.c_str());
  for (char* p = c->dsn; *p; ++p)
    if (*p == '/') *p = '\\';
  c->fileopts = kFoDsnName | kFoReset;  // no TRUNC: records go out as given
  c->recfm = fm.recfm;
  c->opentype = opentype;
  c->lrecl = fm.lrecl;
  c->blksize = fm.blksize;
  c->streamflags = fm.streamflags;
  c->dwlen = fm.recfm == kRecfmV ? 4 : (fm.recfm == kRecfmV2 || fm.recfm == kRecfmMfv) ? 2 : 0;
  c->eollen = 2;
  c->rdwopts = kRoNoRdw;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = argc > 1 ? argv[1] : (tmp != nullptr ? tmp : "/tmp");
  const double megabytes = argc > 2 ? std::atof(argv[2]) : 200.0;
  dir += "/rsf_fio_bench";
  std::filesystem::create_directories(dir);

  const Format formats[] = {
      {"F    LRECL 100 BLKSIZE 32000", kRecfmF, 0, 100, 32000, false},
      {"F    LRECL 100 (buffer 2048)", kRecfmF, 0, 100, 0, false},
      {"V    RDW only, LRECL 204", kRecfmV, kSfNoBdw, 204, 32760, true},
      {"VB   LRECL 204 BLKSIZE 32760", kRecfmV, 0, 204, 32760, true},
      {"V2   LRECL 202", kRecfmV2, 0, 202, 32760, true},
      {"MFV  LRECL 202", kRecfmMfv, 0, 202, 32760, true},
      {"U    CR LF, LRECL 200 BLKSIZE 32768", kRecfmU, 0, 200, 32768, true},
      {"U    CR LF, LRECL 200 (buffer 2048)", kRecfmU, 0, 200, 2048, true},
  };

  // One pool of record texts, lengths 40-200, printable and without line ends.
  std::vector<std::string> pool;
  for (int i = 0; i < 997; ++i) {
    std::string r(size_t(40 + (i * 37) % 161), ' ');
    for (size_t k = 0; k < r.size(); ++k) r[k] = char('A' + (i + k) % 26);
    pool.push_back(r);
  }
  const std::string fixedRec(100, 'F');

  std::printf("%-38s %9s %10s %12s %10s %12s %10s\n", "format", "MB", "write MB/s", "write rec/s",
              "read MB/s", "read rec/s", "cat MB/s");
  for (const Format& fm : formats) {
    std::string path = dir + "/bench.dat";
    fcb* f = fcbnew();
    ffc* out = makeFile(f, path, fm, kOpenOutput);
    const double target = megabytes * 1e6;
    int64_t records = 0;
    double written = 0;
    auto t0 = Clock::now();
    while (written < target) {
      const std::string& r = fm.variable ? pool[size_t(records % int64_t(pool.size()))] : fixedRec;
      f->curffc = out;
      out->reclen = int32_t(r.size());
      if (kelfio(f, kFioWrite, reinterpret_cast<unsigned char*>(const_cast<char*>(r.data())), out->reclen) ==
          nullptr) {
        std::fprintf(stderr, "write failed\n");
        return 1;
      }
      written += double(r.size());
      ++records;
    }
    f->curffc = out;
    kelfio(f, kFioClose, nullptr, 0);
    auto t1 = Clock::now();
    const double bytes = double(std::filesystem::file_size(path));

    ffc* in = makeFile(f, path, fm, kOpenInput);
    int64_t got = 0;
    uint64_t check = 0;
    auto t2 = Clock::now();
    for (;;) {
      f->curffc = in;
      unsigned char* r = kelfio(f, kFioRead, nullptr, 0);
      if (r == nullptr) break;
      check += r[0] + uint64_t(in->reclen);
      ++got;
    }
    auto t3 = Clock::now();
    if (f->msg != nullptr || got != records) {
      std::fprintf(stderr, "%s: read %lld of %lld records (%s)\n", fm.label, static_cast<long long>(got),
                   static_cast<long long>(records), f->msg != nullptr ? f->msg : "no message");
      return 1;
    }

    std::string cmd = "cat '" + path + "' > /dev/null";
    auto t4 = Clock::now();
    runCommand(cmd.c_str());
    auto t5 = Clock::now();

    const double mb = bytes / 1e6;
    std::printf("%-38s %9.1f %10.0f %12.0f %10.0f %12.0f %10.0f\n", fm.label, mb, mb / seconds(t0, t1),
                double(records) / seconds(t0, t1), mb / seconds(t2, t3), double(got) / seconds(t2, t3),
                mb / seconds(t4, t5));
    if (check == 0) std::printf("(no records)\n");
    std::filesystem::remove(path);
  }
  std::filesystem::remove(dir);
  return 0;
}
