#include "platform/textfile.h"

namespace rsf {

std::FILE* openTextRead(const char* nativePath) { return std::fopen(nativePath, "rb"); }

std::FILE* openTextWrite(const char* nativePath) { return std::fopen(nativePath, "wb"); }

void closeText(std::FILE* s) {
  if (s == nullptr || s == stdin || s == stdout || s == stderr) return;
  std::fclose(s);
}

}  // namespace rsf
