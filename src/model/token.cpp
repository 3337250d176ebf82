#include "model/token.h"

namespace rsf {
TokenizerState tokState;
}  // namespace rsf
