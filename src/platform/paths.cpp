#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rsf {

namespace {

char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }
bool isSep(char c) { return c == '\\' || c == '/'; }

// Native root directory of drive d, or null when the drive does not exist.
// C: is the root of the file system; another drive exists only while
// RSF_DRIVE_<d> names a directory.
const char* driveRoot(char d) {
  d = upper(d);
  if (d == 'C') return "/";
  if (d < 'A' || d > 'Z') return nullptr;
  char var[] = "RSF_DRIVE_X";
  var[10] = d;
  const char* root = std::getenv(var);
  if (root == nullptr || root[0] == '\0') return nullptr;
  struct stat st;
  if (::stat(root, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return root;
}

// Appends src to out[*n], turning backslashes into slashes. False when it
// does not fit (NUL included).
bool append(char* out, std::size_t size, std::size_t* n, const char* src, std::size_t len,
            bool convert) {
  if (*n + len + 1 > size) return false;
  for (std::size_t i = 0; i < len; ++i) {
    char c = src[i];
    out[(*n)++] = (convert && c == '\\') ? '/' : c;
  }
  out[*n] = '\0';
  return true;
}

// Joins a native directory and a rest, with exactly one slash between.
bool joinNative(char* out, std::size_t size, std::size_t* n, const char* dir, const char* rest) {
  std::size_t dl = std::strlen(dir);
  while (dl > 1 && dir[dl - 1] == '/') --dl;
  if (!append(out, size, n, dir, dl, false)) return false;
  while (isSep(*rest)) ++rest;
  if (*rest == '\0') return true;
  if (*n == 0 || out[*n - 1] != '/') {
    if (!append(out, size, n, "/", 1, false)) return false;
  }
  return append(out, size, n, rest, std::strlen(rest), true);
}

// The part of RSF_CURDIR_<d> below the drive's root, without leading or
// trailing separators ("" for the root itself).
void curdirBelowRoot(char d, const char** text, std::size_t* len) {
  char var[] = "RSF_CURDIR_X";
  var[11] = upper(d);
  const char* cd = std::getenv(var);
  *text = "";
  *len = 0;
  if (cd == nullptr) return;
  if (std::isalpha(static_cast<unsigned char>(cd[0])) && cd[1] == ':') cd += 2;
  while (isSep(*cd)) ++cd;
  std::size_t l = std::strlen(cd);
  while (l > 0 && isSep(cd[l - 1])) --l;
  *text = cd;
  *len = l;
}

// Names without an extension come here as "NAME." from the "name.ext"
// joining; the home file system ignored a trailing dot, this one does not.
void dropTrailingDot(char* out, std::size_t* n) {
  std::size_t start = *n;
  while (start > 0 && out[start - 1] != '/') --start;
  std::size_t comp = *n - start;
  if (comp == 0) return;
  if ((comp == 1 && out[start] == '.') || (comp == 2 && out[start] == '.' && out[start + 1] == '.'))
    return;
  while (*n > start + 1 && out[*n - 1] == '.') out[--*n] = '\0';
}

}  // namespace

char currentDrive() { return 'C'; }

bool driveExists(char d) { return driveRoot(d) != nullptr; }

int driveCurrentDir(char d, char* out, std::size_t size) {
  d = upper(d);
  if (!driveExists(d) || size < 4) return -1;
  std::size_t n = 0;
  out[n++] = d;
  out[n++] = ':';
  if (d == 'C') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return -1;
    std::size_t l = std::strlen(cwd);
    if (n + l + 2 > size) return -1;
    for (std::size_t i = 0; i < l; ++i) out[n++] = cwd[i] == '/' ? '\\' : cwd[i];
  } else {
    const char* below;
    std::size_t l;
    curdirBelowRoot(d, &below, &l);
    if (n + l + 3 > size) return -1;
    if (l > 0) out[n++] = '\\';
    for (std::size_t i = 0; i < l; ++i) out[n++] = below[i] == '/' ? '\\' : below[i];
  }
  if (out[n - 1] != '\\') out[n++] = '\\';
  out[n] = '\0';
  return int(n);
}

int nativePath(const char* path, char* out, std::size_t size) {
  std::size_t n = 0;
  if (size == 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  out[0] = '\0';
  bool ok;
  if (isSep(path[0]) && isSep(path[1])) {
    // \\server\share\rest: the share maps through RSF_UNC_<SERVER>_<SHARE>.
    const char* p = path + 2;
    const char* server = p;
    while (*p && !isSep(*p)) ++p;
    std::size_t serverLen = std::size_t(p - server);
    if (*p) ++p;
    const char* share = p;
    while (*p && !isSep(*p)) ++p;
    std::size_t shareLen = std::size_t(p - share);
    char var[600];
    if (serverLen == 0 || shareLen == 0 || 9 + serverLen + shareLen + 1 > sizeof var) {
      errno = ENOENT;
      return -1;
    }
    std::size_t v = 0;
    std::memcpy(var, "RSF_UNC_", 8);
    v = 8;
    for (std::size_t i = 0; i < serverLen; ++i) var[v++] = upper(server[i]);
    var[v++] = '_';
    for (std::size_t i = 0; i < shareLen; ++i) var[v++] = upper(share[i]);
    var[v] = '\0';
    const char* dir = std::getenv(var);
    if (dir == nullptr || dir[0] == '\0') {
      errno = ENOENT;
      return -1;
    }
    ok = joinNative(out, size, &n, dir, p);
  } else if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    const char* root = driveRoot(path[0]);
    if (root == nullptr) {
      errno = ENOENT;
      return -1;
    }
    if (isSep(path[2])) {
      ok = joinNative(out, size, &n, root, path + 2);
    } else {
      // X:rest is relative to drive X's current directory.
      char cur[4096];
      if (upper(path[0]) == 'C') {
        if (::getcwd(cur, sizeof cur) == nullptr) return -1;
      } else {
        const char* below;
        std::size_t l;
        curdirBelowRoot(path[0], &below, &l);
        std::size_t c = 0;
        cur[0] = '\0';
        if (!joinNative(cur, sizeof cur, &c, root, "") ||
            (l > 0 && (!append(cur, sizeof cur, &c, "/", 1, false) ||
                       !append(cur, sizeof cur, &c, below, l, true)))) {
          errno = ENAMETOOLONG;
          return -1;
        }
      }
      ok = joinNative(out, size, &n, cur, path + 2);
    }
  } else if (isSep(path[0])) {
    ok = joinNative(out, size, &n, "/", path);
  } else {
    ok = append(out, size, &n, path, std::strlen(path), true);
  }
  if (!ok) {
    errno = ENAMETOOLONG;
    return -1;
  }
  dropTrailingDot(out, &n);
  return int(n);
}

}  // namespace rsf
