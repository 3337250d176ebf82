#include "engine/actions.h"

namespace rsf {

ReturnEntry* returnTop = nullptr;

}  // namespace rsf
