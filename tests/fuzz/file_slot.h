// Shared by the fuzz targets that drive file records directly: one ffc per
// slot, made on first use and reset for every input, so that a long session
// does not grow its tracked storage. The reset gives back the buffer and the
// header block, keeps the chain links and the dsn block, and leaves every
// other field zero for the caller to fill in.
#pragma once

#include "core/storage.h"
#include "fio/ffc.h"

namespace fuzz {

inline rsf::ffc* resetSlot(rsf::fcb* f, rsf::ffc** slot) {
  using namespace rsf;
  if (*slot == nullptr) {
    f->curffc = nullptr;
    *slot = ffcnew(f);
  }
  ffc* c = *slot;
  if (c->buf != nullptr) kelgfree(c->buf, "ffbf");
  if (c->mfhdr != nullptr) kelgfree(c->mfhdr, "mfhdr");
  char* dsn = c->dsn;
  ffc* next = c->next;
  ffc* prev = c->prev;
  *c = ffc{};
  c->next = next;
  c->prev = prev;
  c->dsn = dsn != nullptr ? dsn : static_cast<char*>(kelgcore(kDsnSize, 0, "dsn"));
  return c;
}

}  // namespace fuzz
