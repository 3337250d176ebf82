// A fresh process state for compiling control statements one at a time, the
// way the run driver hands them over: the text in the line and statement
// buffers, tokenized with the separator, compiled, left-over tokens noted
// as error 45.
#pragma once
#include <unistd.h>

#include <cstring>
#include <string>

#include "compiler/filedef.h"
#include "compiler/filename.h"
#include "compiler/nodeprint.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "compiler/verbs.h"
#include "core/reset.h"
#include "core/storage.h"
#include "model/job.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"
#include "model/token.h"
#include "model/errors.h"

namespace stmttest {

// The current directory of C: as the program writes it: "C:" and the
// working directory with backslashes, ending in a backslash.
inline std::string cwdBase() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return "";
  std::string s = std::string("C:") + buf;
  for (char& c : s)
    if (c == '/') c = '\\';
  if (s.back() != '\\') s += '\\';
  return s;
}

inline void freshCompiler() {
  using namespace rsf;
  resetProcessState();
  cmw = static_cast<unsigned char*>(kelgcore(kCmwSize, ' ', "cmw"));
  std::memset(cmw + kRunState, 0, kCmwSize - kRunState);
  rsSetBE(kRsRetcd, 52);
  rsByte(kRsSeparator) = '!';
  rsByte(kRsWorkFill) = ' ';
  rsByte(kRsDefaultFill) = ' ';
  rsByte(kRsBannerFlags) = kBannerOn;
  rsByte(kRsFileDefaults) = kDefaultNoRdw;
  initPointerNames();
  lstSetName("/dev/null");
  drv.argCount = 1;
  drv.controlLineCount = 1;
}

struct Compiled {
  int number;  // compileStatement's result
  int error;   // pending error after the statement (45 for left-over tokens)
};

// Compiles one statement (no separator inside). commandLine: as if the
// statement came from the command line (control-line counter 0).
inline Compiled compileText(const std::string& text, bool commandLine = false) {
  using namespace rsf;
  drv.controlLineCount = commandLine ? 0 : drv.controlLineCount + 1;
  std::string line = text + "\n";
  std::memset(cmw + kLineBuf, ' ', kLineBufLen);
  std::memcpy(cmw + kLineBuf + kLineText, line.c_str(), line.size() + 1);
  std::memcpy(cmw + kStmtBuf, line.c_str(), line.size() + 1);
  errnote(0);
  tokenize(reinterpret_cast<char*>(cmw + kStmtBuf), static_cast<char>(rsByte(kRsSeparator)));
  Compiled r{};
  r.number = compileStatement();
  if (tokState.tokensLeft > 0) errnote(45);
  r.error = pendingError();
  errnote(0);
  return r;
}

}  // namespace stmttest
