#include "model/cmw.h"

namespace rsf {
unsigned char* cmw = nullptr;
RunNative runNative;
}  // namespace rsf
