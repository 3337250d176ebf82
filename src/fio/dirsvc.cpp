#include "fio/dirsvc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include <strings.h>

#include "core/diag.h"
#include "core/edit.h"
#include "core/storage.h"
#include "fio/dirsort.h"
#include "fio/kelfio.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace rsf {

namespace {

const char kMsgPathlen[] = "Pathlen > 256.";
const char kMsgDiskAZ[] = "Disk not A-Z.";
const char kMsgPatternLong[] = "Pattern too long.";
const char kMsgUncLong[] = "UNC name too long.";
const char kMsgDirRecBig[] = "DIR record > bufsize.";
const char kMsgNoEntry[] = "No current entry.";
const char kMsgEntryUnreadable[] = "Entry data not readable.";

// Work area of a pattern: a directory path of kMaxDirPath characters, a
// name of up to 255 and the drive list in front of it.
constexpr int kWorkSize = 640;
// Longest UNC key "\\server\share\" a volume record keeps.
constexpr int kMaxUncKey = 126;
// Attempts to open a directory found during the scan.
constexpr int kSubdirAttempts = 6;

// The volume list shared by the run's fcb and every scan fcb: each fcb's
// vollist points at the one anchor, so a record made through any of them is
// seen by all.
struct VolAnchor {
  VolRec* first = nullptr;
};

// What the scan keeps of the directory stream behind fcb::dir and of the
// entry behind fcb::dirent.
struct ScanStream {
  DirStream stream;
};

char up(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

VolAnchor* anchorOf(fcb* f) {
  if (f->vollist == nullptr) f->vollist = new (kelgcore(sizeof(VolAnchor), 0, "VVanchor")) VolAnchor{};
  return static_cast<VolAnchor*>(f->vollist);
}

char* copyOf(const char* text, std::size_t n, const char* tag) {
  char* p = static_cast<char*>(kelgcore(int32_t(n + 1), 0, tag));
  std::memcpy(p, text, n);
  p[n] = '\0';
  return p;
}

// The drives that stand before a ':' in the first component of text, as in
// "C:", "CDE:" or "*:" (a character that is no drive letter is reported
// when its volume is asked for); the result is the colon's index, or -1.
int driveListEnd(const char* text) {
  int i = 0;
  while (text[i] != '\0' && text[i] != '\\' && text[i] != ':') ++i;
  return (i > 0 && text[i] == ':') ? i : -1;
}

// Length of the part of a full path that ".." cannot climb above: the drive
// list and its colon with the first backslash, or "\\server\share\".
std::size_t rootLength(const char* path) {
  if (path[0] == '\\' && path[1] == '\\') {
    const char* p = path + 2;
    while (*p && *p != '\\') ++p;
    if (*p) ++p;
    while (*p && *p != '\\') ++p;
    if (*p) ++p;
    return std::size_t(p - path);
  }
  int colon = driveListEnd(path);
  if (colon < 0) return 0;
  std::size_t n = std::size_t(colon) + 1;
  if (path[n] == '\\') ++n;
  return n;
}

// Removes every "\..\" with the component before it. False when a ".."
// would climb above the root.
bool resolveDots(char* path) {
  for (;;) {
    char* dots = std::strstr(path, "\\..\\");
    if (dots == nullptr) return true;
    std::size_t root = rootLength(path);
    std::size_t at = std::size_t(dots - path);
    if (at + 1 <= root) return false;
    // The component before: from the backslash before it (or the root).
    std::size_t start = at;
    while (start > root && path[start - 1] != '\\') --start;
    if (start == at) return false;  // nothing between the root and ".."
    std::memmove(path + start, dots + 4, std::strlen(dots + 4) + 1);
  }
}

ScanStream* streamOf(fcb* f) {
  if (f->dir == nullptr) f->dir = new (kelgcore(sizeof(ScanStream), 0, "dirs")) ScanStream{};
  return static_cast<ScanStream*>(f->dir);
}

// pathadd's body; *created tells the caller whether the record is new.
// from, when given, is where the walk starts: a subdirectory of the path
// being scanned is never placed, nor found, before that path (no earlier
// record is greater than it without being its parent), so its walk starts
// there and a tree of many directories is not walked from the head each
// time.
PathRec* addPath(fcb* f, const char* path, bool* created, PathRec* from = nullptr) {
  *created = false;
  std::size_t len = std::strlen(path);
  if (len == 0 || len > std::size_t(kMaxDirPath)) return nullptr;
  PathRec* before = nullptr;
  PathRec* last = nullptr;
  for (PathRec* q = from != nullptr ? from : static_cast<PathRec*>(f->pathlist); q != nullptr;
       q = q->next) {
    last = q;
    // The first character is stored upper-cased; compare the rest as bytes.
    int c = (up(path[0]) == q->path[0]) ? std::strcmp(q->path + 1, path + 1)
                                         : (unsigned char)q->path[0] - (unsigned char)up(path[0]);
    if (c == 0) return q;
    if (c > 0) {
      // A path that, without its backslash, begins the new one (its parent
      // or a name it extends) keeps the new path behind it.
      std::size_t plen = std::size_t(q->pathlen) - 1;
      bool prefix = plen <= len && up(path[0]) == q->path[0] &&
                    std::memcmp(q->path + 1, path + 1, plen - 1) == 0;
      if (!prefix) {
        before = q;
        break;
      }
    }
  }
  char tag[48] = "PPREC: ";
  std::memcpy(tag + 7, path, len < 40 ? len : 40);
  auto* block = static_cast<char*>(kelgcore(int32_t(sizeof(PathRec) + len + 1), 0, tag));
  auto* rec = new (block) PathRec{};
  rec->path = block + sizeof(PathRec);
  std::memcpy(rec->path, path, len + 1);
  rec->path[0] = up(rec->path[0]);
  rec->pathlen = int32_t(len);
  if (before != nullptr) {
    rec->next = before;
    rec->prev = before->prev;
    if (before->prev != nullptr)
      before->prev->next = rec;
    else
      f->pathlist = rec;
    before->prev = rec;
  } else if (last != nullptr) {
    last->next = rec;
    rec->prev = last;
  } else {
    f->pathlist = rec;
  }
  *created = true;
  return rec;
}

// Label text as the record keeps it: without its first '.', blank-padded
// to 31 characters; "no label" when there is none.
void setLabel(VolRec* v, const char* text) {
  std::memset(v->label, ' ', 31);
  v->label[31] = '\0';
  if (text == nullptr || text[0] == '\0') text = "no label";
  std::size_t n = 0;
  bool dotDropped = false;
  for (const char* c = text; *c != '\0' && n < 31; ++c) {
    if (*c == '.' && !dotDropped) {
      dotDropped = true;
      continue;
    }
    v->label[n++] = *c;
  }
  if (n == 0) std::memcpy(v->label, "no label", 8);
}

void insertVolume(VolAnchor* a, VolRec* v) {
  VolRec** at = &a->first;
  // Drives in letter order, shares behind every drive.
  while (*at != nullptr && (v->drive == 0 || ((*at)->drive != 0 && (*at)->drive < v->drive)))
    at = &(*at)->next;
  v->next = *at;
  *at = v;
}

// Base name, extension and their 8- and 3-character forms of an entry name.
void fillNames(ffc* e, const char* name, std::size_t len) {
  // The last '.' that is not the first character splits off the extension.
  const char* dot = nullptr;
  for (std::size_t i = len; i > 1 && dot == nullptr; --i) {
    if (name[i - 1] == '.') dot = name + i - 1;
  }
  std::size_t baseLen = dot != nullptr ? std::size_t(dot - name) : len;
  const char* ext = dot != nullptr ? dot + 1 : "";
  std::size_t extLen = dot != nullptr ? len - baseLen - 1 : 0;

  std::memset(e->ddname, ' ', 8);
  e->ddname[8] = '\0';
  std::size_t show = baseLen > 8 ? 7 : baseLen;
  std::memcpy(e->ddname, name, show);
  if (baseLen > 8) e->ddname[7] = '*';
  std::memcpy(e->name, e->ddname, 8);
  std::size_t nameLen = 8;
  while (nameLen > 0 && e->name[nameLen - 1] == ' ' && nameLen > baseLen) --nameLen;
  e->name[nameLen] = '\0';
  if (e->name[0] == '\0') std::memcpy(e->name, "?", 2);  // a reused record needs a name

  std::memset(e->ext, 0, sizeof e->ext);
  if (extLen > 3) {
    std::memcpy(e->ext, ext, 2);
    e->ext[2] = '*';
  } else {
    std::memcpy(e->ext, ext, extLen);
  }
}

void fillStamp(ffc* e, int64_t mtime) {
  LocalTime t;
  if (!localTimeOf(mtime, &t)) t = LocalTime{1970, 1, 1};
  // The field has room for a four-digit year only.
  if (t.year < 0) t = LocalTime{0, 1, 1};
  if (t.year > 9999) t = LocalTime{9999, 12, 31, 23, 59, 59};
  std::snprintf(e->stamp, sizeof e->stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
}

// The status of an entry, following a link; *link tells whether it was one.
bool entryStatus(const DirStream& s, const char* name, EntryType type, DirStream::Status* st,
                 bool* link) {
  *link = type == EntryType::Link;
  if (type == EntryType::Unknown) {
    DirStream::Status own;
    if (!s.status(name, &own, false)) return false;
    *link = own.link;
  }
  return s.status(name, st, true);
}

// Sets up entry e of directory d: the format group of d (its buffer
// included) passes to e.
void setupEntry(ffc* d, ffc* e, bool first) {
  e->parent = d;
  if (first) e->fileopts |= kFoDefer;
  e->dirflags = kDfEntry;
  e->recfm = d->recfm;
  e->opentype = d->opentype;
  e->dwlen = d->dwlen;
  e->eollen = d->eollen;
  e->eol = d->eol;
  e->tabs = d->tabs;
  e->fill = d->fill;
  e->lrecl = d->lrecl;
  e->blksize = d->blksize;
  e->buf = d->buf;
  e->bufsize = d->bufsize;
  e->dirdepth = d->dirdepth;
  e->dirsort = d->dirsort;
  e->keypos = d->keypos;
  e->keylen = d->keylen;
  e->keyarg = d->keyarg;
  e->keyarglen = d->keyarglen;
  e->accessopts = d->accessopts;
  e->keyflags = d->keyflags;
  e->rdwopts = d->rdwopts;
  e->streamflags = uint8_t(e->streamflags | kSfInternal);
}

// Hands out the DIR record of entry e as directory d's record.
unsigned char* handOut(fcb* run, fcb* scan, ffc* d, unsigned char* area, int32_t areaSize) {
  int32_t n = dirrecord(scan);
  if (n < 0) {
    fioreport(run, kMsgDirRecBig);
    return nullptr;
  }
  unsigned char* rec = scan->curffc->buf;
  if (area != nullptr && areaSize >= n) {
    std::memcpy(area, rec, std::size_t(n));
    rec = area;
  }
  d->reclen = n;
  d->recflags = 0;
  d->rba = 0;
  d->reccount++;
  return rec;
}

void closeEntry(fcb* scan, ffc* e) {
  if (e == nullptr || !(e->status & kStOpen)) return;
  scan->curffc = e;
  kelfio(scan, kFioClose, nullptr, 0);
}

}  // namespace

PathRec* pathadd(fcb* f, const char* path) {
  bool created;
  return addPath(f, path, &created);
}

VolRec* volume(fcb* f, const char* path) {
  VolAnchor* a = anchorOf(f);
  if (path[0] == '\\' && path[1] == '\\') {
    const char* p = path + 2;
    while (*p && *p != '\\') ++p;
    if (*p) ++p;
    while (*p && *p != '\\') ++p;
    std::size_t keyLen = std::size_t(p - path) + 1;
    if (keyLen > std::size_t(kMaxUncKey)) {
      kelfilef(f, kMsgUncLong);
      return nullptr;
    }
    char key[kMaxUncKey + 1];
    std::memcpy(key, path, keyLen - 1);
    key[keyLen - 1] = '\\';
    key[keyLen] = '\0';
    for (VolRec* v = a->first; v != nullptr; v = v->next) {
      if (v->drive == 0 && strcasecmp(v->uncname, key) == 0) {
        f->curvol = v;
        return v;
      }
    }
    auto* v = new (kelgcore(sizeof(VolRec), 0, "VVREC")) VolRec{};
    v->uncname = copyOf(key, keyLen, "uncn");
    v->curdir = copyOf("UNC_Cur_Dir_Unknown", 19, "VV curdir");
    setLabel(v, "UNC");
    insertVolume(a, v);
    f->curvol = v;
    return v;
  }
  char d = up(path[0]);
  if (d < 'A' || d > 'Z') {
    kelfilef(f, kMsgDiskAZ);
    return nullptr;
  }
  for (VolRec* v = a->first; v != nullptr; v = v->next) {
    if (v->letter == d) {
      f->curvol = v;
      return v;
    }
  }
  const char root[4] = {d, ':', '\\', '\0'};
  char native[4096];
  if (nativePath(root, native, sizeof native) < 0 || !volumeAnswers(native)) return nullptr;
  char cur[4096];
  int curLen = driveCurrentDir(d, cur, sizeof cur);
  if (curLen < 0) return nullptr;
  auto* v = new (kelgcore(sizeof(VolRec), 0, "VVREC")) VolRec{};
  v->drive = d - 'A' + 1;
  v->letter = d;
  v->curdir = copyOf(cur, std::size_t(curLen), "VV curdir");
  setLabel(v, volumeLabel(d));
  insertVolume(a, v);
  f->curvol = v;
  return v;
}

int wildmatch(const char* name, const char* pattern) {
  std::size_t pi = 0;
  std::size_t ni = 0;
  const char* star = nullptr;  // the last '*' passed
  std::size_t found = 0;       // where the character behind it was found
  // Finds c (any character for '?') in name from index i; npos when none.
  auto search = [name](std::size_t i, char c) -> std::size_t {
    for (; name[i] != '\0'; ++i)
      if (c == '?' || up(name[i]) == c) return i;
    return std::size_t(-1);
  };
  for (;;) {
    char p = pattern[pi];
    char n = up(name[ni]);
    if (p == '*') {
      while (pattern[pi + 1] == '*') ++pi;
      char c = pattern[pi + 1];
      if (c == '\0') return 1;
      std::size_t k = search(ni, c);
      if (k == std::size_t(-1)) return std::strcmp(pattern + pi + 1, ".*") == 0;
      star = pattern + pi;
      found = k;
      ni = k + 1;
      pi += 2;
      continue;
    }
    if (p == '\0' && n == '\0') return 1;
    if (p == n) {
      ++pi;
      ++ni;
      continue;
    }
    if (p == '?') {
      if (n != '\0') ++ni;
      ++pi;
      continue;
    }
    if (n == '\0' && std::strcmp(pattern + pi, ".*") == 0) return 1;
    if (star == nullptr) return 0;
    std::size_t k = search(found + 1, star[1]);
    if (k == std::size_t(-1)) return std::strcmp(star + 1, ".*") == 0;
    found = k;
    ni = k + 1;
    pi = std::size_t(star - pattern) + 2;
  }
}

bool dirread(fcb* f, const char** name, EntryType* type) {
  ScanStream* s = streamOf(f);
  for (;;) {
    if (s->stream.valid() && s->stream.next(name, type)) return true;
    auto* cur = static_cast<PathRec*>(f->curpath);
    PathRec* p = cur != nullptr ? cur->next : static_cast<PathRec*>(f->pathlist);
    s->stream.reset();
    if (p == nullptr) return false;
    f->curpath = p;
    volume(f, p->path);
    char native[4096];
    if (nativePath(p->path, native, sizeof native) < 0) native[0] = '\0';
    int attempts = p->requested ? 1 : kSubdirAttempts;
    int failed = 0;
    for (int i = 0; i < attempts; ++i) {
      if (native[0] != '\0') s->stream = openDirectory(native);
      if (s->stream.valid()) break;
      ++failed;
    }
    if (failed > 0) {
      char line[600];
      int n = std::snprintf(line, sizeof line, "kelfilef: opendir() was retried %d times on dir: %s\n",
                            failed - 1, p->path);
      if (n > 0) streamWrite(stdout, line, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1);
      if (!s->stream.valid()) {
        static const char kAll[] = "                 All attempts failed.\n";
        streamWrite(stdout, kAll, sizeof kAll - 1);
      }
    }
  }
}

ffc* dirnext(fcb* f) {
  if (f->scanflags & 2) {
    f->curffc = f->curffc != nullptr ? f->curffc->next : nullptr;
    if (f->curffc == nullptr) f->scanflags = 1;
    return f->curffc;
  }
  if (f->scanflags & 1) return nullptr;
  const char* name;
  EntryType type;
  while (dirread(f, &name, &type)) {
    auto* cur = static_cast<PathRec*>(f->curpath);
    std::size_t len = std::strlen(name);
    bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    uint32_t word;
    DirStream::Status st;
    bool haveStatus = false;
    if (dots) {
      // Never a path to scan, or the scan would not end.
      if (!(f->selattrs & kAtDotEntry)) continue;
      word = kAtDotEntry | kAtDirectory;
      haveStatus = streamOf(f)->stream.status(name, &st, true);
    } else {
      bool link = false;
      bool directory = type == EntryType::Directory;
      if (type == EntryType::Link || type == EntryType::Unknown) {
        if (!entryStatus(streamOf(f)->stream, name, type, &st, &link)) continue;
        haveStatus = true;
        directory = st.directory;
        if (!st.directory && !st.regular) continue;
      } else if (type == EntryType::Other) {
        // Devices, pipes and sockets are no files to list or read.
        continue;
      }
      // A linked directory is listed but not entered: links may loop.
      if (directory && !link && cur->depth < f->maxdepth) {
        if (std::size_t(cur->pathlen) + len + 2 > std::size_t(kMaxDirPath)) {
          // Too deep for a path record: that directory is left out, the
          // rest of the tree is still listed.
          kelfilef(f, kMsgPathlen);
        } else {
          char sub[kMaxDirPath + 1];
          std::memcpy(sub, cur->path, std::size_t(cur->pathlen));
          std::memcpy(sub + cur->pathlen, name, len);
          sub[std::size_t(cur->pathlen) + len] = '\\';
          sub[std::size_t(cur->pathlen) + len + 1] = '\0';
          bool created;
          PathRec* p = addPath(f, sub, &created, cur);
          if (p != nullptr && created) p->depth = cur->depth + 1;
        }
      }
      uint32_t byte = directory ? 0x10 : 0x20;
      if (name[0] == '.') byte |= 0x02;
      word = byte << 16;
      if ((word & kAtHidden) && !(f->selattrs & kAtHidden)) continue;
      if (!wildmatch(name, f->fnx)) continue;
      if (!haveStatus) {
        if (!streamOf(f)->stream.status(name, &st, true)) continue;
        haveStatus = true;
      }
      if (st.readOnly) word |= kAtReadOnly;
      word |= word >> 16;
      if ((word & 0xFFFF0000u & ~0x800000u) == 0) word |= kAtPlain;
      if ((word & f->selattrs) == 0) continue;
      if ((word & kAtVolume) && !(f->selattrs & kAtVolume)) continue;
      // A directory is listed only when directories are asked for, not
      // because it shares the read-only bit with the selection.
      if ((word & kAtDirectory) && !(f->selattrs & kAtDirectory)) continue;
    }
    if (!haveStatus) st = DirStream::Status{};
    ffc* e = ffcnew(f);
    f->count++;
    e->pth = cur->path;
    e->filesize = st.size;
    e->attrs = word;
    fillStamp(e, st.mtime);
    fillNames(e, name, len);
    e->fnx = copyOf(name, len, "fnx");
    if (f->sorttype == 0) return e;
  }
  if (f->sorttype == 0) {
    f->scanflags = 1;
    return nullptr;
  }
  f->scanflags = 2;
  if (f->count == 0) {
    f->scanflags |= 1;
    return nullptr;
  }
  dirsortlist(f);
  f->curffc = f->ffclist;
  return f->curffc;
}

ffc* dirstart(fcb* f) {
  if (f->ffclist == nullptr) ffcnew(f);
  f->curffc = f->ffclist;
  const char* pattern = f->pattern != nullptr ? f->pattern : "";
  std::size_t plen = std::strlen(pattern);
  char work[kWorkSize];
  if (plen + 2 > sizeof work) {
    kelfilef(f, kMsgPatternLong);
    return nullptr;
  }
  for (std::size_t i = 0; i <= plen; ++i) work[i] = pattern[i] == '/' ? '\\' : pattern[i];
  if (plen == 0 || work[plen - 1] == '\\' || work[plen - 1] == ':') {
    work[plen++] = '*';
    work[plen] = '\0';
  }
  std::size_t split = plen;
  while (split > 0 && work[split - 1] != '\\' && work[split - 1] != ':') --split;
  kelgfree(f->fnx, "fnx");
  f->fnx = copyOf(work + split, plen - split, "fnx");
  for (char* c = f->fnx; *c != '\0'; ++c) *c = up(*c);
  work[split] = '\0';

  char full[kWorkSize + 4096];
  int n = driveCurrentDir(currentDrive(), full, sizeof full);
  if (n < 0) return nullptr;
  if (split > 0) {
    const char* dir = work;
    std::size_t dlen = split;
    if ((dir[0] == '\\' && dir[1] == '\\') || driveListEnd(dir) >= 0) {
      n = 0;
    } else if (dir[0] == '\\') {
      n = 2;
    }
    if (std::size_t(n) + dlen + 1 > sizeof full) return nullptr;
    std::memcpy(full + n, dir, dlen + 1);
  }
  if (!resolveDots(full)) return nullptr;

  bool unc = full[0] == '\\' && full[1] == '\\';
  if (unc) {
    if (volume(f, full) != nullptr) {
      PathRec* p = pathadd(f, full);
      if (p != nullptr) p->requested = 1;
    }
  } else {
    int colon = driveListEnd(full);
    if (colon < 0) return nullptr;
    char letters[32];
    int count = 0;
    for (int i = 0; i < colon; ++i) {
      if (full[i] != '*') {
        if (count < int(sizeof letters)) letters[count++] = up(full[i]);
        continue;
      }
      // Every drive from C up to the first that does not answer.
      for (char d = 'C';; ++d) {
        char probe[3] = {d, ':', '\0'};
        if (d > 'Z') {
          kelfilef(f, kMsgDiskAZ);
          break;
        }
        if (volume(f, probe) == nullptr) break;
        if (count < int(sizeof letters)) letters[count++] = d;
      }
    }
    const char* rest = full + colon + 1;
    for (int i = count - 1; i >= 0; --i) {
      char probe[3] = {letters[i], ':', '\0'};
      VolRec* v = volume(f, probe);
      if (v == nullptr) continue;
      char path[kMaxDirPath + 8];
      std::size_t len;
      if (rest[0] == '\\') {
        len = std::strlen(rest) + 2;
        if (len > std::size_t(kMaxDirPath)) continue;
        path[0] = letters[i];
        path[1] = ':';
        std::memcpy(path + 2, rest, len - 1);
      } else {
        std::size_t cl = std::strlen(v->curdir);
        len = cl + std::strlen(rest);
        if (len > std::size_t(kMaxDirPath)) continue;
        std::memcpy(path, v->curdir, cl);
        std::memcpy(path + cl, rest, std::strlen(rest) + 1);
        if (!resolveDots(path)) continue;
      }
      PathRec* p = pathadd(f, path);
      if (p != nullptr) p->requested = 1;
    }
  }
  if (f->pathlist == nullptr) return nullptr;
  f->curpath = nullptr;
  return dirnext(f);
}

int32_t dirrecord(fcb* f) {
  ffc* e = f->curffc;
  if (e == nullptr || e->buf == nullptr) return -1;
  std::size_t plen = e->pth != nullptr ? std::strlen(e->pth) : 0;
  std::size_t nlen = e->fnx != nullptr ? std::strlen(e->fnx) : 0;
  std::size_t n = 59 + plen + nlen;
  if (n > std::size_t(e->blksize)) return -1;
  char* r = reinterpret_cast<char*>(e->buf);
  std::memset(r, ' ', 59);
  std::memcpy(r, e->stamp, 19);
  if (e->attrs & kAtArchive) r[24] = 'a';
  if (e->attrs & kAtReadOnly) r[25] = 'r';
  if (e->attrs & kAtHidden) r[26] = 'h';
  if (e->attrs & kAtSystem) r[27] = 's';
  std::memcpy(r + 29, e->ddname, 8);
  r[37] = '.';
  std::memcpy(r + 38, e->ext, strnlen(e->ext, 3));
  // The whole size, not its low 32 bits: a size beyond the mask shows as
  // asterisks rather than as a wrong number.
  editnum64(r + 42, "000,000,000,009", e->filesize);
  if (plen > 0) std::memcpy(r + 59, e->pth, plen);
  if (nlen > 0) std::memcpy(r + 59 + plen, e->fnx, nlen);
  return int32_t(n);
}

void kelfilef(fcb* f, const char* message) {
  const ffc* c = f->curffc;
  const char* dir = "";
  const char* name = "?";
  if (c != nullptr) {
    if (c->opentype & kOpenOutput)
      dir = " (Outpt) F=";
    else if (c->opentype & kOpenInput)
      dir = " (Input) F=";
    if (c->fnx != nullptr)
      name = c->fnx;
    else if (c->name[0] != '\0')
      name = c->name;
  }
  std::FILE* out = diag();
  char line[1200];
  int n = std::snprintf(line, sizeof line, "kelfilef: %s %s %s\n", message, dir, name);
  if (n > 0) streamWrite(out, line, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1);
  if (const auto* p = static_cast<const PathRec*>(f->curpath); p != nullptr) {
    n = std::snprintf(line, sizeof line, "          Curr path=%s\n", p->path);
    if (n > 0) streamWrite(out, line, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1);
  }
  f->msg = message;
}

unsigned char* dirfileread(fcb* run, unsigned char* area, int32_t areaSize) {
  ffc* d = run->curffc;
  fcb* s = d->dirfcb;
  if (s == nullptr) {
    s = fcbnew();
    d->dirfcb = s;
    s->vollist = anchorOf(run);
    char pattern[kWorkSize];
    std::size_t n = 0;
    auto put = [&](const char* text, std::size_t max) {
      if (text == nullptr) return true;
      std::size_t l = strnlen(text, max);
      if (n + l >= sizeof pattern) return false;
      std::memcpy(pattern + n, text, l);
      n += l;
      return true;
    };
    bool ok;
    if (d->fileopts & kFoDsnName)
      ok = put(d->dsn, kDsnSize);
    else
      ok = put(d->pth, kWorkSize) && put(d->name, kNameSize) &&
           (d->ext[0] == '\0' || (put(".", 1) && put(d->ext, kExtSize)));
    if (!ok) {
      s->curffc = d;
      kelfilef(s, kMsgPatternLong);
      s->curffc = nullptr;
      d->status |= kStNotFound;
      return nullptr;
    }
    while (n > 0 && pattern[n - 1] == ' ') --n;
    s->pattern = copyOf(pattern, n, "ptrn");
    s->selattrs = d->diropts;
    s->sorttype = d->dirsort;
    s->maxdepth = d->dirdepth;
    ffc* e = dirstart(s);
    if (e == nullptr) {
      d->status |= kStNotFound;
      return nullptr;
    }
    setupEntry(d, e, true);
    d->dirflags |= kDfScan80 | kDfScan10 | kDfScan04;
    return handOut(run, s, d, area, areaSize);
  }
  ffc* e = s->curffc;
  for (;;) {
    if (d->dirflags & kDfScan02) {
      closeEntry(s, e);
      d->dirflags &= uint8_t(~(kDfScan02 | kDfScan10));
    }
    if (d->dirflags & kDfEndOfDirectory) {
      // FLAG EOD: the rest of the directory is not read.
      closeEntry(s, e);
      return nullptr;
    }
    if (!(d->dirflags & kDfDirData) || !(d->dirflags & kDfScan10)) break;
    s->curffc = e;
    unsigned char* rec = kelfio(s, kFioRead, area, areaSize);
    if (rec != nullptr) {
      d->dirflags &= uint8_t(~kDfScan04);
      d->reclen = e->reclen;
      d->recflags = e->recflags;
      return rec;
    }
    if (s->msg != nullptr) {
      d->msg = s->msg;
      run->msg = s->msg;
      return nullptr;
    }
    // An entry that lists a size but would not open (no permission, gone
    // since the scan) is said so: its data is not silently left out.
    if ((e->status & kStNotFound) && e->filesize > 0) kelfilef(s, kMsgEntryUnreadable);
    d->dirflags |= kDfScan02;
    d->dirflags &= uint8_t(~kDfScan10);
  }
  if (e != nullptr) e->name[0] = '\0';
  e = dirnext(s);
  if (e == nullptr) return nullptr;
  setupEntry(d, e, false);
  d->dirflags |= kDfScan10 | kDfScan04;
  return handOut(run, s, d, area, areaSize);
}

ffc* direntry(const ffc* dir) {
  if (dir == nullptr || dir->dirfcb == nullptr) return nullptr;
  ffc* e = dir->dirfcb->curffc;
  return (e != nullptr && (e->dirflags & kDfEntry)) ? e : nullptr;
}

unsigned char* dirupdate(fcb* run, ffc* dir, unsigned char* area, int32_t n) {
  ffc* e = direntry(dir);
  if (e == nullptr) {
    fioreport(run, kMsgNoEntry);
    return nullptr;
  }
  fcb* s = dir->dirfcb;
  s->curffc = e;
  e->reclen = n;
  unsigned char* done = kelfio(s, kFioUpdate, area, n);
  if (done == nullptr) run->msg = s->msg;
  return done;
}

const char* volumeLabelOf(fcb* run, const char* path) {
  VolRec* v = volume(run, path);
  return v != nullptr ? v->label : nullptr;
}

}  // namespace rsf
