#include "fio/dirsort.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/storage.h"

namespace rsf {

namespace {

int text(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : ""); }

}  // namespace

int direntrycmp(const ffc* a, const ffc* b, char t) {
  int c = 0;
  switch (t) {
    case 'S':
      if (a->filesize != b->filesize) return a->filesize > b->filesize ? -1 : 1;
      [[fallthrough]];  // equal sizes order as N does
    case 'N':
      if ((c = text(a->fnx, b->fnx)) != 0) return c;
      if ((c = text(a->ext, b->ext)) != 0) return c;
      return text(a->pth, b->pth);
    case 'P':
      if ((c = text(a->pth, b->pth)) != 0) return c;
      if ((c = text(a->ext, b->ext)) != 0) return c;
      return text(a->fnx, b->fnx);
    case 'D':
      // The stamps order like the times they show; newest first.
      if ((c = std::strcmp(a->stamp, b->stamp)) != 0) return -c;
      [[fallthrough]];  // equal stamps order as E does
    case 'E':
      if ((c = text(a->ext, b->ext)) != 0) return c;
      if ((c = text(a->fnx, b->fnx)) != 0) return c;
      return text(a->pth, b->pth);
    default:
      return 0;
  }
}

void dirsortlist(fcb* f) {
  char t = char(std::toupper(f->sorttype & 0xFF));
  if (f->count < 2 || std::strchr("SPEND", t) == nullptr || t == '\0') return;
  // An array of the entries' addresses, in list order and ended by null.
  auto** arr = static_cast<ffc**>(kelgcore(int32_t(sizeof(ffc*)) * (f->count + 1), 0, "tmparray"));
  int32_t n = 0;
  for (ffc* c = f->ffclist; c != nullptr && n < f->count; c = c->next) arr[n++] = c;
  std::sort(arr, arr + n, [t](const ffc* a, const ffc* b) { return direntrycmp(a, b, t) < 0; });
  f->ffclist = arr[0];
  for (int32_t i = 0; i < n; ++i) {
    arr[i]->prev = i > 0 ? arr[i - 1] : nullptr;
    arr[i]->next = i + 1 < n ? arr[i + 1] : nullptr;
  }
  kelgfree(arr, "arry");
}

}  // namespace rsf
