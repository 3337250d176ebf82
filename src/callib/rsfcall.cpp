#include "callib/rsfcall.h"

#include <cstring>

// Every routine walks the targets after the source and writes only through
// them; nothing here keeps state or takes storage, so calls are reentrant.
namespace {

int dupString(unsigned char** args) noexcept {
  const unsigned char* src = args[0];
  const size_t n = std::strlen(reinterpret_cast<const char*>(src));
  for (unsigned char** t = args + 1; *t != nullptr; ++t) std::memcpy(*t, src, n);
  return 247;
}

int dupTwo(unsigned char** args) noexcept {
  const unsigned char* src = args[0];
  for (unsigned char** t = args + 1; *t != nullptr; ++t) std::memcpy(*t, src, 2);
  return 0;
}

int firstByte(unsigned char** args) noexcept {
  const unsigned char* src = args[0];
  for (unsigned char** t = args + 1; *t != nullptr; ++t) (*t)[0] = src[0];
  return 0;
}

}  // namespace

extern "C" int rsfcall(const char* name, unsigned char** args) noexcept {
  if (name == nullptr) return -1;
  int (*routine)(unsigned char**) noexcept = nullptr;
  if (std::strcmp(name, "DUPSTR") == 0) {
    routine = dupString;
  } else if (std::strcmp(name, "BR14") == 0 || std::strcmp(name, "DUP2") == 0) {
    routine = dupTwo;
  } else if (std::strcmp(name, "CALLTEST") == 0) {
    routine = firstByte;
  } else {
    return -1;
  }
  if (args == nullptr || args[0] == nullptr) return 0;
  return routine(args);
}
