#include "compiler/ctlinput.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/diag.h"
#include "core/reset.h"
#include "core/storage.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "platform/paths.h"
#include "platform/textfile.h"

namespace rsf {

bool lineTooLong = false;

namespace {

// Control text in the line buffer: bytes 10..526, the last one for the
// terminating zero, so 516 characters including the newline; byte 527 is
// the end-of-input flag.
constexpr int kLineRoom = kLineMaxChars;
static_assert(kLineText + kLineRoom + 1 == kLineEofFlag);
constexpr int kMaxPathEntry = 243;
constexpr int kMaxIncludeDepth = 32;  // include levels open at once

char* lineText() { return reinterpret_cast<char*>(cmw + kLineBuf) + kLineText; }

std::FILE* tryOpen(const std::string& path) {
  return path.empty() ? nullptr : openTextRead(path.c_str());
}

// Gives back every include level with its saved text and name, closing the
// files INCLUDE opened; the base level's stream is standard input or the
// caller's and stays open.
void resetControlInput() {
  for (ii* l = drv.baseLevel; l != nullptr;) {
    ii* inner = l->inner;
    if (l != drv.baseLevel && l->stream != nullptr) closeText(l->stream);
    if (l->savedText != nullptr) kelgfree(l->savedText, "iibf");
    if (l->fileName != nullptr) kelgfree(l->fileName, "iifn");
    kelgfree(l, "ii");
    l = inner;
  }
  drv.baseLevel = drv.currentLevel = nullptr;
  lineTooLong = false;
}
const bool controlInputReset = registerReset(Layer::Compiler, resetControlInput);

}  // namespace

void openBaseLevel() {
  ii* b = static_cast<ii*>(kelgcore(int32_t(sizeof(ii)), 0, "ii"));
  b->stream = stdin;
  b->fileName = static_cast<char*>(kelgcore(6, 0, "iifn"));
  std::memcpy(b->fileName, "stdin", 6);
  drv.baseLevel = drv.currentLevel = b;
}

// ---- file search ---------------------------------------------------------------

std::FILE* searchFile(const char* name) {
  std::string n(name);
  if (std::FILE* f = tryOpen(n)) return f;
  // An installed program keeps its data files in ../share/recsift beside
  // its own directory; a build tree keeps them in the program's directory.
  char dir[1024];
  std::string progDir;
  if (programDirectory(dir, int(sizeof dir)) > 0) {
    progDir = dir;
  } else if (drv.programPath != nullptr) {
    std::string p(drv.programPath);
    size_t slash = p.find_last_of('/');
    if (slash != std::string::npos) progDir = p.substr(0, slash + 1);
  }
  if (!progDir.empty()) {
    if (std::FILE* f = tryOpen(progDir + n)) return f;
    if (std::FILE* f = tryOpen(progDir + "../share/recsift/" + n)) return f;
  }
  if (const char* path = std::getenv("PATH")) {
    std::string_view all(path);
    size_t pos = 0;
    while (pos <= all.size()) {
      size_t colon = all.find(':', pos);
      size_t end = colon == std::string_view::npos ? all.size() : colon;
      std::string_view entry = all.substr(pos, end - pos);
      pos = end + 1;
      if (!entry.empty()) {
        if (entry.size() > size_t(kMaxPathEntry)) {
          std::fprintf(diag(), "\n       Path entry > %d bytes has been ignored: %.*s",
                       kMaxPathEntry, kMaxPathEntry + 1, entry.data());
        } else {
          std::string cand(entry);
          if (cand.back() != '/') cand += '/';
          if (std::FILE* f = tryOpen(cand + n)) return f;
        }
      }
      if (colon == std::string_view::npos) break;
    }
  }
  std::fprintf(diag(), "Error: %s file not found.\n", name);
  return nullptr;
}

ii* openIncludeLevel(const char* name, int32_t len) {
  ii* cur = drv.currentLevel;
  if (cur == nullptr) {
    openBaseLevel();
    cur = drv.currentLevel;
  }
  // A file that includes itself, directly or through others, would open
  // levels until the process has no file handles left (and then not even
  // the message file could be read): the nesting has a limit.
  int depth = 0;
  for (ii* l = cur; l->outer != nullptr; l = l->outer) ++depth;
  if (depth >= kMaxIncludeDepth) {
    errnote(171);
    return nullptr;
  }
  ii* lvl = cur->inner;
  if (lvl != nullptr) {
    closeText(lvl->stream);
    lvl->stream = nullptr;
    kelgfree(lvl->savedText, "iibf");
    lvl->savedLength = 0;
    kelgfree(lvl->fileName, "iifn");
  } else {
    lvl = static_cast<ii*>(kelgcore(int32_t(sizeof(ii)), 0, "ii"));
    lvl->outer = cur;
    cur->inner = lvl;
  }
  if (len < 1) {
    if (lvl->stream == nullptr) errnote(156);
    return lvl;
  }
  char* fn = static_cast<char*>(kelgcore(len + 1, 0, "iifn"));
  std::memcpy(fn, name, size_t(len));
  fn[len] = '\0';
  if (len > 0 && fn[len - 1] == '\n') fn[--len] = '\0';
  if (len > 0 && fn[len - 1] == '\r') fn[--len] = '\0';
  for (char* p = fn; *p != '\0'; ++p)
    if (*p == '/') *p = '\\';
  lvl->fileName = fn;
  char native[1024];
  if (len < 1 || nativePath(fn, native, sizeof native) < 0 ||
      (lvl->stream = openTextRead(native)) == nullptr)
    errnote(156);
  return lvl;
}

int32_t readControlLine(ii* level) {
  char* buf = lineText();
  int32_t len = 0;
  bool continued = false;
  lineTooLong = false;
  for (;;) {
    bool tooLong = false;
    int got = readTextLine(level->stream, buf + len, kLineRoom - len, &tooLong);
    if (got == 0) {
      if (!continued) return -1;
      break;
    }
    if (!continued && got == 1 && (buf[0] == 0x1A || buf[0] == 0x1C)) continue;
    ++drv.controlLineCount;
    if (tooLong) lineTooLong = true;
    len += got;
    if (len >= 2 && buf[len - 1] == '\n' && buf[len - 2] == '\r') {
      buf[len - 2] = '\n';
      --len;
    }
    if (len >= 2 && buf[len - 1] == '\n' && buf[len - 2] == '\\' && kLineRoom - (len - 2) >= 3) {
      len -= 2;
      continued = true;
      continue;
    }
    break;
  }
  if (len == 0 || buf[len - 1] != '\n') {
    if (len > 0 && buf[len - 1] == '\r') {
      buf[len - 1] = '\n';
    } else {
      buf[len++] = '\n';
    }
  }
  buf[len] = '\0';
  return len;
}

}  // namespace rsf
