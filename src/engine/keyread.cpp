#include "engine/keyread.h"

#include <cstdint>

#include "core/numeric.h"
#include "engine/convert.h"
#include "engine/lendisp.h"
#include "fio/ffc.h"
#include "fio/kelfio.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"

namespace rsf {

namespace {

// The number in the resolved address field as its type (the high nibble of
// the statement's conversion code) says, through the conversion engine into
// an 8-byte binary cell: 0 done; 1 no number of that type. Addresses are
// binary, packed or character numbers; no other type gives one.
int addressValue(const StatementNode* s, const FieldRef* r, int64_t* out) {
  if ((r->posFlags & kFrValueOf) != 0) {
    *out = r->lenValue;
    return 0;
  }
  const unsigned char* p = resolved.address;
  const int32_t n = resolved.length;
  if (p == nullptr || n < 1) return 1;
  const int type = s->arg >> 4;
  if (type != kTypeBinary && type != kTypePacked && type != kTypeChar) return 1;
  unsigned char cell[8];
  if (convertField(type * 16 + 2, p, n, cell, 8, nullptr, false) != 0) return 1;
  return binload64(out, cell, 8);
}

// Record n of a file of lrecl-byte records begins at (n - 1) x lrecl. A
// number too large for an address points past any file's end.
int64_t recordAddress(int64_t n, int32_t lrecl) {
  if (lrecl <= 0) return 0;
  const int64_t k = n - 1;
  if (k > INT64_MAX / lrecl) return INT64_MAX;
  if (k < INT64_MIN / lrecl) return -1;
  return k * lrecl;
}

}  // namespace

bool keyedRead(const StatementNode* s) {
  return (s->flags & kNfKeyGe) != 0 || (s->cflags & kCfKeyEqual) != 0 ||
         (s->rflags & (kRfRba | kRfRecNo)) != 0;
}

int keyedRequest(StatementNode* s, ffc* f) {
  int code;
  if ((s->rflags & (kRfRba | kRfRecNo)) != 0) {
    if (s->op2 == nullptr || lendisp(s->op2) == nullptr) {
      errnote(542);
      return 0;
    }
    int64_t v = 0;
    if (addressValue(s, s->op2, &v) != 0) {
      errnote(544);
      return 0;
    }
    f->rba = (s->rflags & kRfRecNo) != 0 ? recordAddress(v, f->lrecl) : v;
    code = kFioReadRba;
  } else {
    if (s->op2 == nullptr || lendisp(s->op2) == nullptr) {
      errnote(545);
      return 0;
    }
    f->keyarg = resolved.address;
    f->keyarglen = resolved.length;
    code = (s->flags & kNfKeyGe) != 0 ? kFioReadKge : kFioReadKey;
  }
  // A START positions once; later executions read on sequentially.
  if ((s->flags & kNfStartPos) != 0) {
    s->flags &= uint8_t(~kNfKeyGe);
    s->cflags &= uint8_t(~kCfKeyEqual);
    s->rflags &= uint8_t(~(kRfRba | kRfRecNo));
  }
  return code;
}

}  // namespace rsf
