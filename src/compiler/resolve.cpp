/*
 * Holds the single definitions of the shared work-area and opened-file state, initially empty.
 */
#include "compiler/resolve.h"

namespace rsf {

unsigned char* workAreaBlock = nullptr;
int32_t workAreaLen = 0;
int32_t filesOpenedAtStart = 0;

}  // namespace rsf
