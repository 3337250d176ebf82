#include "engine/condeval.h"

namespace rsf {

CondState condState;
int32_t maskTruncCount = 0;

}  // namespace rsf
