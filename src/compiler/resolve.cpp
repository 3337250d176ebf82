#include "compiler/resolve.h"

namespace rsf {

int32_t* pointerValue = nullptr;
unsigned char* pointerState = nullptr;
int32_t pointerCount = 0;
unsigned char* workAreaBlock = nullptr;
int32_t workAreaLen = 0;
int32_t descriptorSkip = 0;
int32_t filesOpenedAtStart = 0;

}  // namespace rsf
