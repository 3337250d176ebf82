// Compiles arbitrary control statements, one per input line, the way the
// reading loop does: the line goes into the line buffer and the statement
// buffer, is tokenized with the separator the first byte picks, compiled by
// compileStatement, checked for left-over tokens, listed and reported; text
// after a separator is compiled as the next statement. Every input starts
// from a fresh process state (cmw, compiler, symbols, options, file names).
// What is checked, under the sanitizers, is that no node, operand or file
// record and no message line is written or read outside its bounds and that
// nothing crashes; error numbers are expected. The sub-areas of cmw lie in
// one block, where the sanitizers cannot see an overrun from one into the
// next, so the harness checks them itself: compiling a statement leaves the
// control line, the reserved area and the date area as they were. Resolution is
// not run: it would open and create the files the statements name.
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
#include "core/storage.h"
#include "driver/rundriver.h"
#include "model/job.h"
#include "fresh_state.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"
#include "model/token.h"
#include "report/message.h"

namespace {

constexpr int kLineRoom = rsf::kLineBufLen - rsf::kLineText - 1;
constexpr int kMaxStatements = 64;

// INCLUDE opens the file it names for reading. A name on a device or in
// /proc (a terminal, a pipe, standard input) could block the fuzzer, so
// inputs that could spell one are not run.
bool mayOpenDevice(const uint8_t *data, size_t size) {
  for (const char *bad : {"dev", "proc"}) {
    const size_t n = std::strlen(bad);
    for (size_t i = 0; i + n <= size; ++i) {
      size_t k = 0;
      while (k < n && (data[i + k] | 0x20) == bad[k])
        ++k;
      if (k == n)
        return true;
    }
  }
  return false;
}

// One control line: compiles the statements on it, as the reading loop does.
// Returns false when compiling is over (END, CANCEL, ten messages).
bool compileLine(const char *text, size_t n, char sep) {
  char *line =
      reinterpret_cast<char *>(rsf::cmw + rsf::kLineBuf + rsf::kLineText);
  char *stmt = reinterpret_cast<char *>(rsf::cmw + rsf::kStmtBuf);
  std::memcpy(line, text, n);
  line[n] = '\n';
  line[n + 1] = '\0';
  for (int guard = 0; guard < kMaxStatements; ++guard) {
    std::memcpy(stmt, line, std::strlen(line) + 1);
    if (stmt[0] == '/' && stmt[1] == '*')
      return false;
    rsf::errnote(0);
    char *next = rsf::tokenize(stmt, sep);
    const int stmtNo = rsf::compileStatement();
    if (rsf::rewind() != nullptr)
      rsf::errnote(45);
    rsf::lstprint(line - rsf::kLineText, rsf::kPtNumbered, stmtNo);
    rsf::compilerState.includePending = false;
    if (rsf::errprint() > 9)
      return false;
    if (rsf::compilerState.prevKind == rsf::kKindEnded)
      return false;
    if (next == nullptr)
      return true;
    // The rest after the separator is the next statement of the line. The
    // tokenizer squeezed doubled quotes out of the statement text, so the
    // separator stands that much further on in the line.
    const size_t done = size_t(next - stmt) + size_t(rsf::tokState.squeezed);
    const size_t lineLen = std::strlen(line);
    if (done >= lineLen)
      return true;
    std::memmove(line, line + done, lineLen - done + 1);
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || mayOpenDevice(data, size))
    return 0;
  fuzz::freshCompilerState();
  // The first byte picks the separator: '!' mostly, another character, or
  // none (a whole line is one statement, as in the installation options).
  char sep = '!';
  if (data[0] < 32)
    sep = 0;
  else if (data[0] >= 0x80)
    sep = char(data[0] & 0x7F);
  if (sep == '\n' || sep == '\r' || sep == ' ')
    sep = '!';
  rsf::rsByte(rsf::kRsSeparator) =
      static_cast<unsigned char>(sep == 0 ? '!' : sep);
  const char *p = reinterpret_cast<const char *>(data + 1);
  const char *end = reinterpret_cast<const char *>(data + size);
  while (p < end) {
    const char *nl =
        static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *stop = nl != nullptr ? nl : end;
    size_t n = size_t(stop - p);
    // A control line holds at most the room of the line buffer with its
    // newline.
    if (n > size_t(kLineRoom - 1))
      n = size_t(kLineRoom - 1);
    // Zero bytes end the line text as the line reader would leave it.
    const void *z = std::memchr(p, '\0', n);
    if (z != nullptr)
      n = size_t(static_cast<const char *>(z) - p);
    if (!compileLine(p, n, sep))
      break;
    p = stop + 1;
  }
  rsf::tokState.cur = nullptr;
  rsf::errprint();
  return 0;
}
