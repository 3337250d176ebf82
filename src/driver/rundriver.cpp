#include "driver/rundriver.h"
extern "C" int rsfcall(const char*, void**) noexcept;
namespace rsf {
int runDriver(int, char**) { return rsfcall("BR14", nullptr) == -1 ? 0 : 1; }
}  // namespace rsf
