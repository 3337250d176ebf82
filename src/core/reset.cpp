#include "core/reset.h"

#include "core/logicerr.h"

namespace rsf {

namespace {

struct Entry {
  Layer layer;
  ResetFn fn;
};

// Filled by namespace-scope initializers before main; constant-initialised,
// so it is ready whichever initializer runs first.
Entry entries[kMaxResets];
int entryCount = 0;

}  // namespace

bool registerReset(Layer layer, ResetFn fn) {
  if (entryCount == kMaxResets) logicerr(1101);  // kMaxResets is too small
  // Insertion keeps the table highest layer first, stable within a layer.
  int at = entryCount;
  while (at > 0 && int(entries[at - 1].layer) < int(layer)) {
    entries[at] = entries[at - 1];
    --at;
  }
  entries[at] = Entry{layer, fn};
  ++entryCount;
  return true;
}

void resetProcessState() {
  for (int i = 0; i < entryCount; ++i) entries[i].fn();
}

}  // namespace rsf
