/*
 * Opens, reads and closes C text streams and finds the program's directory through /proc, keeping
 * no state between calls.
 */
#include "platform/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rsf {

std::FILE* openTextRead(const char* nativePath) {
  std::FILE* f = std::fopen(nativePath, "rb");
  if (f == nullptr) return nullptr;
  struct stat st;
  // Opening a directory for reading can succeed, with only the later reads failing.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    // Set after fclose, which may itself change errno.
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

int readTextLine(std::FILE* s, char* dst, int max, bool* tooLong) {
  *tooLong = false;
  int n = 0;
  int c;
  while ((c = getc(s)) != EOF) {
    if (c == '\n') {
      // Text stops at max - 1 bytes, so this always fits: with max 100, 99 characters and the line
      // feed fill dst, without a terminating zero.
      dst[n++] = '\n';
      return n;
    }
    if (n < max - 1) {
      dst[n++] = char(c);
    } else if (c == '\r' && !*tooLong) {
      // A carriage return that ends a full line is its line end, as the
      // line feed alone would be: the line fits.
      int d = getc(s);
      if (d == '\n') {
        dst[n++] = '\n';
        return n;
      }
      if (d != EOF) ungetc(d, s);
      *tooLong = true;
    } else {
      *tooLong = true;
    }
  }
  return n;
}

std::FILE* openTextWrite(const char* nativePath) { return std::fopen(nativePath, "wb"); }

int programDirectory(char* out, int size) {
  if (size < 2) return -1;
  ssize_t n = readlink("/proc/self/exe", out, size_t(size - 1));
  // readlink cuts silently, so a full buffer counts as too small: with size 16, 14 bytes pass and
  // 15 fail.
  if (n <= 0 || n >= size - 1) return -1;
  out[n] = '\0';
  char* slash = std::strrchr(out, '/');
  if (slash == nullptr) return -1;
  slash[1] = '\0';
  return int(slash + 1 - out);
}

void closeText(std::FILE* s) {
  if (s == nullptr || s == stdin || s == stdout || s == stderr) return;
  std::fclose(s);
}

}  // namespace rsf
