// Reads arbitrary bytes as a file of every record format through kelfio,
// with and without a work area, and writes what it read back out in the
// same format. The first two bytes choose LRECL and BLKSIZE so that records
// straddle refills and descriptors meet the buffer's end. Any crash or
// sanitizer report is a fault; messages are expected.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/storage.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "file_slot.h"

namespace {

using namespace rsf;

const std::string& scratch(const char* what) {
  static const std::string base = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("rsf_fuzz_fio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    // The reports go to standard output; keep them out of the fuzzer's log.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return p.string();
  }();
  static std::string in = base + "/in.dat", out = base + "/out.dat";
  return what[0] == 'i' ? in : out;
}

// The two records are made once and reset for every run, so that a long
// fuzzing session does not grow its tracked storage.
ffc* makeFile(fcb* f, ffc** slot, const std::string& native, uint8_t recfm, uint8_t opentype) {
  ffc* c = fuzz::resetSlot(f, slot);
  std::strcpy(c->name, "F");
  std::snprintf(c->dsn, kDsnSize, "C:%s", native.c_str());
  for (char* p = c->dsn; *p; ++p)
    if (*p == '/') *p = '\\';
  c->fileopts = kFoDsnName | kFoReset;
  c->recfm = recfm;
  c->opentype = opentype;
  c->dwlen = recfm == kRecfmV ? 4 : (recfm == kRecfmV2 || recfm == kRecfmMfv) ? 2 : 0;
  return c;
}

struct Variant {
  uint8_t recfm;
  uint8_t streamflags;
  int eol;  // 0 built-in scan, 1 given text, 2 EOL=NO
  uint8_t rdwopts;
};

const Variant kVariants[] = {
    {kRecfmF, 0, 0, 0},          {kRecfmV, 0, 0, 0},        {kRecfmV, 0, 0, kRoNoRdw},
    {kRecfmV, kSfNoBdw, 0, 0},   {kRecfmV2, 0, 0, kRoNoRdw}, {kRecfmMfv, 0, 0, 0},
    {kRecfmU, 0, 0, 0},          {kRecfmU, 0, 1, 0},        {kRecfmU, 0, 2, 0},
};

char kEolText[] = "\r\n!";

void runOne(const Variant& v, int32_t lrecl, int32_t blksize, bool useArea, int32_t tabs) {
  static fcb* f = fcbnew();
  static ffc* inSlot = nullptr;
  static ffc* outSlot = nullptr;
  ffc* in = makeFile(f, &inSlot, scratch("in"), v.recfm, kOpenInput);
  in->lrecl = lrecl;
  in->blksize = blksize;
  in->streamflags = v.streamflags;
  in->rdwopts = v.rdwopts;
  in->tabs = tabs;
  in->accessopts = kAoFill;
  in->fill = ' ';
  in->fileopts = kFoDsnName;
  if (v.recfm == kRecfmU) {
    if (v.eol == 1) {
      in->eol = kEolText;
      in->eollen = 3;
    } else if (v.eol == 0) {
      in->eollen = 2;
    }
  }
  ffc* out = makeFile(f, &outSlot, scratch("out"), v.recfm, kOpenOutput);
  out->lrecl = lrecl;
  out->blksize = blksize;
  out->streamflags = v.streamflags & kSfNoBdw;
  out->eollen = 2;

  static unsigned char area[4096];
  for (int n = 0; n < 5000; ++n) {
    f->curffc = in;
    in->curlrecl = 1 + n % 7;
    unsigned char* r = kelfio(f, kFioRead, useArea ? area : nullptr, int32_t(sizeof area));
    if (r == nullptr) break;
    if (in->reclen < 0) std::abort();
    if (r != area && (r < in->buf || r + in->reclen > in->buf + in->blksize)) std::abort();
    f->curffc = out;
    int32_t len = in->reclen;
    out->reclen = len;
    if (kelfio(f, kFioWrite, r, len) == nullptr) break;
  }
  f->curffc = in;
  kelfio(f, kFioClose, nullptr, 0);
  f->curffc = out;
  kelfio(f, kFioClose, nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t lrecl = 1 + data[0] % 64;
  const int32_t blksize = data[1] < 128 ? 0 : lrecl + 4 + data[1] % 200;
  {
    std::ofstream o(scratch("in"), std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
  }
  for (const Variant& v : kVariants) {
    runOne(v, lrecl, blksize, false, 0);
    runOne(v, lrecl, blksize, true, 8);
  }
  return 0;
}
