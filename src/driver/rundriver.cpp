#include "driver/rundriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/ctlinput.h"
#include "compiler/cursor.h"
#include "compiler/filename.h"
#include "compiler/options.h"
#include "compiler/statement.h"
#include "compiler/symbols.h"
#include "compiler/tokenizer.h"
#include "core/datearea.h"
#include "core/diag.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "engine/resolve.h"
#include "engine/runloop.h"
#include "fio/ffc.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/node.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "report/message.h"
#include "report/summary.h"

namespace rsf {



namespace {

constexpr char kHeadingText[] = "RECSIFT/OS2 2.08";  // product, platform, version
constexpr int kHeadingTextLen = 56;
constexpr char kPrompt[] = "  Enter RECSIFT Ctl Cards...  (Use /* to end.)";
constexpr char kBuildText[] = "362 2003/10/28 23:26";
constexpr int kTitleBannerLen = kHeadingTextLen + 5 + 16;  // heading, blanks, date and time
// Control text in the line buffer: bytes 10..526, the last one for the
// terminating zero, so 516 characters including the newline; byte 527 is
// the end-of-input flag.
constexpr int kLineRoom = kLineMaxChars;
static_assert(kLineText + kLineRoom + 1 == kLineEofFlag);
constexpr int kNameFileLines = 223;

char emptyParm[1] = {0};

// Option values live to the end of the process.
std::string ctlName, lstName, logName;

// Result of resolving the program: 0 when it ran, else the error number.
int resolveResult = 0;

constexpr char kUsage[] =
    "Usage: rsf208 [-ctl FILE] [-lst FILE] [-log FILE] [ARG...] [!STATEMENT !STATEMENT...]\n"
    "       rsf208 -V          print the version\n"
    "       rsf208 --help      print this text\n"
    "\n"
    "RECSIFT reads control statements from the command line after the first\n"
    "'!', from the control file named by -ctl (also written <FILE), or else\n"
    "from standard input up to a line /*. It runs them once per record of the\n"
    "input file, writes the listing and ends with the run's return code.\n"
    "\n"
    "Options (before the first '!'):\n"
    "  -ctl FILE   read the control statements from FILE\n"
    "  -lst FILE   write the listing to FILE (default RSFT.LST); '-' or stdout\n"
    "              for standard output, stderr for standard error\n"
    "  -log FILE   write the diagnostic stream to FILE instead of standard error\n"
    "  ARG         any other argument becomes the symbol %1 to %9 (statement EQU)\n"
    "\n"
    "Environment:\n"
    "  RSFLST          listing file when -lst is not given\n"
    "  RSF_NOW         fixed clock for the run, \"YYYY-MM-DD HH:MM:SS\"\n"
    "  RSF_PROGRESS=0  no progress line on a terminal\n"
    "  RSF_DRIVE_X, RSF_CURDIR_X, RSF_LABEL_X, RSF_UNC_SERVER_SHARE\n"
    "                  root, current directory and label of drive X:, UNC shares\n"
    "  PATH            searched for recsift.nam and recsift.msg\n"
    "  NAME            any variable a statement names as %NAME%\n"
    "\n"
    "Files:\n"
    "  recsift.nam     installation defaults (OPTION statements); required\n"
    "  recsift.msg     message texts by error number\n"
    "                  both are searched in the current directory, the program's\n"
    "                  directory, ../share/recsift beside it, then PATH\n"
    "  RSFT.LST        the listing, in the current directory\n"
    "\n"
    "Exit status: the run's return code\n"
    "  0 all well          4 input not read to its end   5 a record cut to LRECL\n"
    "  6 a condition met bad data    8 a data failure    16 nothing written or printed\n"
    "  44 a file or CALL failure\n"
    "  48 the program could not start   52 errors in the control statements\n"
    "  56 recsift.nam not found         1 out of storage or no listing\n"
    "  77 a listing write failed        any value an RC statement sets\n"
    "\n"
    "The guide is docs/guide.md of the source tree (installed as\n"
    "share/doc/recsift/guide.md); the manual page: man rsf208\n"
    "(from the source tree: man ./man/rsf208.1).\n";

// After error 524 (no output statement): an argument that names an existing
// file was most likely meant as the control file.
void suggestControlFile(const std::vector<std::string>& positional) {
  if (resolveResult != 524 || drv.ctlFileName != nullptr) return;
  for (const std::string& a : positional) {
    if (isRegularFile(a.c_str())) {
      std::fprintf(diag(), "%s is a file: to read control statements from it, run rsf208 -ctl %s\n",
                   a.c_str(), a.c_str());
      return;
    }
  }
}

char* lineBuf() { return reinterpret_cast<char*>(cmw + kLineBuf); }
char* lineText() { return lineBuf() + kLineText; }
char* stmtBuf() { return reinterpret_cast<char*>(cmw + kStmtBuf); }
unsigned char& eofFlag() { return cmw[kLineBuf + kLineEofFlag]; }
char* titleLine() { return reinterpret_cast<char*>(cmw + kTitleLine); }

// The title as the diagnostic stream shows it: the banner and a newline.
void buildTitle() {
  char* t = titleLine();
  std::memset(t, ' ', kTitleLen);
  std::memcpy(t, cmw + kHeadingLine + 2, kHeadingTextLen);
  std::memcpy(t + kHeadingTextLen + 5, cmw + kDateAreaOff + 34, 16);
  t[kTitleBannerLen] = '\n';
  t[kTitleBannerLen + 1] = '\0';
}


// ---- command line ---------------------------------------------------------

struct CmdScan {
  bool statementsFollow = false;
  bool ctlSeen = false, lstSeen = false, logSeen = false;
  int error = 0;  // the first error number of the options; noted after start-up
};

// One file option: the value follows in the same entry after blanks and
// '=', or is the whole next entry. Returns what of the entry is left to
// scan again ("" when nothing).
std::string fileOption(std::string_view e, size_t prefix, std::vector<std::string>& args, size_t& i,
                       bool& seen, std::string& value, bool isLog, int& error) {
  size_t p = prefix;
  while (p < e.size() && (e[p] == ' ' || e[p] == '=')) ++p;
  std::string v;
  std::string rest;
  if (p >= e.size()) {
    if (i + 1 < args.size()) {
      v = args[i + 1];
      args.erase(args.begin() + long(i) + 1);
    }
  } else {
    size_t q = p;
    while (q < e.size() && e[q] != ',' && e[q] != ' ') ++q;
    v = std::string(e.substr(p, q - p));
    while (q < e.size() && (e[q] == ',' || e[q] == ' ')) ++q;
    rest = std::string(e.substr(q));
  }
  if (seen || v.empty()) {
    if (error == 0) error = 155;
  } else {
    value = v;
    if (isLog) {
      std::FILE* f = openTextWrite(value.c_str());
      if (f == nullptr) {
        if (error == 0) error = 155;
      } else {
        setDiag(f);
      }
    }
  }
  seen = true;
  return rest;
}

// Takes the options out of args (entries after the program name). Entries
// that are no options stay for the positional arguments.
int scanOptions(std::vector<std::string>& args) {
  CmdScan sc;
  size_t i = 0;
  while (i < args.size()) {
    std::string entry = args[i];
    size_t b = 0;
    while (b < entry.size() && entry[b] == ' ') ++b;
    std::string_view e = std::string_view(entry).substr(b);
    if (!e.empty() && e[0] == '!') sc.statementsFollow = true;
    std::string rest;
    bool option = true;
    std::string head(e.substr(0, 4));
    if (head == "-cor") {
      const char* more = nullptr;
      std::string text(e);
      if (parseStorageSwitch(text.c_str(), &more) == 1) {
        if (more != nullptr) rest = more;
      } else {
        option = false;
      }
    } else if (head == "-ctl") {
      rest = fileOption(e, 4, args, i, sc.ctlSeen, ctlName, false, sc.error);
    } else if (!e.empty() && (e[0] == '<' || static_cast<unsigned char>(e[0]) == 0xAE)) {
      rest = fileOption(e, 1, args, i, sc.ctlSeen, ctlName, false, sc.error);
    } else if (head == "-lst") {
      rest = fileOption(e, 4, args, i, sc.lstSeen, lstName, false, sc.error);
    } else if (head == "-log") {
      rest = fileOption(e, 4, args, i, sc.logSeen, logName, true, sc.error);
    } else {
      option = false;
    }
    if (!option) {
      ++i;
      continue;
    }
    if (sc.statementsFollow && sc.error == 0) sc.error = 168;
    if (rest.empty()) {
      args.erase(args.begin() + long(i));
    } else {
      args[i] = rest;  // scanned again as a further entry
    }
  }
  return sc.error;
}

// ---- installation options file ---------------------------------------------

void readNameFile(std::FILE* f) {
  const int cmdErr = pendingError();
  errnote(0);
  drv.argCount = 0;
  rsByte(kRsSeparator) = 0;
  optionsFromNameFile = true;
  ii level{};
  level.stream = f;
  int fileErr = 0;
  for (int line = 1; line <= kNameFileLines; ++line) {
    if (readControlLine(&level) < 0) break;
    std::memcpy(stmtBuf(), lineText(), std::strlen(lineText()) + 1);
    // Each line is judged on its own, so one bad line does not block the
    // options after it; the first error of the file stays pending.
    errnote(0);
    tokenize(stmtBuf(), 0);
    if (lineTooLong) errnote(170);
    tk* first = tokState.head;
    bool hasFirst = first != nullptr && tkHasToken(first) && first->text != nullptr;
    if (hasFirst && first->len >= 2 && first->text[0] == '/' && first->text[1] == '*') break;
    if (tokState.tokenTotal > 0) {
      tk* v = rewind();
      // Only an OPTION statement may stand here: any other word, also one
      // that merely begins with OPT, would put a statement into every run.
      bool isOpt = v != nullptr && (v->lexFlags & tk::word) != 0 && canMatchKeyword(v) &&
                   matchesAlias(v, "OPT,OPTION,OPTIONS") && tokState.tokenTotal > 1;
      bool bad = true;
      if (isOpt && pendingError() == 0) {
        compileStatement();
        bad = rewind() != nullptr;
      }
      if (bad) std::fprintf(diag(), "Syntax err in recsift.nam :%d\n", line);
    }
    if (fileErr == 0) fileErr = pendingError();
  }
  closeText(f);
  optionsFromNameFile = false;
  drv.controlLineCount = 0;
  errnote(0);
  if (fileErr != 0) {
    errnote(fileErr);
  } else if (cmdErr != 0) {
    errnote(cmdErr);
  }
  tokState.errorToken = nullptr;  // no statement of these is echoed
  if (rsByte(kRsSeparator) == 0) rsByte(kRsSeparator) = '!';
  storagePhase("eon");
}

// ---- reading loop ------------------------------------------------------------

struct Pending {
  bool have = false;         // text waits in the line buffer from byte 10
  bool fromCommand = false;  // it is command-line text, not a control line
  int genIncAt = -1;         // line-buffer offset of the generated INCLUDE, -1 none
};

void putText(const char* text, int32_t len) {
  std::memcpy(lineText(), text, size_t(len));
  lineText()[len] = '\0';
}

void readingLoop(Pending pend) {
  while (eofFlag() == 0 && compilerState.prevKind != kKindEnded) {
    // 1. A line from the current level.
    if (!pend.have) {
      ii* lvl = drv.currentLevel;
      int32_t len = lvl->stream != nullptr ? readControlLine(lvl) : -1;
      if (len < 0) {
        if (lvl == drv.baseLevel) break;
        closeText(lvl->stream);
        lvl->stream = nullptr;
        drv.currentLevel = lvl->outer;
        ii* out = drv.currentLevel;
        if (out->savedText != nullptr) {
          putText(out->savedText, out->savedLength);
          kelgfree(out->savedText, "iibf");
          out->savedLength = 0;
          pend.have = true;
          pend.fromCommand = out->savedFromCommand;
        }
        continue;
      }
      if (std::strcmp(lineText(), "\x1A\n") == 0) continue;
      pend.have = true;
      pend.fromCommand = false;
    }

    // 2. The pending text becomes the statement text.
    char* line = lineText();
    std::memcpy(stmtBuf(), line, std::strlen(line) + 1);
    if (line[0] == '/' && line[1] == '*') break;
    char* text = stmtBuf();
    if (text[0] == '.' && text[1] == '/') text += 2;

    // 3. Tokenize; cut the listed line at the separator.
    // OPTION SEP takes effect from the next statement on.
    errnote(0);
    char* next = tokenize(text, char(rsByte(kRsSeparator)));
    if (lineTooLong && !pend.fromCommand) {
      errnote(170);
      lineTooLong = false;
    }
    int sepAt = -1;  // line-buffer offset of the separator
    char keep0 = 0, keep1 = 0;
    if (next != nullptr) {
      sepAt = int(next - 1 - stmtBuf()) + kLineText + tokState.squeezed;
      if (sepAt >= kLineBufLen - 2) sepAt = kLineBufLen - 3;  // cannot happen: text fits the buffer
      keep0 = lineBuf()[sepAt];
      keep1 = lineBuf()[sepAt + 1];
      lineBuf()[sepAt] = '\n';
      lineBuf()[sepAt + 1] = '\0';
    }

    // 4. Compile.
    const bool generated = pend.fromCommand && pend.genIncAt == kLineText;
    drv.fromCommandLine = pend.fromCommand;
    int stmtNo = compileStatement();
    if (rewind() != nullptr) errnote(45);
    if (pendingError() != 0) compilerState.nopCtl = false;

    // 5. List it.
    if (!compilerState.nopCtl && !generated) {
      lstDestination(kDestListing);
      lstprint(lineBuf(), kPtNumbered, stmtNo);
    }

    // 6. A "*>" comment goes with the numbered statement.
    tk* c = tokState.commentToken;
    if (stmtNo > 0 && c != nullptr && c->len >= 2 && c->text[0] == '*' && c->text[1] == '>' &&
        program.current != nullptr) {
      int32_t n = c->len - 2;
      char* copy = static_cast<char*>(kelgcore(n + 1, 0, "cmnt"));
      std::memcpy(copy, c->text + 2, size_t(n));
      copy[n] = '\0';
      program.current->comment = copy;
    }

    // 7. Report.
    if (sepAt >= 0) {
      lineBuf()[sepAt] = keep0;
      lineBuf()[sepAt + 1] = keep1;
    }
    if (errprint() > 9) eofFlag() = 1;

    const char* rest = sepAt >= 0 ? lineBuf() + sepAt + 1 : nullptr;
    // 8. INCLUDE: read on from the new level; the rest of this line waits.
    if (compilerState.includePending) {
      compilerState.includePending = false;
      ii* cur = drv.currentLevel;
      kelgfree(cur->savedText, "iibf");
      cur->savedLength = 0;
      if (rest != nullptr) {
        int32_t n = int32_t(std::strlen(rest));
        cur->savedText = static_cast<char*>(kelgcore(n + 1, 0, "iibuf"));
        std::memcpy(cur->savedText, rest, size_t(n) + 1);
        cur->savedLength = n;
        cur->savedFromCommand = pend.fromCommand;
        // The kept text comes back at the start of the line buffer.
        if (pend.fromCommand && pend.genIncAt >= 0) pend.genIncAt -= sepAt + 1 - kLineText;
      }
      if (cur->inner != nullptr) drv.currentLevel = cur->inner;
      pend.have = false;
      continue;
    }
    // 9. More statements on this line.
    if (rest == nullptr) {
      pend.have = false;
      continue;
    }
    if (rest[0] == '/' && rest[1] == '*') break;
    if (pend.fromCommand) {
      int shift = sepAt + 1 - kLineText;
      std::memmove(lineText(), rest, std::strlen(rest) + 1);
      if (pend.genIncAt >= 0) pend.genIncAt -= shift;
    } else {
      std::memset(lineText(), ' ', size_t(sepAt + 1 - kLineText));
    }
  }
}

// ---- end of compilation and the later phases ----------------------------------

void finishCompilation() {
  // Only the cursor goes: a message noted here underlines the last token
  // consumed, as the listing has always shown it.
  tokState.cur = nullptr;
  lstDestination(kDestListing);
  if (compilerState.suspUsed && !compilerState.startUsed) {
    errnote(36);
    errprint();
  }
  if (msgState.reported > 0 || compilerState.cancelled) {
    lstprint(nullptr, kPtSpace, 1);
    errnote(4);
    errprint();
    return;
  }
  if (compilerState.report) {
    lstResetPages();
  } else if (!compilerState.nopCtl && lst.pageDepth - lst.linesLeft > 3) {
    lstprint(nullptr, kPtSpace, 2);
  }
  unsigned char& flags = rsByte(kRsBannerFlags);
  if ((flags & kBannerOn) != 0 && (flags & kTitleWritten) == 0) {
    std::fputs(titleLine(), diag());
    flags |= kTitleWritten;
  }
  std::memset(lineBuf(), ' ', kLineText);
  std::memset(lineText(), 0, kLineBufLen - kLineText);
  if (fileNames.cardFile != nullptr && drv.currentLevel != nullptr) {
    fileNames.cardFile->stream = drv.currentLevel->stream;
    if (drv.currentLevel->stream == stdin && drv.consoleInput)
      fileNames.cardFile->streamflags |= kSfText;
  }
  rsSetBE(kRsUxpd, lst.pageDepth);
  rsSetBE(kRsUxpw, lst.pageWidth);
  rsSetBE(kRsUxdw, lst.dataWidth);
  storagePhase("AA");
  resolveResult = resolveProgram();
  if (resolveResult == 0) {
    storagePhase("SS");
    runProgram();
  }
  storagePhase("FF");
  summaryReport();
}

}  // namespace

// ---- start-up ----------------------------------------------------------------

void startUp(const char* programPath) {
  resetProcessState();
  cmw = static_cast<unsigned char*>(kelgcore(kCmwSize, ' ', "cmw"));
  std::memset(cmw + kRunState, 0, kCmwSize - kRunState);
  cmw[kLineBuf + kLineEofFlag] = 0;  // the blank fill would read as end of input
  drv.programPath = programPath;
  drv.parm = emptyParm;
  runOptions.contMax = 516;

  unsigned char* h = cmw + kHeadingLine;
  h[0] = '\n';
  h[1] = '\r';
  std::memcpy(h + 2, kHeadingText, sizeof kHeadingText - 1);
  std::memset(cmw + kUnderlineLine, '-', 20);

  rsSetBE(kRsRetcd, 52);
  rsByte(kRsWorkFill) = ' ';
  rsByte(kRsDefaultFill) = ' ';
  rsByte(kRsBannerFlags) = kBannerOn;
  rsSetNative(kRsDefaultBlksize, 2048);
  rsByte(kRsFileDefaults) = kDefaultNoRdw;
  // Ready for statements; the run itself clears it while recsift.nam is read.
  rsByte(kRsSeparator) = '!';
  initPointerNames();
  datearea(cmw + kDateAreaOff);
  buildTitle();
  drv.consoleInput = stdinIsConsole();
}

void readControlInput(std::FILE* in) {
  openBaseLevel();
  drv.baseLevel->stream = in;
  readingLoop(Pending{});
}

// ---- the job -----------------------------------------------------------------------

int runDriver(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // The options are read before start-up (the storage switches must be set
  // before the first block is taken); their error is noted once the process
  // state is fresh.
  const int optionError = scanOptions(args);
  startUp(argc > 0 ? argv[0] : nullptr);
  if (optionError != 0) errnote(optionError);
  if (!ctlName.empty()) drv.ctlFileName = ctlName.c_str();
  if (!lstName.empty()) {
    drv.lstFileName = lstName.c_str();
    lstSetName(drv.lstFileName);
  }
  if (!logName.empty()) drv.logFileName = logName.c_str();

  std::FILE* nam = searchFile("recsift.nam");
  if (nam == nullptr) {
    std::fflush(diag());
    return 56;
  }
  readNameFile(nam);

  // Positional arguments and the statements of the command line.
  const char sep = char(rsByte(kRsSeparator));
  drv.argCount = int(args.size()) + 1;
  if (!args.empty()) {
    static std::string parm;
    parm = args[0];
    drv.parm = parm.data();
    drv.parmLen = int32_t(parm.size());
  }
  std::string text;
  bool version = false;
  bool endedBySep = false;
  int made = 0;
  for (const std::string& e : args) {
    if (!e.empty() && e[0] == sep) {
      endedBySep = true;
      break;
    }
    if (e == "-V") {
      version = true;
      continue;
    }
    if (made < 9) {
      ++made;
      text += "EQU %";
      text += char('0' + made);
      text += "   ";
      text += e;
      text += sep;
    }
  }
  drv.positionalCount = made;
  std::vector<std::string> positional;
  for (const std::string& e : args) {
    if (!e.empty() && e[0] == sep) break;
    if (e != "-V") positional.push_back(e);
  }
  if (!endedBySep && made > 0) text += sep;
  if (endedBySep) {
    // The shell has split the typed line into arguments; joined by one blank
    // each, from the first that begins with the separator, they stand for it.
    int first = 1;
    while (first < argc && argv[first][0] != sep) ++first;
    for (int i = first; i < argc; ++i) {
      if (i > first) text += ' ';
      text += argv[i];
    }
  }
  int genAt = -1;
  if (drv.ctlFileName != nullptr) {
    if (!text.empty()) text += sep;
    genAt = kLineText + int(text.size());
    text += "INC ";
    text += drv.ctlFileName;
    text += sep;
    text += "/*";
  }

  if (version) {
    std::string banner(titleLine(), size_t(kTitleBannerLen));
    std::fprintf(diag(), "%s          Build Level=%s (Latest change).\n", banner.c_str(),
                 kBuildText);
    std::fflush(diag());
    closeText(diag());
    return 0;
  }

  // Console prompt.
  std::string tail = text;
  bool prompt = drv.consoleInput && drv.ctlFileName == nullptr;
  if (prompt && tail.size() >= 3 &&
      tail.compare(tail.size() - 3, 3, std::string(1, sep) + "/*") == 0)
    prompt = false;
  if (prompt && tail.size() >= 2 && tail[tail.size() - 2] == sep && tail.back() == 'e')
    prompt = false;
  if (prompt) {
    std::fprintf(diag(), "%.*s%s\n", kTitleBannerLen + 1, titleLine(), kPrompt);
    std::fflush(diag());
    rsByte(kRsBannerFlags) |= kTitleWritten;
  }

  Pending pend;
  if (!text.empty()) {
    text += '\n';
    if (int(text.size()) > kLineRoom) {
      // The statements of the command line do not fit the line buffer:
      // none of them is taken, and no control input is read.
      errnote(170);
      text = "/*\n";
      genAt = -1;
    }
    putText(text.data(), int32_t(text.size()));
    pend.have = true;
    pend.fromCommand = true;
    pend.genIncAt = genAt;
  }

  openBaseLevel();
  lstDestination(kDestListing);
  errprint();
  readingLoop(pend);
  finishCompilation();

  lstprint(nullptr, kPtClose, 0);
  suggestControlFile(positional);
  std::fflush(diag());
  if (drv.logFileName != nullptr) {
    std::FILE* d = diag();
    setDiag(nullptr);
    closeText(d);
  }
  return foldStatus(rsGetBE(kRsRetcd));
}

}  // namespace rsf
