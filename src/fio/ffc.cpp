#include "fio/ffc.h"

#include <cstring>
#include <new>

#include "core/logicerr.h"
#include "core/storage.h"

namespace rsf {

namespace {

// A fresh record as ffcnew hands it out.
void ffcDefaults(ffc* c) {
  std::memset(c->ddname, ' ', 8);
  c->ddname[8] = '\0';
  c->fill = ' ';
  c->fileopts = kFoTrunc | kFoReset;
  c->kind = FileKind::File;
}

}  // namespace

fcb* fcbnew() {
  void* p = kelgcore(int32_t(sizeof(fcb)), 0, "fcb");
  return new (p) fcb{};
}

ffc* ffcnew(fcb* f) {
  if (f == nullptr) logicerr(4001);  // every ffc belongs to a control block
  ffc* cur = f->curffc;
  if (cur != nullptr && cur->name[0] == '\0') {
    // An unnamed record (a directory entry given up) is reused in place; it
    // keeps its place in the list.
    kelgfree(cur->fnx, "fnx");
    ffc* next = cur->next;
    ffc* prev = cur->prev;
    *cur = ffc{};
    cur->next = next;
    cur->prev = prev;
    ffcDefaults(cur);
    return cur;
  }
  void* p = kelgcore(int32_t(sizeof(ffc)), 0, "ffc");
  ffc* c = new (p) ffc{};
  ffcDefaults(c);
  if (cur == nullptr) {
    // Without a current record the new one starts the list, or ends it when
    // the list already has records.
    ffc* last = f->ffclist;
    while (last != nullptr && last->next != nullptr) last = last->next;
    if (last == nullptr) {
      f->ffclist = c;
    } else {
      last->next = c;
      c->prev = last;
    }
  } else {
    c->prev = cur;
    c->next = cur->next;
    if (cur->next != nullptr) cur->next->prev = c;
    cur->next = c;
  }
  f->curffc = c;
  return c;
}

}  // namespace rsf
