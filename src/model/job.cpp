#include "model/job.h"

namespace rsf {
DriverState drv;
}  // namespace rsf
