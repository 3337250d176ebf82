#include "engine/runloop.h"

namespace rsf {

int32_t runMode = kModeNormal;
bool eojRequested = false;
bool abnormalEnd = false;

}  // namespace rsf
