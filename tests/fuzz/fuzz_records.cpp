// Reads arbitrary bytes through the record readers where the bytes come
// from a stream rather than a file: in-stream card data read line by line
// (ended by a "/*" line), and a standard stream read in blocks, in every
// record format. Then it reads the bytes as a disk file opened for update
// and rewrites every record it got in place with its bytes inverted. The
// first byte picks LRECL, the second BLKSIZE, the third the format and
// switches. Any crash or sanitizer report is a fault; messages (on standard
// output, sent to /dev/null) are expected.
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

const std::string &scratchFile() {
  static const std::string path = [] {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() /
        ("rsf_fuzz_records_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
      std::abort();
    return (p / "upd.dat").string();
  }();
  return path;
}

constexpr uint8_t kFormats[] = {kRecfmF, kRecfmV, kRecfmU, kRecfmV2, kRecfmMfv};

// One ffc, made once and reset for every run so that tracked storage does
// not grow over a long session.
ffc *resetFile(fcb *f, uint8_t recfm, uint8_t opentype) {
  static ffc *slot = nullptr;
  ffc *c = fuzz::resetSlot(f, &slot);
  c->recfm = recfm;
  c->opentype = opentype;
  c->dwlen = recfm == kRecfmV                            ? 4
             : (recfm == kRecfmV2 || recfm == kRecfmMfv) ? 2
                                                         : 0;
  c->eollen = recfm == kRecfmU ? 2 : 0;
  c->fill = ' ';
  f->curffc = c;
  return c;
}

// Reads until end of file or failure; with update, rewrites each record.
void readAll(fcb *f, ffc *c, bool useArea, bool update) {
  static unsigned char area[2048];
  for (int n = 0; n < 4000; ++n) {
    f->curffc = c;
    unsigned char *r =
        kelfio(f, kFioRead, useArea ? area : nullptr, int32_t(sizeof area));
    if (r == nullptr)
      break;
    if (c->reclen < 0)
      std::abort();
    if (r != area && (r < c->buf || r + c->reclen > c->buf + c->blksize))
      std::abort();
    if (update && c->reclen > 0) {
      static unsigned char rec[2048];
      int32_t len =
          c->reclen < int32_t(sizeof rec) ? c->reclen : int32_t(sizeof rec);
      for (int32_t i = 0; i < len; ++i)
        rec[i] = static_cast<unsigned char>(~r[i]);
      c->reclen = len;
      if (kelfio(f, kFioUpdate, rec, len) == nullptr)
        break;
    }
  }
  f->curffc = c;
  kelfio(f, kFioClose, nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3)
    return 0;
  static fcb *f = fcbnew();
  const int32_t lrecl = 1 + data[0] % 96;
  const int32_t blksize = data[1] < 128 ? 0 : lrecl + 4 + data[1] % 300;
  const uint8_t recfm = kFormats[data[2] % 5];
  const bool useArea = (data[2] & 0x08) != 0;
  const bool noBdw = (data[2] & 0x10) != 0;
  const bool noRdw = (data[2] & 0x20) != 0;
  const bool fill = (data[2] & 0x40) != 0;
  const uint8_t *body = data + 3;
  const size_t n = size - 3;
  auto setUp = [&](ffc *c) {
    c->lrecl = lrecl;
    c->blksize = blksize;
    if (noBdw && recfm == kRecfmV)
      c->streamflags |= kSfNoBdw;
    if (noRdw && recfm != kRecfmU && recfm != kRecfmF)
      c->rdwopts |= kRoNoRdw;
    if (fill)
      c->accessopts |= kAoFill;
    c->tabs = (data[2] & 0x80) != 0 ? 8 : 0;
  };

  // In-stream card data: text lines, one per refill, ended by "/*".
  {
    std::FILE *s = fmemopen(const_cast<uint8_t *>(body), n == 0 ? 1 : n, "rb");
    if (s == nullptr)
      return 0;
    ffc *c = resetFile(f, kRecfmU, kOpenInput);
    setUp(c);
    std::strcpy(c->name, "CARD");
    std::memcpy(c->ddname, "CARD    ", 8);
    c->streamflags |= kSfCard | kSfText;
    c->stream = s;
    readAll(f, c, useArea, false);
    std::fclose(s);
  }
  // A standard stream read in blocks, in the format picked.
  {
    std::FILE *s = fmemopen(const_cast<uint8_t *>(body), n == 0 ? 1 : n, "rb");
    if (s == nullptr)
      return 0;
    ffc *c = resetFile(f, recfm, kOpenInput);
    setUp(c);
    std::strcpy(c->name, "SYSIN");
    c->streamflags |= kSfStream;
    c->stream = s;
    readAll(f, c, useArea, false);
    std::fclose(s);
  }
  // A disk file opened for update: every record read is rewritten in place.
  {
    const std::string &path = scratchFile();
    {
      std::ofstream o(path, std::ios::binary | std::ios::trunc);
      o.write(reinterpret_cast<const char *>(body), std::streamsize(n));
    }
    ffc *c = resetFile(f, recfm, kOpenUpdate | kOpenInsert | kOpenDelete);
    setUp(c);
    std::strcpy(c->name, "UPD");
    std::snprintf(c->dsn, kDsnSize, "C:%s", path.c_str());
    for (char *p = c->dsn; *p; ++p)
      if (*p == '/')
        *p = '\\';
    c->fileopts = kFoDsnName;
    readAll(f, c, useArea, true);
    // The rewritten file must keep its size: an update never moves bytes.
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != n && !ec)
      std::abort();
  }
  return 0;
}
