#include "model/job.h"

#include "core/reset.h"

namespace rsf {
DriverState drv;

namespace {
// The include levels are given back by the control-input reset, which runs
// first.
void resetJob() { drv = DriverState{}; }
const bool jobReset = registerReset(Layer::Model, resetJob);
}  // namespace
}  // namespace rsf
