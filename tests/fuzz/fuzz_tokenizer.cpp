// Feeds arbitrary bytes to the tokenizer (one statement in the statement
// buffer, any separator) and to the reading loop (as a control stream with
// continuation lines, several statements per line, INCLUDE and the rest).
// What is checked, under the sanitizers, is that no buffer of the common
// work area, the token list or the message store is overrun and that
// nothing crashes. The listing and the diagnostic stream go to /dev/null.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "compiler/cursor.h"
#include "compiler/filedef.h"
#include "compiler/filename.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "core/diag.h"
#include "driver/rundriver.h"
#include "model/job.h"
#include "fresh_state.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "platform/textfile.h"
#include "report/message.h"

namespace {

// One statement straight into the tokenizer, then the cursor over it.
void tokenizeOnce(const uint8_t* data, size_t size) {
  char sep = size > 0 ? char(data[0]) : '!';
  if (sep == '\n' || sep == '\0') sep = 0;
  const uint8_t* text = size > 0 ? data + 1 : data;
  size_t n = size > 0 ? size - 1 : 0;
  if (n > 515) n = 515;  // a control line holds at most 515 characters and its newline
  char* stmt = reinterpret_cast<char*>(rsf::cmw + rsf::kStmtBuf);
  char* line = reinterpret_cast<char*>(rsf::cmw + rsf::kLineBuf + rsf::kLineText);
  std::memcpy(stmt, text, n);
  stmt[n] = '\n';
  stmt[n + 1] = '\0';
  std::memcpy(line, stmt, n + 2);
  char* next = stmt;
  for (int guard = 0; next != nullptr && guard < 600; ++guard) {
    rsf::errnote(0);
    next = rsf::tokenize(next, sep);
    for (rsf::tk* t = rsf::rewind(); t != nullptr; t = rsf::current()) {
      rsf::matchKeyword("READ,RD");
      if (rsf::current() != nullptr) rsf::consume();
    }
    rsf::errprint();
  }
}

// INCLUDE may name any file; a device that never ends its line (or blocks,
// like a terminal) would stall the loop rather than show a fault, so inputs
// that could reach one are left to the tokenizer half.
bool mayReachDevice(const uint8_t* data, size_t size) {
  static const char* const kWords[] = {"dev", "proc", "fd"};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '%') return true;
    for (const char* w : kWords) {
      size_t n = std::strlen(w), k = 0;
      while (k < n && i + k < size && (data[i + k] | 0x20) == w[k]) ++k;
      if (k == n) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshCompilerState();
  tokenizeOnce(data, size);

  if (mayReachDevice(data, size)) return 0;
  fuzz::freshCompilerState();
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (in != nullptr) {
    rsf::readControlInput(in);
    std::fclose(in);
    rsf::lstprint(nullptr, rsf::kPtClose, 0);
  }
  return 0;
}
