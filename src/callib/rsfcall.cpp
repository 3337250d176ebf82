extern "C" __attribute__((visibility("default"))) int rsfcall(const char*, void**) noexcept { return -1; }
