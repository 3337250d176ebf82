// rsfcopy: lays out a COBOL copybook and writes the fields as EQU symbols
// for a RECSIFT job to INCLUDE, or as a layout table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "copybook/entries.h"
#include "copybook/layout.h"
#include "copybook/output.h"
#include "copybook/reader.h"
#include "platform/textfile.h"

namespace {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitCopybook = 1;  // the copybook cannot be laid out exactly
constexpr int kExitUsage = 2;     // the command line is wrong
constexpr int kExitFile = 3;      // the copybook cannot be read, or the output not written

constexpr int kMaxLine = 4096;    // longest copybook line read
constexpr size_t kMaxShown = 20;  // messages shown before the rest is summed up

// The exit statuses and naming rules in this text repeat what the constants above and the naming
// code do, so a change there has to be made here too.
constexpr const char* kUsage =
    "usage: rsfcopy COPYBOOK [--prefix P] [--layout] [--fixed | --free]\n"
    "\n"
    "Lays out the record of a COBOL copybook. Without --layout, writes to\n"
    "standard output a control file of EQU statements for a job to INCLUDE;\n"
    "for every field and group NAME:\n"
    "  NAME      position LEN length         its bytes:        IF P NAME = 'X'\n"
    "  NAME.T    length AT position TYPE t   the typed field:  IF NAME.T < 0\n"
    "  NAME.POS  position    NAME.LEN  length\n"
    "Names: the COBOL name in upper case with '-' written '_'; a name that\n"
    "several fields share gets its groups' names in front (GROUP_NAME); each\n"
    "occurrence of an OCCURS table adds _1, _2, ... (one per table level);\n"
    "--prefix P goes in front of every name (upper-cased; letters, digits, _).\n"
    "A name that is a word of the control language is refused: give a prefix.\n"
    "\n"
    "  --layout  print the layout table instead: level, name, start, end,\n"
    "            length, type (C, Z, P, B), digits, scale and notes\n"
    "  --fixed   the copybook is in fixed form (columns 7-72, sequence area 1-6)\n"
    "  --free    the copybook is in free form (by default the form is detected)\n"
    "\n"
    "Exit status: 0 done; 1 the copybook cannot be laid out (the messages give\n"
    "its line numbers; nothing is written to standard output); 2 the command\n"
    "line is wrong; 3 the copybook cannot be read or the output not written.\n";

// Prints the reason and the whole help to standard error, which keeps standard output empty for a
// job that captures it. Returns the status, so main can return the call itself.
int usageError(const char* what) {
  std::fprintf(stderr, "rsfcopy: %s\n\n%s", what, kUsage);
  return kExitUsage;
}

}  // namespace

// Runs in fixed phases: read the options, read all lines, then tokens, entries, layout and names,
// and at last build and write the text. Each phase either completes or returns its own exit
// status.
int main(int argc, char** argv) {
  std::string path;
  std::string prefix;
  bool layout = false;
  rsf::CbFormat format = rsf::CbFormat::Auto;
  for (int a = 1; a < argc; ++a) {
    const char* arg = argv[a];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      // Help takes effect where it is met, so arguments after it are not looked at. The flush
      // brings out a write error that buffering would otherwise hide until after the status is
      // chosen.
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitFile;
    } else if (std::strcmp(arg, "--layout") == 0) {
      layout = true;
    } else if (std::strcmp(arg, "--fixed") == 0) {
      format = rsf::CbFormat::Fixed;
    } else if (std::strcmp(arg, "--free") == 0) {
      format = rsf::CbFormat::Free;
    } else if (std::strcmp(arg, "--prefix") == 0) {
      if (a + 1 >= argc) return usageError("--prefix needs a value");
      // Takes the next argument whatever it looks like. In --prefix --layout the value is
      // --layout, which the check below refuses because of its dashes.
      prefix = argv[++a];
      if (!rsf::cbValidPrefix(prefix)) return usageError("a prefix is 1 to 30 letters, digits or '_'");
    } else if (arg[0] == '-' && arg[1] != 0) {
      // The temporary string lives until the call has returned, so its c_str stays valid while the
      // message is printed.
      return usageError((std::string("unknown option ") + arg).c_str());
    } else if (path.empty()) {
      path = arg;
    } else {
      return usageError("only one copybook at a time");
    }
  }
  if (path.empty()) return usageError("no copybook named");

  std::FILE* in = rsf::openTextRead(path.c_str());
  if (in == nullptr) {
    std::fprintf(stderr, "rsfcopy: %s: cannot be read: %s\n", path.c_str(), std::strerror(errno));
    return kExitFile;
  }
  std::vector<std::string> lines;
  std::vector<rsf::CbMessage> messages;
  std::vector<char> buf(kMaxLine + 2);
  for (;;) {
    bool tooLong = false;
    int n = rsf::readTextLine(in, buf.data(), int(buf.size()), &tooLong);
    // A count of 0 or less ends the loop for the end of the file and for a read error alike;
    // ferror tells them apart afterwards.
    if (n <= 0) break;
    // Built from the count, not from a terminated string, so that a NUL inside the line is kept
    // and the test below can find it.
    std::string line(buf.data(), size_t(n));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find('\0') != std::string::npos) {
      messages.push_back({int(lines.size()) + 1, "a NUL byte: this is no copybook text"});
    }
    // The number in the text repeats kMaxLine; change both together. The line is still stored, so
    // the line numbers of later messages go on counting.
    if (tooLong) messages.push_back({int(lines.size()) + 1, "the line is longer than 4096 characters"});
    lines.push_back(std::move(line));
  }
  // Must be asked before the stream is closed, since the stream cannot be used after that.
  const bool readFailed = std::ferror(in) != 0;
  rsf::closeText(in);
  if (readFailed) {
    std::fprintf(stderr, "rsfcopy: %s: read failed\n", path.c_str());
    return kExitFile;
  }

  std::vector<rsf::CbToken> tokens;
  rsf::CbLayout lay;
  std::vector<rsf::CbRow> rows;
  // Each step runs only when the one before succeeded, because it works on that step's result.
  // Starting with messages.empty() keeps text with a NUL or an overlong line from being parsed at
  // all.
  bool ok = messages.empty() && rsf::readTokens(lines, format, &tokens, &messages) &&
            rsf::parseEntries(tokens, &lay, &messages) && rsf::layOut(&lay, &messages) &&
            rsf::cbNameRows(lay, prefix, &rows, &messages);
  if (!ok) {
    for (size_t k = 0; k < messages.size() && k < kMaxShown; ++k) {
      if (messages[k].line > 0) {
        std::fprintf(stderr, "rsfcopy: %s:%d: %s\n", path.c_str(), messages[k].line,
                     messages[k].text.c_str());
      } else {
        std::fprintf(stderr, "rsfcopy: %s: %s\n", path.c_str(), messages[k].text.c_str());
      }
    }
    if (messages.size() > kMaxShown) {
      std::fprintf(stderr, "rsfcopy: %zu more messages not shown\n", messages.size() - kMaxShown);
    }
    std::fprintf(stderr, "rsfcopy: %s: not laid out\n", path.c_str());
    return kExitCopybook;
  }

  // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is kept.
  // lib/CUST.cpy becomes CUST.cpy.
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::string text = layout ? rsf::cbLayoutText(lay, rows, name) : rsf::cbEquText(lay, rows, name);
  // Everything is built before the first byte goes out: a failure leaves no
  // half-written control file that looks complete.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0 ||
      std::ferror(stdout)) {
    std::fprintf(stderr, "rsfcopy: writing the output failed: %s\n", std::strerror(errno));
    return kExitFile;
  }
  return kExitOk;
}
