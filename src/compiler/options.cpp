/*
 * Takes option keywords from the current statement and stores their values in the run-wide
 * settings: runOptions, the rsByte cells, lst, compilerState and the heading area of cmw.
 * compileOption drives the pass. It searches the statement once per keyword, so the order of the
 * searches in the code, not the order of writing, decides which of two conflicting options wins. A
 * value is read at the cursor right after its keyword is found, before the next search moves on.
 * readListingOptions can also serve a single statement node, which then receives the dump settings
 * instead of lst.
 */
#include "compiler/options.h"

#include <cstring>

#include "compiler/cursor.h"
#include "compiler/filedef.h"
#include "compiler/statement.h"
#include "core/reset.h"
#include "core/storage.h"
#include "listing/listing.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/job.h"
#include "model/node.h"
#include "model/token.h"

namespace rsf {

// Owns two heap buffers, envFailText and defDir, which are freed when a new value replaces them
// and in resetRunOptions.
RunOptions runOptions;
bool optionsFromNameFile = false;

namespace {

constexpr int kHeadTextLen = 56;
// The heading text follows the CR LF that open the heading line.
constexpr int kHeadText = kHeadingLine + 2;
// A DEFDIR path must leave room for its trailing '\' in the 256-byte
// directory buffers of the file-name resolver.
constexpr int kMaxDefDir = 254;

// The value token the last findKeyword left at the cursor, or null when the
// keyword ended the statement.
tk* keywordValue(const char* found) {
  // Null therefore means either keyword absent or value missing; callers that report a missing
  // value test the findKeyword result first.
  if (found == nullptr) return nullptr;
  return current();
}

// The text of t as written: the line buffer keeps the letter case the
// tokenizer's upper-casing took away, a word put in by a symbol carries the
// letters of its definition; other foreign texts are used as they are.
const char* asTyped(const tk* t) {
  if (const char* typed = tkTypedText(t)) return typed;
  if ((t->markFlags & tk::foreign) == 0 && t->linePos != nullptr) return t->linePos;
  return t->text;
}

void readSeparator() {
  const char* v = findKeyword("SEP");
  tk* t = keywordValue(v);
  if (t == nullptr) return;  // no value: the separator stays
  // Tested before the length, because NO and OFF are longer than one character and would otherwise
  // end in error 117.
  if (matchKeyword("NO,OFF") != nullptr) {
    rsByte(kRsSeparator) = 0;
    runOptions.separatorGiven = true;
    return;
  }
  if (t->len == 1) {
    rsByte(kRsSeparator) = static_cast<unsigned char>(t->text[0]);
    runOptions.separatorGiven = true;
    consume();
  } else if (t->len > 1) {
    errnote(117);
  }
}

void readEnvFail() {
  const char* v = findKeyword("ENVFAIL");
  if (v == nullptr) return;
  // Runs after the NOENVVAR search, so ENVFAIL in the same statement switches variables back on,
  // even when its value is then rejected.
  runOptions.noEnvVar = false;
  tk* t = keywordValue(v);
  if (t == nullptr) {
    errnote(161);
    return;
  }
  if (matchKeyword("SAME") != nullptr) {
    runOptions.envFail = EnvFail::Same;
  } else if (matchKeyword("NUL,NULL") != nullptr) {
    runOptions.envFail = EnvFail::Null;
  } else if (matchKeyword("CANCEL") != nullptr) {
    runOptions.envFail = EnvFail::Cancel;
  } else if ((t->lexFlags & tk::quoted) != 0) {
    // A repeated ENVFAIL replaces the earlier text. Choosing SAME, NULL or CANCEL later leaves the
    // buffer allocated, and envFail alone tells whether it applies.
    if (runOptions.envFailText != nullptr) kelgfree(runOptions.envFailText, "env");
    runOptions.envFailText = static_cast<char*>(kelgcore(t->len + 1, 0, "env"));
    std::memcpy(runOptions.envFailText, t->text, size_t(t->len));
    runOptions.envFailLen = t->len;
    runOptions.envFail = EnvFail::Text;
    consume();
  } else {
    errnote(161);
  }
}

void readDefDir() {
  const char* v = findKeyword("DEFDIR,DFLTDIR,DEFAULTDIR");
  if (v == nullptr) return;
  tk* t = keywordValue(v);
  if (t == nullptr || t->len == 0) {
    errnote(5);
    return;
  }
  // The default directory can only be set while no file is defined yet.
  if (firstFile() != nullptr) {
    errnote(169);
    return;
  }
  if (t->len > kMaxDefDir) {
    errnote(30);
    return;
  }
  // Released only after all checks have passed, so a rejected DEFDIR leaves the previous directory
  // in force.
  if (runOptions.defDir != nullptr) kelgfree(runOptions.defDir, "dfd");
  // Room for the '\' the file-name resolver appends, and the NUL.
  runOptions.defDir = static_cast<char*>(kelgcore(t->len + 2, 0, "dfd"));
  // The length comes from the token but the bytes from asTyped, so the typed form must be at least
  // as long as the token's text.
  std::memcpy(runOptions.defDir, asTyped(t), size_t(t->len));
  runOptions.defDirLen = t->len;
  consume();
}

// Blanks both heading rows first, so HEAD alone or HEAD NO leaves an empty heading. A text of 70
// characters is cut to 56 without an error and gets 56 dashes below it.
void readHead() {
  const char* v = findKeyword("HEAD,HD,H");
  if (v == nullptr) return;
  std::memset(cmw + kHeadText, ' ', kHeadTextLen);
  std::memset(cmw + kUnderlineLine, ' ', kHeadTextLen);
  lstHeaderRebuild();
  tk* t = keywordValue(v);
  if (t == nullptr) return;
  if (matchKeyword("NO") != nullptr) return;
  int n = t->len < kHeadTextLen ? t->len : kHeadTextLen;
  std::memcpy(cmw + kHeadText, t->text, size_t(n));
  std::memset(cmw + kUnderlineLine, '-', size_t(n));
  consume();
}

}  // namespace

void compileOption(bool asReport) {
  // Decides where the fill character goes and whether HEAD is read at all.
  const bool nameFile = optionsFromNameFile || drv.argCount == 0;

  readWorkLen(22);

  unsigned char fill = ' ';
  if (readFill(&fill)) {
    if (nameFile) {
      rsByte(kRsDefaultFill) = fill;
      runOptions.fileFill = true;
    } else {
      rsByte(kRsWorkFill) = fill;
    }
  }
  // Clears only the flag; a fill byte stored just above stays in its cell.
  if (findKeyword("NOFILL") != nullptr) runOptions.fileFill = false;

  // Options of the mainframe original that mean nothing here.
  if (findKeyword("ABTRAP") != nullptr) matchKeyword("OFF,ON,YES,NO");
  // One keyword with four spellings: a second of them is left over.
  findKeyword("ASA0,NOASA0,Y2,Y4");

  readDirOptions(nullptr);

  if (findKeyword("RC_KEYNF") != nullptr) rsByte(kRsRcKeyNotFound) = static_cast<unsigned char>(readNumber());

  if (findKeyword("NORDW") != nullptr) rsByte(kRsFileDefaults) |= kDefaultNoRdw;
  // Searched after NORDW, so RDW wins when both are given; BANNER beats NOBANNER in the same way.
  if (findKeyword("RDW") != nullptr) rsByte(kRsFileDefaults) &= static_cast<unsigned char>(~kDefaultNoRdw);

  readSeparator();

  if (findKeyword("TABSIN") != nullptr) runOptions.tabsIn = readNumber();
  if (findKeyword("TABSOUT") != nullptr) runOptions.tabsOut = readNumber();

  if (findKeyword("CONTMAX") != nullptr) {
    int32_t n = readNumber();
    // The limit can only be raised: with 40 in force, 20 is ignored and 60 is taken.
    if (n > runOptions.contMax) runOptions.contMax = n;
  }

  if (findKeyword("NOBANNER,NOBAN") != nullptr)
    rsByte(kRsBannerFlags) &= static_cast<unsigned char>(~kBannerOn);
  if (findKeyword("BANNER,BAN") != nullptr) rsByte(kRsBannerFlags) |= kBannerOn;

  if (findKeyword("PRTCTL") != nullptr) compilerState.nopCtl = false;

  if (findKeyword("NOENVVAR") != nullptr) runOptions.noEnvVar = true;
  if (findKeyword("ENVVAR") != nullptr) {
    runOptions.noEnvVar = false;
    runOptions.envFail = EnvFail::Same;
  }
  readEnvFail();

  if (asReport) compilerState.report = true;
  if (findKeyword("REPORT,R") != nullptr) compilerState.report = true;

  readListingOptions(nullptr);

  // The value is only checked for being two characters long and then dropped; nothing is stored.
  if (const char* v = findKeyword("EOF"); v != nullptr) {
    tk* t = keywordValue(v);
    if (t != nullptr && t->len == 2) {
      consume();
    } else {
      errnote(67);
    }
  }

  readDefDir();

  if (!nameFile) readHead();
}

// With a node, DUMPALL and DUMPENC go to that node; the page, width and record length options
// change lst in either case.
void readListingOptions(StatementNode* node) {
  if (findKeyword("PW,PAGEWIDTH") != nullptr) {
    int32_t n = readNumber();
    if (n < 66) {
      n = 66;
      errnote(6);
    }
    lst.pageWidth = n;
    lstHeaderRebuild();
  }
  if (findKeyword("DW,DATAWIDTH") != nullptr) {
    int32_t n = readNumber();
    if (n < 10) {
      // A value that is too small becomes 60, not the minimum: 9 gives 60 with error 6, while 10
      // is kept.
      n = 60;
      errnote(6);
    }
    lst.dataWidth = n;
    lstHeaderRebuild();
  }
  if (findKeyword("PD,PAGEDEPTH") != nullptr) {
    int32_t n = readNumber();
    if (n >= 10) {
      lstSetPageDepth(n);
    } else {
      // Unlike the two widths, a bad depth leaves the current one unchanged.
      errnote(6);
    }
  }
  if (findKeyword("PRRECLEN") != nullptr) {
    if (matchKeyword("NO") != nullptr) {
      lst.recLenDisplay = 0;
    } else {
      // YES is optional; PRRECLEN alone has the same effect.
      matchKeyword("YES");
      lst.recLenDisplay = 8;
    }
    lstHeaderRebuild();
  }

  // DUMPALL and DUMPENC may be repeated; each round takes one of each.
  for (;;) {
    // Ends after a round that finds neither keyword, which relies on findKeyword taking out what
    // it finds. With repeats, the last one found wins.
    bool found = false;
    if (findKeyword("DUMPALL") != nullptr) {
      found = true;
      bool on = true;
      if (matchKeyword("NO,OFF") != nullptr) {
        on = false;
      } else {
        matchKeyword("ON,YES");
      }
      if (node != nullptr) {
        node->rflags =
            static_cast<unsigned char>(on ? node->rflags | kRfDumpAll : node->rflags & ~kRfDumpAll);
      } else {
        lst.dumpAll = on;
      }
    }
    if (const char* v = findKeyword("DUMPENC"); v != nullptr) {
      found = true;
      tk* t = keywordValue(v);
      if (t == nullptr || t->len < 1 || t->len > 2) {
        errnote(167);
      } else {
        auto first = static_cast<unsigned char>(t->text[0]);
        // A single character replaces only the high byte. In ASCII, "<>" gives 0x3C3E; a later "*"
        // gives 0x2A3E if that pair is in lst.dumpChars. The low byte comes from lst even when a
        // node is being set.
        unsigned second = t->len == 2 ? static_cast<unsigned char>(t->text[1]) : (lst.dumpChars & 0xFFu);
        uint16_t chars = static_cast<uint16_t>(first << 8 | second);
        consume();
        if (node != nullptr) {
          node->arg = chars;
        } else {
          lst.dumpChars = chars;
        }
      }
    }
    if (!found) break;
  }
}

unsigned char optSeparator() { return rsByte(kRsSeparator); }
unsigned char optWorkFill() { return rsByte(kRsWorkFill); }
unsigned char optDefaultFill() { return rsByte(kRsDefaultFill); }
bool optBanner() { return (rsByte(kRsBannerFlags) & kBannerOn) != 0; }
bool optNoRdw() { return (rsByte(kRsFileDefaults) & kDefaultNoRdw) != 0; }
unsigned char optRcKeyNotFound() { return rsByte(kRsRcKeyNotFound); }

void resetRunOptions() {
  if (runOptions.envFailText != nullptr) kelgfree(runOptions.envFailText, "env");
  if (runOptions.defDir != nullptr) kelgfree(runOptions.defDir, "dfd");
  // The buffers must be freed before this assignment, which overwrites the only pointers to them
  // held here.
  runOptions = RunOptions{};
  optionsFromNameFile = false;
}

namespace {
// The variable exists for its initializer, which registers the reset during static initialization.
const bool runOptionsReset = registerReset(Layer::Compiler, resetRunOptions);
}

}  // namespace rsf
