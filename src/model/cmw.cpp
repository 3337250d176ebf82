#include "model/cmw.h"

#include "core/reset.h"
#include "core/storage.h"

namespace rsf {
unsigned char* cmw = nullptr;
RunNative runNative;

namespace {
// The block goes back; start-up takes a fresh one. What runNative points at
// belongs to the layers that made it and goes back with their state.
void resetCmw() {
  if (cmw != nullptr) kelgfree(cmw, "cmw");
  runNative = RunNative{};
}
const bool cmwReset = registerReset(Layer::Model, resetCmw);
}  // namespace
}  // namespace rsf
