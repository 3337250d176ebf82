// Reads arbitrary bytes as a file read by key and by address: a mix of
// equal-key, not-lower-key and addressed requests with random arguments,
// sequential reads between them and closes that drop the index. The head of
// the input chooses the record format, LRECL, BLKSIZE, the key's place and
// length and the requests; the rest is the file. Records handed out must lie
// in the buffer or the caller's area; any crash or sanitizer report is a
// fault, messages are expected.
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

const std::string& scratch() {
  static const std::string path = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("rsf_fuzz_keyed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    // The reports go to standard output; keep them out of the fuzzer's log.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return (p / "in.dat").string();
  }();
  return path;
}

struct Variant {
  uint8_t recfm;
  uint8_t streamflags;
  int eol;  // 0 built-in scan, 1 given text, 2 EOL=NO
  uint8_t rdwopts;
};

const Variant kVariants[] = {
    {kRecfmF, 0, 0, 0},        {kRecfmV, 0, 0, 0},         {kRecfmV, kSfNoBdw, 0, 0},
    {kRecfmV, 0, 0, kRoNoRdw}, {kRecfmV, kSfNoBdw, 0, kRoNoRdw}, {kRecfmU, 0, 0, 0},
    {kRecfmU, 0, 1, 0},        {kRecfmU, 0, 2, 0},         {kRecfmV2, 0, 0, kRoNoRdw},
};
constexpr int kVariantCount = int(sizeof kVariants / sizeof kVariants[0]);

char kEolText[] = "\r\n!";

// One request: its code and 9 bytes of argument.
constexpr size_t kRequestSize = 10;
constexpr size_t kHeadSize = 6;

// The file record is made once and reset for every input, so that a long
// session does not grow its tracked storage.
ffc* makeFile(fcb* f, const Variant& v) {
  static ffc* slot = nullptr;
  ffc* c = fuzz::resetSlot(f, &slot);
  std::strcpy(c->name, "K");
  std::snprintf(c->dsn, kDsnSize, "C:%s", scratch().c_str());
  for (char* p = c->dsn; *p; ++p)
    if (*p == '/') *p = '\\';
  c->fileopts = kFoDsnName;
  c->recfm = v.recfm;
  c->opentype = kOpenInput;
  c->streamflags = v.streamflags;
  c->rdwopts = v.rdwopts;
  c->dwlen = v.recfm == kRecfmV ? 4 : v.recfm == kRecfmV2 ? 2 : 0;
  if (v.recfm == kRecfmU) {
    if (v.eol == 1) {
      c->eol = kEolText;
      c->eollen = 3;
    } else if (v.eol == 0) {
      c->eollen = 2;
    }
  }
  return c;
}

void check(const ffc* c, const unsigned char* r, const unsigned char* area, int32_t areaSize) {
  if (r == nullptr) return;
  if (c->reclen < 0) std::abort();
  if (r == area) {
    if (c->reclen > areaSize) std::abort();
    return;
  }
  if (c->buf == nullptr || r < c->buf || r + c->reclen > c->buf + c->blksize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeadSize) return 0;
  const Variant& v = kVariants[data[0] % kVariantCount];
  const int32_t lrecl = 1 + data[1] % 64;
  const int32_t blksize = data[2] < 64 ? 0 : lrecl + 4 + data[2] % 200;
  const int32_t keypos = data[3] % 12;
  const int32_t keylen = data[4] % 12;  // 0: no key, addresses only
  size_t requests = 1 + data[5] % 24;
  if ((size - kHeadSize) / kRequestSize < requests) requests = (size - kHeadSize) / kRequestSize;
  const uint8_t* req = data + kHeadSize;
  const uint8_t* body = req + requests * kRequestSize;
  const size_t bodySize = size - size_t(body - data);
  {
    std::ofstream o(scratch(), std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(body), std::streamsize(bodySize));
  }

  static fcb* f = fcbnew();
  ffc* c = makeFile(f, v);
  c->lrecl = lrecl;
  c->blksize = blksize;
  c->accessopts = kAoRba | kAoFill;
  c->fill = ' ';
  c->keepopen = kKoStart | kKoKeepOpen;
  if (keylen > 0) {
    c->keypos = keypos;
    c->keylen = keylen;
    c->keyflags = kKfKeypos | kKfKeylen;
    c->accessopts |= kAoKey;
  }
  static unsigned char area[512];
  static unsigned char key[16];
  for (size_t i = 0; i < requests; ++i) {
    const uint8_t* q = req + i * kRequestSize;
    const bool useArea = (q[0] & 0x80) != 0;
    int code = kFioRead;
    switch (q[0] % 8) {
      case 0:
      case 1:
        code = kFioReadKey;
        break;
      case 2:
        code = kFioReadKge;
        break;
      case 3:
      case 4: {
        code = kFioReadRba;
        int64_t raw = 0;
        std::memcpy(&raw, q + 2, sizeof raw);
        // Mostly addresses in and just past the file; now and then anything.
        c->rba = (q[1] & 0xC0) == 0xC0 ? raw : int64_t(uint64_t(raw) % (bodySize + 16));
        break;
      }
      case 5:
        code = kFioClose;
        break;
      default:
        break;
    }
    if (code == kFioReadKey || code == kFioReadKge) {
      // A key made of the request's bytes, or one taken from the file.
      const int32_t len = q[1] % 16;
      if ((q[1] & 0x10) && bodySize > 0) {
        const size_t from = size_t(q[2] | q[3] << 8) % bodySize;
        const size_t n = bodySize - from < size_t(len) ? bodySize - from : size_t(len);
        std::memset(key, 0, sizeof key);
        std::memcpy(key, body + from, n);
      } else {
        std::memcpy(key, q + 2, 8);
        std::memcpy(key + 8, q + 2, 8);
      }
      c->keyarg = key;
      c->keyarglen = len;
    }
    f->curffc = c;
    unsigned char* r = kelfio(f, code, useArea ? area : nullptr, int32_t(sizeof area));
    if (code != kFioClose) check(c, r, useArea ? area : nullptr, int32_t(sizeof area));
    f->msg = nullptr;
  }
  f->curffc = c;
  kelfio(f, kFioClose, nullptr, 0);
  f->msg = nullptr;
  return 0;
}
