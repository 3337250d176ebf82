/*
 * Turns the file operand of a statement into an entry of the run's file list and, for names held
 * in a field, builds the full name at run time. splitFileName does the pure text work, completing
 * paths through baseDirectory. resolveFileName classifies the operand, looks for an entry an
 * earlier statement made, appends a new one if there is none, and then sets what the form needs.
 * rebuildFileName runs the same split again on the bytes of a DSN field. The steps meet in the
 * run's fcb list and in fileNames, whose currentFile decides where a CAT continuation is linked.
 */
#include "compiler/filename.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "compiler/cursor.h"
#include "compiler/operand.h"
#include "compiler/options.h"
#include "core/logicerr.h"
#include "core/reset.h"
#include "core/storage.h"
#include "fio/ffc.h"
#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/job.h"
#include "model/node.h"
#include "model/token.h"
#include "platform/paths.h"

namespace rsf {

FileNameState fileNames;

namespace {
// The operand a DSN field is compared with; reused, given back with the
// other FieldRefs.
FieldRef* dsnScratch = nullptr;
void resetFileNames() {
  fileNames = FileNameState{};
  dsnScratch = nullptr;
}
// The constant exists for its initialiser, which registers the reset while static objects are set
// up, before any statement is compiled.
const bool fileNamesReset = registerReset(Layer::Compiler, resetFileNames);
}  // namespace


namespace {

char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// An empty string is fine: isalpha fails on the NUL and s[1] is not read.
bool isDriveSpec(const char* s) {
  return std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// Copies src[0..len) into dst (capacity cap, NUL included). False when it
// does not fit.
bool copyText(char* dst, int cap, const char* src, int len) {
  // The negative test comes first because the cast to size_t would turn such a length into a huge
  // one. The extra 1 is the NUL, so a 9-byte name field takes 8 characters.
  if (len < 0 || len + 1 > cap) return false;
  std::memcpy(dst, src, std::size_t(len));
  dst[len] = '\0';
  return true;
}

// Appends src to dst (capacity 256). False when it does not fit.
bool appendPath(char* dst, const char* src, int len) {
  int n = int(std::strlen(dst));
  // Tested before any byte is written, so dst is unchanged on failure. The longest result is 255
  // characters and the NUL.
  if (n + len + 1 > 256) return false;
  std::memcpy(dst + n, src, std::size_t(len));
  dst[n + len] = '\0';
  return true;
}

// The run's file list hangs from the run's fcb, made here when the run
// driver has not made it yet.
fcb* runFcb() {
  if (runNative.runFcb == nullptr) runNative.runFcb = fcbnew();
  return runNative.runFcb;
}

// Splits text at dots and blanks into at most 4 non-empty parts; returns
// the part count (4 meaning "4 or more").
int splitParts(const char* text, int len, const char* part[4], int plen[4]) {
  int n = 0;
  int i = 0;
  while (i < len) {
    while (i < len && (text[i] == '.' || text[i] == ' ')) ++i;
    if (i >= len) break;
    int start = i;
    while (i < len && text[i] != '.' && text[i] != ' ') ++i;
    // Reached when a fifth part starts; four parts and five give the same answer, and callers
    // treat both as no known form.
    if (n == 4) return 4;
    part[n] = text + start;
    plen[n] = i - start;
    ++n;
  }
  return n;
}

// The 8-character rule: a longer name keeps its last 8 characters, the
// leading ones go to the end of the path so that path + name still spells
// the name as written.
bool placeName(NameParts* out, const char* name, int len) {
  if (len > 8) {
    if (!appendPath(out->path, name, len - 8)) return false;
    name += len - 8;
    len = 8;
  }
  return copyText(out->name, sizeof out->name, name, len);
}

// Drive X alone as a path ("X:"), or the base directory when X is the
// base directory's own drive.
bool drivePath(NameParts* out, char drive, const char* base) {
  if (upper(drive) == upper(base[0])) return copyText(out->path, 256, base, int(std::strlen(base)));
  out->path[0] = upper(drive);
  out->path[1] = ':';
  out->path[2] = '\0';
  return true;
}

}  // namespace

int ensureTrailingBackslash(char* path) {
  int n = int(std::strlen(path));
  // At most 254 characters leave room in 256 bytes for the added backslash and the NUL. An empty
  // path becomes a single backslash.
  if (n >= 255) logicerr(6502);  // callers bound their paths below 255
  for (int i = 0; i < n; ++i)
    if (path[i] == '/') path[i] = '\\';
  if (n == 0 || path[n - 1] != '\\') {
    path[n++] = '\\';
    path[n] = '\0';
  }
  return n;
}

// The pieces are joined without a separator, so the current directory has to end in a backslash
// already; the default directory gets its own from ensureTrailingBackslash.
int baseDirectory(char* out) {
  int n = driveCurrentDir(currentDrive(), out, 256);
  if (n < 0) return -1;
  if (runOptions.defDir == nullptr || runOptions.defDirLen <= 0) return n;
  char dd[256];
  // A default directory too long to be a path cannot name a file's place.
  if (runOptions.defDirLen >= 255 ||
      !copyText(dd, sizeof dd, runOptions.defDir, runOptions.defDirLen))
    return -1;
  ensureTrailingBackslash(dd);
  int dl = int(std::strlen(dd));
  if (dd[0] == '\\') {
    out[2] = '\0';  // keep "X:"
    if (!appendPath(out, dd, dl)) return -1;
  } else if (isDriveSpec(dd) && (dd[2] == '\\' || upper(dd[0]) != upper(out[0]))) {
    // A default that names another drive, or a rooted place on this one, replaces the current
    // directory whole. A bare "D:" has become "D:\" by now and so means the root.
    copyText(out, 256, dd, dl);
    out[0] = upper(out[0]);
  } else if (isDriveSpec(dd)) {
    if (!appendPath(out, dd + 2, dl - 2)) return -1;
  } else {
    if (!appendPath(out, dd, dl)) return -1;
  }
  return int(std::strlen(out));
}

// The file-type form is tried first and whatever it does not accept falls through to the path
// form. After a return of 30 the record may be half filled, so it is usable only after 0.
int splitFileName(const char* text, int len, bool quoted, bool runTime, NameParts* out) {
  out->path[0] = '\0';
  out->name[0] = '\0';
  out->ext[0] = '\0';
  out->plain = false;
  if (len <= 0 || len > kMaxNameText) return 30;
  char buf[kMaxNameText + 1];
  for (int i = 0; i < len; ++i) buf[i] = text[i] == '/' ? '\\' : text[i];
  buf[len] = '\0';
  char base[256];
  // Fetched before the form is known, so a base directory that cannot be built refuses even a name
  // with a full path.
  if (baseDirectory(base) < 0) return 30;

  // File-type form: name, type and mode letter.
  bool pathChars = std::memchr(buf, '\\', std::size_t(len)) != nullptr ||
                   std::memchr(buf, ':', std::size_t(len)) != nullptr;
  // A leading dot goes to the path form: ".ABC" is all extension there and fails with 30, while
  // ".PROFILE" is too long for an extension and becomes the name.
  if (!pathChars && buf[0] != '.') {
    int dots = 0;
    for (int i = 0; i < len; ++i) dots += buf[i] == '.';
    bool anySplit = runTime || quoted;
    if (anySplit || dots >= 2) {
      const char* part[4];
      int plen[4];
      int n = splitParts(buf, len, part, plen);
      // Example: DATA.TXT.A1 has parts of 4, 3 and 2 characters and a digit at the end, so A is
      // the mode letter, DATA the name and TXT the extension. The path is "A:", or the base
      // directory when that is on drive A. A mode of * takes the base directory on any drive.
      if (n == 3 && plen[0] <= 8 && plen[1] <= 8 && plen[2] <= 2 &&
          (plen[2] == 1 || std::isdigit(static_cast<unsigned char>(part[2][1])))) {
        char mode = part[2][0];
        bool ok = (mode == '*') ? copyText(out->path, 256, base, int(std::strlen(base)))
                                : drivePath(out, mode, base);
        if (!ok || !copyText(out->name, sizeof out->name, part[0], plen[0]) ||
            !copyText(out->ext, sizeof out->ext, part[1], plen[1]))
          return 30;
        return 0;
      }
      // Here the extension may have up to kMaxExt characters, while the path form splits off at
      // most 3. Quoted MEMO.LISTING gives name MEMO and extension LISTING; unquoted it has one
      // dot, goes to the path form, and ends as name ".LISTING" with MEMO added to the path.
      if (anySplit && (n == 1 || n == 2)) {
        if (!copyText(out->path, 256, base, int(std::strlen(base)))) return 30;
        if (!placeName(out, part[0], plen[0])) return 30;
        if (n == 2) {
          if (!copyText(out->ext, sizeof out->ext, part[1], plen[1])) return 30;
        } else {
          out->plain = true;
        }
        return 0;
      }
      if (anySplit && n == 0) return 30;
    }
  }

  // Path form.
  const char* namePart = buf;
  char* lastSlash = std::strrchr(buf, '\\');
  bool withDrive = false;
  if (lastSlash != nullptr) {
    int pl = int(lastSlash - buf) + 1;
    namePart = lastSlash + 1;
    // A double backslash at the start or a colon within the path part means the place is complete,
    // so the base directory is not used.
    if ((buf[0] == '\\' && buf[1] == '\\') || std::memchr(buf + 1, ':', std::size_t(pl - 1))) {
      if (!copyText(out->path, 256, buf, pl)) return 30;
      if (isDriveSpec(out->path)) out->path[0] = upper(out->path[0]);
    } else if (buf[0] == '\\') {
      // Rooted but without a drive: the base directory lends its drive letter, so \DATA\X.TXT on
      // C: gets the path C:\DATA\.
      out->path[0] = base[0];
      out->path[1] = ':';
      out->path[2] = '\0';
      if (!appendPath(out->path, buf, pl)) return 30;
    } else {
      if (!copyText(out->path, 256, base, int(std::strlen(base))) ||
          !appendPath(out->path, buf, pl))
        return 30;
    }
  } else if (char* colon = std::strchr(buf, ':'); colon != nullptr) {
    namePart = colon + 1;
    withDrive = true;
    // A name on another drive takes that drive's current directory, and the bare "X:" when it
    // cannot be had. The file-type form does not ask and leaves "X:" at once.
    if (colon == buf + 1 && std::isalpha(static_cast<unsigned char>(buf[0]))) {
      if (upper(buf[0]) == upper(base[0])) {
        if (!copyText(out->path, 256, base, int(std::strlen(base)))) return 30;
      } else if (driveCurrentDir(buf[0], out->path, 256) < 0) {
        out->path[0] = upper(buf[0]);
        out->path[1] = ':';
        out->path[2] = '\0';
      }
    } else {
      // Something other than a single drive letter before the colon: kept
      // as written in front of the name.
      if (!copyText(out->path, 256, buf, int(colon - buf) + 1)) return 30;
    }
  } else {
    if (!copyText(out->path, 256, base, int(std::strlen(base)))) return 30;
  }
  int nl = int(std::strlen(namePart));
  const char* dot = std::strrchr(namePart, '.');
  bool hasExt = false;
  // A dot at the very end counts as an empty extension, which still makes the name not plain.
  if (dot != nullptr && int(std::strlen(dot + 1)) <= 3) {
    if (!copyText(out->ext, sizeof out->ext, dot + 1, int(std::strlen(dot + 1)))) return 30;
    nl = int(dot - namePart);
    hasExt = true;
  }
  // Catches a text that ends in a backslash or colon, and one that is only an extension.
  if (nl == 0) return 30;
  if (!placeName(out, namePart, nl)) return 30;
  out->plain = lastSlash == nullptr && !withDrive && !hasExt;
  return 0;
}

namespace {

// Compares two operand records for the DSN sameness test: every field but
// the links and run-time results, and the terms and range ends in turn.
bool sameOperand(const FieldRef* a, const FieldRef* b) {
  // Also ends the recursion: two chains are the same only when both run out together.
  if (a == nullptr || b == nullptr) return a == b;
  if (a->posKind != b->posKind || a->posValue != b->posValue || a->posBase != b->posBase ||
      a->posFlags != b->posFlags || a->lenKind != b->lenKind || a->lenValue != b->lenValue ||
      a->lenBase != b->lenBase || a->lenFlags != b->lenFlags || a->dataType != b->dataType)
    return false;
  // Literals lie in separate blocks, so their bytes are compared and not their addresses.
  if (a->posKind == kPosAbsolute) {
    if (a->length != b->length) return false;
    if (a->length > 0 && std::memcmp(a->address, b->address, std::size_t(a->length)) != 0)
      return false;
  }
  return sameOperand(a->next, b->next) && sameOperand(a->rangeEnd, b->rangeEnd);
}

constexpr std::string_view kSpecialNames = "CARD,SYSIN,DUMMY,STDIN,STDOUT,STDERR,STDAUX,STDPRN";

// The token's text as the statement wrote it: plain words are upper-cased
// in the working copy, the line buffer keeps the letters as typed, and a
// word put in by a symbol carries the letters its definition was typed in.
const char* writtenText(const tk* t, bool forCall) {
  if (forCall) return t->text;
  if ((t->lexFlags & tk::word) == 0) return t->text;
  if (const char* typed = tkTypedText(t)) return typed;
  if ((t->markFlags & tk::foreign) != 0 || (t->bldFlags & tk::ownText) != 0 ||
      t->linePos == nullptr)
    return t->text;
  // This points into the statement line, where no NUL follows the name; callers take the length
  // from the token.
  return t->linePos;
}

// CALL entries share the list with ordinary files. The lookup keeps the two apart and answers a
// clash between them with error 158.
bool isCallEntry(const ffc* f) { return f->opentype == kOpenCall; }

// Pads a name of at most 8 characters to 8 with blanks.
void padDdname(char* dd, const char* name, int len) {
  std::memset(dd, ' ', 8);
  std::memcpy(dd, name, std::size_t(len < 8 ? len : 8));
  dd[8] = '\0';
}

}  // namespace

// Three stages: recognise the form and fill parts, find or make the entry, then attach what the
// form needs. The opcode must be set before, as it tells CALL and output statements apart.
ffc* resolveFileName() {
  StatementNode* node = program.current;
  bool forCall = node != nullptr && isStatement(node) &&
                 node->opcode == kOpCall;
  tk* t = current();
  if (t == nullptr) {
    errnote(30);
    return nullptr;
  }
  if (canMatchKeyword(t) && matchesAlias(t, "TAB,TABLE,SQL")) {
    errnote(1);
    consume();
    return nullptr;
  }

  NameParts parts;
  bool dsnForm = false;
  bool special = false;
  int specialIndex = -1;
  tk* nameTok = t;
  char ddnameText[9] = {};
  if (canMatchKeyword(t) && matchesAlias(t, "DSN")) {
    consume();
    dsnForm = true;
    // DSN without a name in front uses this fixed name, so such statements share one entry and
    // must all give the same field, or get error 138.
    std::memcpy(ddnameText, "DEFAULTF", 9);
  } else {
    // Steps over the name to see whether a keyword follows it; stepBack below undoes this for an
    // ordinary name, which is consumed later.
    consume();
    tk* after = current();
    if (after != nullptr && canMatchKeyword(after) && matchesAlias(after, "TABLE,SQL")) {
      errnote(1);
      consume();
      return nullptr;
    }
    if (after != nullptr && canMatchKeyword(after) && matchesAlias(after, "TAB")) {
      errnote(159);
      consume();
      return nullptr;
    }
    if (after != nullptr && canMatchKeyword(after) && matchesAlias(after, "DSN")) {
      const char* dd = writtenText(nameTok, forCall);
      // A name before DSN is refused when too long, not shortened as in placeName.
      if (nameTok->len > 8) {
        stepBack();
        errnote(30);
        return nullptr;
      }
      consume();
      dsnForm = true;
      std::memcpy(ddnameText, dd, std::size_t(nameTok->len));
      ddnameText[nameTok->len] = '\0';
    } else {
      stepBack();
    }
  }

  if (dsnForm) {
    parts.path[0] = '\0';
    parts.ext[0] = '\0';
    copyText(parts.name, sizeof parts.name, ddnameText, int(std::strlen(ddnameText)));
    parts.plain = true;
  } else {
    if (t->len > kMaxNameText) {
      errnote(30);
      return nullptr;
    }
    // The order must match the case numbers of both switches below, and the words those of
    // kSpecialNames. A word matched there but not found here leaves the index at -1 and ends in
    // logic error 6501.
    static constexpr const char* kSpecial[] = {"CARD",   "SYSIN",  "DUMMY",  "STDIN",
                                               "STDOUT", "STDERR", "STDAUX", "STDPRN"};
    if (canMatchKeyword(t) && matchesAlias(t, kSpecialNames)) {
      for (int i = 0; i < 8; ++i)
        if (t->len == int(std::strlen(kSpecial[i])) &&
            std::memcmp(t->text, kSpecial[i], std::size_t(t->len)) == 0)
          specialIndex = i;
      special = true;
      const char* asWritten = writtenText(t, forCall);
      parts.path[0] = '\0';
      parts.ext[0] = '\0';
      parts.plain = true;
      // SYSIN and STDIN get the same name, so both lead to one entry.
      switch (specialIndex) {
        case 1:
        case 3:
          std::memcpy(parts.name, "stdin", 6);
          break;
        case 2: {
          // Taken before the opcode is replaced below. The two names keep a dummy input and a
          // dummy output as separate entries.
          bool isWrite = node != nullptr && node->opcode == kOpWrite;
          std::memcpy(parts.name, isWrite ? "DUMMW" : "DUMMR", 6);
          if (node != nullptr && isStatement(node))
            node->opcode = isRecordOutputOpcode(node->opcode) ? kOpDummyWrite
                                                                                   : kOpDummyRead;
          break;
        }
        default:
          copyText(parts.name, sizeof parts.name, asWritten, t->len);
          break;
      }
      if (specialIndex == 0) fileNames.haveCardFile = true;
      consume();
    } else {
      int rc = splitFileName(writtenText(t, forCall), t->len, (t->lexFlags & tk::quoted) != 0,
                             false, &parts);
      if (rc != 0) {
        errnote(rc);
        return nullptr;
      }
    }
  }

  // Find the file an earlier statement named, or make it.
  fcb* run = runFcb();
  ffc* found = nullptr;
  // A CAT continuation skips the lookup and gets an entry of its own, even for a file named
  // before.
  bool concatenated = node != nullptr && (node->flags & kNfCat) != 0;
  int nameLen = int(std::strlen(parts.name));
  if (!concatenated) {
    char padded[9];
    padDdname(padded, parts.name, nameLen);
    for (ffc* f = run->ffclist; f != nullptr; f = f->next) {
      bool sameCategory = isCallEntry(f) == forCall;
      // The ddname comes from the name part of any file, so after C:\X\DATA.TXT a plain DATA finds
      // that entry. The first match in list order wins.
      if (parts.plain && sameCategory && strncasecmp(f->ddname, padded, 8) == 0) {
        found = f;
        break;
      }
      if (strcasecmp(f->name, parts.name) != 0) continue;
      if (parts.plain && sameCategory &&
          (f->dsnfield != nullptr || std::strcmp(f->name, parts.name) == 0)) {
        found = f;
        break;
      }
      const char* fp = f->pth != nullptr ? f->pth : "";
      if (strcasecmp(f->ext, parts.ext) == 0 && strcasecmp(fp, parts.path) == 0) {
        // The same file by a comparison without case must also be written with the same letters:
        // Data.txt after DATA.txt in one directory is error 158.
        if (std::strcmp(f->name, parts.name) != 0 || std::strcmp(f->ext, parts.ext) != 0 ||
            std::strcmp(fp, parts.path) != 0 || !sameCategory) {
          errnote(158);
          return nullptr;
        }
        found = f;
        break;
      }
    }
  }
  if (found == nullptr) {
    if (concatenated) {
      // curffc is set before ffcnew is called: to the current file for a CAT, else to the last of
      // the list, or null when the list is empty.
      run->curffc = fileNames.currentFile;
    } else {
      ffc* last = run->ffclist;
      while (last != nullptr && last->next != nullptr) last = last->next;
      run->curffc = last;
    }
    found = ffcnew(run);
    padDdname(found->ddname, parts.name, nameLen);
    copyText(found->name, sizeof found->name, parts.name, nameLen);
    copyText(found->ext, sizeof found->ext, parts.ext, int(std::strlen(parts.ext)));
    int pl = int(std::strlen(parts.path));
    found->pth = static_cast<char*>(kelgcore(pl + 1, 0, "pth"));
    std::memcpy(found->pth, parts.path, std::size_t(pl) + 1);
    // The run-wide defaults go into new entries only; naming a file again leaves what its earlier
    // keywords set.
    if (runOptions.fileFill) {
      found->accessopts |= kAoFill;
      found->fill = optDefaultFill();
    }
    found->dirdepth = runOptions.dirDepth;
    found->dirsort = runOptions.dirSort;
  }

  if (dsnForm) {
    found->fileopts |= kFoDefer | kFoDsnName;
    constexpr uint32_t kDsnOptions = opTentative | opRange | opAt;
    if (found->dsnfield == nullptr) {
      FieldRef* f = nullptr;
      // The parse is tentative: on failure it gives its tokens back and clears the pending error,
      // so 138 has to be noted here.
      if (parseOperand(&f, kDsnOptions | opLiteral) != 0) {
        errnote(138);
        return nullptr;
      }
      found->dsnfield = f;
    } else if (found->dsnfield->posKind == kPosAbsolute) {
      // The first DSN operand was a literal, so this one must be the same bytes, letter case
      // included.
      tk* lit = current();
      if (lit == nullptr || lit->len != found->dsnfield->length ||
          std::memcmp(lit->text, found->dsnfield->address, std::size_t(lit->len)) != 0) {
        errnote(138);
        return nullptr;
      }
      consume();
    } else {
      FieldRef*& scratch = dsnScratch;
      if (scratch != nullptr) freeFieldTerms(scratch);
      int rc = parseOperand(&scratch, kDsnOptions);
      // Compared before the terms are freed, since sameOperand walks them.
      bool same = rc == 0 && sameOperand(scratch, found->dsnfield);
      freeFieldTerms(scratch);
      fieldAlloc(&scratch);
      if (!same) {
        errnote(138);
        return nullptr;
      }
    }
  } else if (special) {
    switch (specialIndex) {
      case 0:
        found->streamflags |= kSfCard;
        fileNames.cardFile = found;
        break;
      case 2:
        // DUMMY gets its status bits and a record length of 80 here and no stream.
        found->status |= kStOpen | kStClosed | kStOpened;
        found->reclen = 80;
        break;
      case 1:
      case 3:
        found->streamflags |= kSfStream;
        found->stream = stdin;
        if (drv.consoleInput) found->streamflags |= kSfText;
        break;
      case 4:
      case 7:  // no printer stream here: standard output stands in
        found->streamflags |= kSfStream;
        found->stream = stdout;
        break;
      case 5:
      case 6:  // no auxiliary stream here: standard error stands in
        found->streamflags |= kSfStream;
        found->stream = stderr;
        break;
      default:
        logicerr(6501);
    }
  } else {
    // Left until the lookup has succeeded, so on error 158 the cursor still stands at the name.
    consume();  // the name token of an ordinary file
  }
  // Set last: a failed operand leaves the previous current file in place.
  fileNames.currentFile = found;
  return found;
}

// Nothing in f changes until the new name is known to fit, so a null return leaves the old dsn
// block as it was.
ffc* rebuildFileName(ffc* f, const unsigned char* addr, int len) {
  if (len < 0 || len > kMaxNameText) {
    errnote(30);
    return nullptr;
  }
  // The field is a name text: it ends at a NUL, and the blanks that pad it
  // to the field's length are no part of it.
  int n = 0;
  while (n < len && addr[n] != 0) ++n;
  while (n > 0 && addr[n - 1] == ' ') --n;
  NameParts parts;
  // A field that was all blanks arrives with length 0 and is refused here with 30.
  int rc = splitFileName(reinterpret_cast<const char*>(addr), n, false, true, &parts);
  if (rc != 0) {
    errnote(rc);
    return nullptr;
  }
  char full[1024];  // room for any drive directory plus any path part
  int pl = int(std::strlen(parts.path));
  // The bare "D:" that a mode letter leaves is completed now with that drive's current directory,
  // or its root when there is none. path + 2 below skips the drive, which cur already holds.
  if (pl >= 2 && isDriveSpec(parts.path) && parts.path[2] != '\\') {
    char cur[256];
    if (driveCurrentDir(parts.path[0], cur, sizeof cur) < 0) {
      cur[0] = upper(parts.path[0]);
      cur[1] = ':';
      cur[2] = '\\';
      cur[3] = '\0';
    }
    std::snprintf(full, sizeof full, "%s%s", cur, parts.path + 2);
  } else {
    std::snprintf(full, sizeof full, "%s", parts.path);
  }
  int fl = int(std::strlen(full));
  int total =
      fl + int(std::strlen(parts.name)) + (parts.ext[0] ? 1 + int(std::strlen(parts.ext)) : 0);
  // The total leaves out the NUL, hence >=. This bound is also why the appendPath results below
  // need no test.
  if (total >= kDsnSize) {
    errnote(30);
    return nullptr;
  }
  if (f->dsn != nullptr) kelgfree(f->dsn, "dsn");
  f->dsn = static_cast<char*>(kelgcore(kDsnSize, 0, "dsn"));
  f->dsn[0] = '\0';
  appendPath(f->dsn, full, fl);
  appendPath(f->dsn, parts.name, int(std::strlen(parts.name)));
  if (parts.ext[0] != '\0') {
    appendPath(f->dsn, ".", 1);
    appendPath(f->dsn, parts.ext, int(std::strlen(parts.ext)));
  }
  return f;
}

}  // namespace rsf
