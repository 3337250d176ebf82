// Keyed lookups against a full sequential scan: writes a fixed file of
// 1,000,000 records of 80 bytes with ascending 10-byte keys, then answers
// 1,000 random READ ... KEY requests through kelfio and reports the read
// calls and bytes the process issued per lookup (from /proc/self/io), the
// index nodes built and the lookups per second; then answers a sample of the
// same keys by reading the file from its start to the key, as a run
// without keyed access must, and reports the same figures; and last one
// full pass over the file that matches all the keys on its way.
//
// Usage: keyed_bench [scratch-folder [blksize]]   (defaults: $TMPDIR or /tmp, 2048)
// The file is removed afterwards; the page cache is warm for both.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/storage.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"

namespace {

using namespace rsf;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 1000000;
constexpr int kLrecl = 80;
constexpr int kKeyLen = 10;
constexpr int kLookups = 1000;
constexpr int kScanSample = 20;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Io {
  long long calls = 0;
  long long bytes = 0;
};

Io processIo() {
  Io io;
  std::ifstream in("/proc/self/io");
  std::string name;
  long long v = 0;
  while (in >> name >> v) {
    if (name == "syscr:") io.calls = v;
    if (name == "rchar:") io.bytes = v;
  }
  return io;
}

std::string keyOf(long long i) {
  char k[16];
  std::snprintf(k, sizeof k, "K%09lld", 2 * i);
  return k;
}

ffc* makeFile(fcb* f, const std::string& native, uint8_t opentype, int32_t blksize, bool keyed) {
  f->curffc = nullptr;
  ffc* c = ffcnew(f);
  std::strcpy(c->name, "MASTER");
  c->dsn = static_cast<char*>(kelgcore(kDsnSize, 0, "dsn"));
  std::snprintf(c->dsn, kDsnSize, "C:%s", native.c_str());
  for (char* p = c->dsn; *p; ++p)
    if (*p == '/') *p = '\\';
  c->fileopts = kFoDsnName | kFoReset;
  c->recfm = kRecfmF;
  c->opentype = opentype;
  c->lrecl = kLrecl;
  c->blksize = blksize;
  c->rdwopts = kRoNoRdw;
  if (keyed) {
    c->keypos = 0;
    c->keylen = kKeyLen;
    c->keyflags = kKfKeypos | kKfKeylen;
    c->accessopts = kAoKey;
    c->keepopen = kKoStart | kKoKeepOpen;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = argc > 1 ? argv[1] : (tmp != nullptr ? tmp : "/tmp");
  const int32_t blksize = argc > 2 ? std::atoi(argv[2]) : 2048;
  dir += "/rsf_keyed_bench";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/master.dat";

  fcb* f = fcbnew();
  {
    ffc* out = makeFile(f, path, kOpenOutput, 32000, false);
    std::string rec(kLrecl, ' ');
    for (long long i = 0; i < kRecords; ++i) {
      std::string k = keyOf(i);
      std::memcpy(rec.data(), k.data(), kKeyLen);
      std::snprintf(rec.data() + kKeyLen, 20, " rec %lld", i);
      rec[std::strlen(rec.c_str())] = ' ';
      out->reclen = kLrecl;
      f->curffc = out;
      if (kelfio(f, kFioWrite, reinterpret_cast<unsigned char*>(rec.data()), kLrecl) == nullptr) return 1;
    }
    f->curffc = out;
    kelfio(f, kFioClose, nullptr, 0);
  }

  std::mt19937_64 rng(20261225);
  std::vector<std::string> keys;
  for (int i = 0; i < kLookups; ++i) keys.push_back(keyOf(static_cast<long long>(rng() % kRecords)));

  // Keyed: two rounds of the same keys, the second over the tree the first
  // built.
  ffc* in = makeFile(f, path, kOpenInput, blksize, true);
  f->curffc = in;
  kelfio(f, kFioOpen, nullptr, 0);
  std::printf("file: %d records of %d bytes (%.0f MB), buffer %d bytes, %d random keys\n\n", kRecords, kLrecl,
              double(kRecords) * kLrecl / 1e6, in->blksize, kLookups);
  std::printf("%-34s %12s %14s %14s %10s\n", "method", "lookups/s", "reads/lookup", "KB/lookup", "nodes");
  for (int round = 0; round < 2; ++round) {
    Io a = processIo();
    auto t0 = Clock::now();
    for (const std::string& k : keys) {
      in->keyarg = reinterpret_cast<const unsigned char*>(k.data());
      in->keyarglen = kKeyLen;
      f->curffc = in;
      unsigned char* r = kelfio(f, kFioReadKey, nullptr, 0);
      if (r == nullptr || std::memcmp(r, k.data(), kKeyLen) != 0) {
        std::fprintf(stderr, "lookup of %s failed (%s)\n", k.c_str(), f->msg != nullptr ? f->msg : "EOF");
        return 1;
      }
    }
    auto t1 = Clock::now();
    Io b = processIo();
    std::printf("%-34s %12.0f %14.1f %14.1f %10d\n", round == 0 ? "KEY, index built as it goes" : "KEY, same keys again",
                kLookups / seconds(t0, t1), double(b.calls - a.calls) / kLookups,
                double(b.bytes - a.bytes) / 1024.0 / kLookups, in->ixcount);
  }
  f->curffc = in;
  kelfio(f, kFioClose, nullptr, 0);

  // Sequential: read from the start to the key, for a sample of the keys.
  Io a = processIo();
  auto t0 = Clock::now();
  for (int i = 0; i < kScanSample; ++i) {
    ffc* seq = makeFile(f, path, kOpenInput, blksize, false);
    f->curffc = seq;
    for (;;) {
      f->curffc = seq;
      unsigned char* r = kelfio(f, kFioRead, nullptr, 0);
      if (r == nullptr) return 1;
      if (std::memcmp(r, keys[size_t(i)].data(), kKeyLen) == 0) break;
    }
    f->curffc = seq;
    kelfio(f, kFioClose, nullptr, 0);
  }
  auto t1 = Clock::now();
  Io b = processIo();
  std::printf("%-34s %12.1f %14.1f %14.1f %10s\n", "sequential scan to the key", kScanSample / seconds(t0, t1),
              double(b.calls - a.calls) / kScanSample, double(b.bytes - a.bytes) / 1024.0 / kScanSample, "-");

  // One full pass matching every key on the way (the keys sorted): the
  // batch alternative to keyed reads. Figures per key.
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  a = processIo();
  t0 = Clock::now();
  ffc* pass = makeFile(f, path, kOpenInput, blksize, false);
  size_t next = 0;
  for (;;) {
    f->curffc = pass;
    unsigned char* r = kelfio(f, kFioRead, nullptr, 0);
    if (r == nullptr) break;
    while (next < sorted.size() && std::memcmp(r, sorted[next].data(), kKeyLen) == 0) ++next;
  }
  t1 = Clock::now();
  b = processIo();
  if (next != sorted.size()) return 1;
  std::printf("%-34s %12.0f %14.1f %14.1f %10s\n", "one full scan matching all keys", kLookups / seconds(t0, t1),
              double(b.calls - a.calls) / kLookups, double(b.bytes - a.bytes) / 1024.0 / kLookups, "-");
  std::filesystem::remove_all(dir);
  return 0;
}
