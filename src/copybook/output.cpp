/*
 * Names the laid-out fields and prints them, either as EQU statements or as a table. cbNameRows
 * comes first: a Namer finds a distinct base name for each named item, expands every table into
 * one row per occurrence, and then checks the finished names against each other and the control
 * words. The resulting rows, in print order with positions counted from 1, are the input of
 * cbEquText and cbLayoutText, which look up types and notes in the layout. Both expect a layout
 * that layOut accepted and rows made from that same layout.
 */
#include "copybook/output.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace rsf {
namespace {

// Words the control language reads wherever they stand: verbs, keywords of
// files, options and operands, operators, print types and system-area names.
// An EQU symbol of one of these names would replace the word in every later
// statement, so no field is given such a name.
constexpr std::string_view kControlWords[] = {
    "A4",        "AA",       "ABTRAP",    "ADA",        "ADABAS",    "ADD",       "AND",      "ANY",
    "APP",       "APPEND",   "ASA0",      "ASC",        "ASCII",     "ASSGN",     "AT",       "BAN",
    "BANNER",    "BASE",     "BDW",       "BLK",        "BLKSIZE",   "BOF",       "BR14",     "BUFNO",
    "BWD",       "BY",       "CALL",      "CALLTEST",   "CANCEL",    "CARD",      "CAT",      "CHKP",
    "CKPT",      "CL",       "CLEAR",     "CLOSE",      "CLRTERM",   "CMPRS",     "CMS",      "CMSRETCD",
    "CN",        "CO",       "COMPRESS",  "COMREG",     "COMRG",     "CONTMAX",   "CP",       "CR",
    "CRLF",      "CVDATE",   "CYLOFL",    "DA",         "DATA",      "DATAWIDTH", "DATE",     "DATECB",
    "DCTY",      "DD",       "DE",        "DEFAULTDIR", "DEFAULTF",  "DEFDIR",    "DEFER",    "DEL",
    "DELETE",    "DEV",      "DEVICE",    "DFLTDIR",    "DIFF",      "DIR",       "DIRD",     "DIRDATA",
    "DIRECTORY", "DISKETTE", "DIV",       "DIVIDE",     "DKT",       "DLET",      "DO",       "DOS",
    "DSN",       "DUMMR",    "DUMMW",     "DUMMY",      "DUMP",      "DUMPALL",   "DUMPENC",  "DUP2",
    "DUPSTR",    "DW",       "DX",        "EBC",        "EBCDIC",    "EL",        "ELSE",     "ELSEIF",
    "END",       "ENVFAIL",  "ENVVAR",    "EOD",        "EODISK",    "EOF",       "EOJ",      "EOL",
    "EOM",       "EOMEMB",   "EQ",        "EQU",        "ESDS",      "ET",        "EX",       "EXACT",
    "EXECV",     "EXIT",     "EXPAND",    "EXV",        "FAIL",      "FB",        "FF",       "FHDR",
    "FILE",      "FILL",     "FLAG",      "FMAT",       "FMT",       "FN",        "FNAME",    "FORMAT",
    "FR",        "FROM",     "FSIZE",     "FT",         "FWD",       "GE",        "GEN",      "GENERATE",
    "GET",       "GG",       "GHN",       "GHNP",       "GHU",       "GN",        "GNP",      "GO",
    "GOSUB",     "GOTO",     "GT",        "GU",         "HD",        "HEAD",      "HI",       "HIGH",
    "HOUR",      "HOURS",    "HR",        "HRS",        "HT",        "IF",        "IN",       "INC",
    "INCLUDE",   "INCOUNT",  "INDEXED",   "INP",        "INPUT",     "INS",       "INSERT",   "INTO",
    "IS",        "ISAM",     "ISN",       "ISRT",       "IX",        "JECL",      "KELNAME",  "KEQ",
    "KEY",       "KEYFROM",  "KEYLEN",    "KEYLOC",     "KEYPOS",    "KF",        "KGE",      "KL",
    "KP",        "KSDS",     "LABEL",     "LE",         "LEAVE",     "LEN",       "LENGTH",   "LET",
    "LF",        "LI",       "LINE",      "LO",         "LOAD",      "LOG",       "LOW",      "LOWER",
    "LRECL",     "LT",       "LTM",       "M1",         "M2",        "MARC",      "MAX",      "MC",
    "MFV",       "MI",       "MIN",       "MINS",       "MIXED",     "MOD",       "MOVE",     "MP",
    "MSTIND",    "MULT",     "MULTIPLY",  "NE",         "NEWBLK",    "NGT",       "NL",       "NLT",
    "NO",        "NOASA0",   "NOBAN",     "NOBANNER",   "NOBDW",     "NOCL",      "NOCLOSE",  "NOENVVAR",
    "NOFILL",    "NOFLUSH",  "NOLAB",     "NOLABEL",    "NOP",       "NOPCTL",    "NOPRINT",  "NOPSUM",
    "NOPTOT",    "NORDW",    "NOREW",     "NORWD",      "NOSORT",    "NOSUB",     "NOT",      "NOTRUNC",
    "NOW",       "NR",       "NUL",       "NULL",       "OFF",       "ON",        "ONES",     "OP",
    "OPEN",      "OPT",      "OPTION",    "OPTIONS",    "OR",        "OUT",       "OUTPUT",   "PACK",
    "PACKB",     "PAD",      "PAGE9999",  "PAGECOUNT",  "PAGEDEPTH", "PAGEWIDTH", "PARM",     "PASS",
    "PASSWD",    "PASSWORD", "PATH",      "PCB",        "PD",        "PDUMP",     "PERFORM",  "PGNO",
    "PK",        "PLOG",     "POS",       "PR",         "PRINT",     "PRRECLEN",  "PRT",      "PRTCTL",
    "PTR",       "PUNCH",    "PUT",       "PW",         "QUIT",      "RANDOM",    "RANGE",    "RBA",
    "RC",        "RD",       "RDW",       "READ",       "REC",       "RECFM",     "RECSIZE",  "REM",
    "REP",       "REPL",     "REPLACE",   "REPLY",      "REPORT",    "RESET",     "RET",      "RETCD",
    "RETCMS",    "RETCODE",  "RETSYS",    "RETURN",     "RETVSAM",   "RETXV",     "REUSE",    "REV",
    "REVERSE",   "REW",      "REWRITE",   "RKP",        "ROLB",      "RPL",       "RRDS",     "RSFLST",
    "RUN",       "RWD",      "SAME",      "SEC",        "SECS",      "SEG",       "SEP",      "SIGNAL",
    "SLEEP",     "SORT",     "SORTDIR",   "SPACE",      "SPEND",     "SQL",       "SQLCA",    "SQLDA",
    "SQLMA",     "SS",       "STACK",     "START",      "STARTISN",  "STARTKEQ",  "STARTKEY", "STARTKGE",
    "STARTRBA",  "STARTREC", "STATUS",    "STD",        "STDAUX",    "STDERR",    "STDIN",    "STDOUT",
    "STDPRN",    "STEP",     "STOP",      "STOPAFT",    "SUB",       "SUBDIR",    "SUBTRACT", "SUSP",
    "SYNC",      "SYS",      "SYSIN",     "SYSLOG",     "SYSPRINT",  "SYSTEM",    "TAB",      "TABLE",
    "TABS",      "TABSIN",   "TABSOUT",   "TAPE",       "TERM",      "TH",        "THEN",     "THENIF",
    "TI",        "TIMES",    "TO",        "TOUCH",      "TR",        "TRAN",      "TRUNC",    "TY",
    "TYPE",      "UNB",      "UNC",       "UNIX",       "UNLD",      "UNPK",      "UNPKB",    "UPD",
    "UPDATE",    "UPPER",    "UPSI",      "UTIME",      "UXADIFF",   "UXATPTR",   "UXDW",     "UXINCNT",
    "UXINCOUNT", "UXLINE",   "UXLINEREM", "UXLRECL",    "UXPD",      "UXPGNO",    "UXPW",     "UXREPLYL",
    "V2",        "VB",       "VOL",       "VOLID",      "VSAM",      "VTOC",      "WORKLEN",  "WR",
    "WRITE",     "WTO",      "XPND",      "XRST",       "XV",        "Y2",        "Y4",       "YES",
    "ZEROES",    "ZEROS",
};

// Two names that differ in the copybook can become equal here, such as A-B and A_B. For that
// reason qualify compares the converted names, not the originals.
std::string symbolName(const std::string& cobol) {
  std::string s = cobol;
  std::replace(s.begin(), s.end(), '-', '_');
  return s;
}

// The names of an item's named groups, nearest first.
std::vector<std::string> namedGroups(const CbLayout& L, int k) {
  // Groups without a name are left out, since they could add nothing to a qualified name.
  std::vector<std::string> out;
  for (int a = L.items[size_t(k)].parent; a >= 0; a = L.items[size_t(a)].parent) {
    if (!L.items[size_t(a)].name.empty()) out.push_back(symbolName(L.items[size_t(a)].name));
  }
  return out;
}

std::string qualified(const std::string& base, const std::vector<std::string>& groups, size_t depth) {
  std::string s;
  // The groups are listed nearest first but are written outermost first, hence the loop downwards.
  // ZIP with the groups ADDR and CUST gives ADDR_ZIP at depth 1 and CUST_ADDR_ZIP at depth 2. The
  // depth must not exceed the number of groups.
  for (size_t d = depth; d > 0; --d) s += groups[d - 1] + "_";
  return s + base;
}

// Must be used in order: qualify fills base, visit and add build rows from it, and check reads the
// rows. The layout and the prefix are held by reference and have to outlive the object.
struct Namer {
  Namer(const CbLayout& l, const std::string& p, std::vector<CbRow>* r, std::vector<CbMessage>* m)
      : L(l), prefix(p), rows(r), msgs(m) {}
  const CbLayout& L;
  const std::string& prefix;
  std::vector<CbRow>* rows;
  std::vector<CbMessage>* msgs;
  std::vector<std::string> base;  // per item: its qualified name, no subscripts
  bool ok = true;

  void error(int line, std::string text) {
    msgs->push_back({line, std::move(text)});
    ok = false;
  }

  // Lengthens clashing names one group at a time until all are distinct. If ZIP stands in both
  // ADDR and SHIP, the first round finds two ZIP, and the second gives ADDR_ZIP and SHIP_ZIP.
  // Depths only grow and are bounded by the number of groups, so the rounds come to an end.
  void qualify() {
    const size_t n = L.items.size();
    std::vector<std::vector<std::string>> groups(n);
    std::vector<size_t> depth(n, 0);
    base.assign(n, "");
    for (size_t k = 0; k < n; ++k) {
      if (!L.items[k].name.empty()) groups[k] = namedGroups(L, int(k));
    }
    for (bool again = true; again;) {
      again = false;
      // Rebuilt in each round, because a lengthened name may now meet a name that was unique
      // before, such as a field written ADDR-ZIP.
      std::map<std::string, std::vector<size_t>> byName;
      for (size_t k = 0; k < n; ++k) {
        if (L.items[k].name.empty()) continue;
        base[k] = qualified(symbolName(L.items[k].name), groups[k], depth[k]);
        byName[base[k]].push_back(k);
      }
      for (const auto& [name, list] : byName) {
        if (list.size() < 2) continue;
        for (size_t k : list) {
          // An item that has no group left keeps its name while the others move away from it: a
          // top-level ZIP stays ZIP and the one in ADDR becomes ADDR_ZIP.
          if (depth[k] < groups[k].size()) {
            ++depth[k];
            again = true;
          }
        }
        // The flag covers the whole round. While any name could still be lengthened another round
        // follows, and a clash is reported only when nothing has changed so far in this one.
        if (!again) {
          error(L.items[list[1]].line, "the field " + L.items[list[1]].name + " has the name of line " +
                                           std::to_string(L.items[list[0]].line) +
                                           " and no group name tells them apart");
          return;
        }
      }
    }
  }

  // Adds one number per table around the item, outermost first: PRICE in the third occurrence of a
  // table inside the second of another becomes PRICE_2_3.
  std::string subscripted(size_t k, const std::vector<int64_t>& subs) const {
    std::string s = prefix + base[k];
    for (int64_t j : subs) s += "_" + std::to_string(j);
    return s;
  }

  void add(int k, int depth, const std::vector<int64_t>& subs, int64_t start, int64_t length, bool whole,
           bool varying) {
    // The message is given once, at the first row too many. It clears ok, which ends the loops in
    // visit, so a huge table costs no further time or memory.
    if (rows->size() >= kCbMaxRows) {
      if (ok) {
        error(L.items[size_t(k)].line,
              "the tables would name more than " + std::to_string(kCbMaxRows) + " fields");
      }
      return;
    }
    const CbItem& it = L.items[size_t(k)];
    // Offsets in the layout count from 0 and rows count from 1; this is the one place where the 1
    // is added. An unnamed item gets a row with an empty name, which the table prints as FILLER
    // and the EQU output skips.
    rows->push_back({k, depth, it.name.empty() ? std::string() : subscripted(size_t(k), subs), start + 1,
                     length, whole, varying});
  }

  // One item and what lies below it, offset bytes further on than its first
  // occurrence (for later occurrences of the tables around it).
  void visit(int k, int64_t offset, std::vector<int64_t> subs, int depth, bool varying) {
    if (!ok) return;
    const CbItem& it = L.items[size_t(k)];
    // An item outside OCCURS makes one row and passes its offset and subscripts on to its children
    // unchanged.
    if (it.occursMax == 0) {
      add(k, depth, subs, it.start + offset, it.size, false, varying);
      for (int c : it.children) visit(c, offset, subs, depth + 1, varying);
      return;
    }
    const bool vary = varying || it.dependsOn;
    // A table gets a row for all its occurrences together, without a subscript of its own, ahead
    // of the rows for the single occurrences.
    add(k, depth, subs, it.start + offset, it.total, true, vary);
    for (int64_t j = 1; j <= it.occursMax && ok; ++j) {
      std::vector<int64_t> s = subs;
      s.push_back(j);
      // The children's starts already describe the first occurrence, so only the distance from it
      // is added. With a start of 10 and a size of 5, the third occurrence is 2 * 5 = 10 bytes on,
      // at offset 20 and position 21. Nested tables add their distances up through offset.
      const int64_t at = offset + (j - 1) * it.size;
      add(k, depth + 1, s, it.start + at, it.size, false, vary);
      for (int c : it.children) visit(c, at, s, depth + 2, vary);
    }
  }

  // Has to wait for the finished rows, because prefix and subscripts can create clashes that
  // qualify could not see: the first occurrence of a table ITEM and a field ITEM-1 are both
  // ITEM_1.
  void check() {
    std::map<std::string, size_t> seen;
    for (size_t r = 0; r < rows->size() && ok; ++r) {
      const CbRow& row = (*rows)[r];
      if (row.name.empty()) continue;
      const int line = L.items[size_t(row.item)].line;
      // Tests the whole name with its prefix, since that is the word a job would contain. A prefix
      // can therefore cure a clash.
      if (cbControlWord(row.name)) {
        error(line, "the name " + row.name + " is a word of the control language; give a --prefix");
        return;
      }
      // When the name is taken, emplace changes nothing and returns the earlier entry, whose row
      // index leads to the line quoted in the message.
      auto [at, fresh] = seen.emplace(row.name, r);
      if (!fresh) {
        error(line, "the name " + row.name + " is also the name of a field of line " +
                        std::to_string(L.items[size_t((*rows)[at->second].item)].line));
        return;
      }
    }
  }
};

std::string fieldNote(const CbItem& it) {
  std::string s = it.name.empty() ? "FILLER" : it.name;
  if (!it.pic.empty()) s += " PIC " + it.pic;
  // DISPLAY is left out because it is also what applies when no usage is given.
  if (!it.usageText.empty() && it.usageText != "DISPLAY") s += " " + it.usageText;
  return s;
}

// Text safe inside a comment line of a control file: no quotes, no
// statement separator, nothing unprintable.
std::string commentSafe(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed, and the meaning
    // of the range test would depend on the platform. Each replaced byte becomes one question
    // mark, so the length stays the same.
    unsigned char u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u > 0x7E || c == '\'' || c == '"' || c == '!' ? '?' : c);
  }
  return out;
}

// Fills up but does not cut: a longer text pushes the columns after it to the right instead of
// losing characters. rightAligned behaves the same way.
std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string rightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Names the count field by its symbol, including the prefix, so that the reader can find it in the
// same output. If it has no symbol, the COBOL name is used. Needs the dependItem that layOut
// resolved; -1 would index outside the items.
std::string dependNote(const CbLayout& L, const std::vector<CbRow>& rows, const CbItem& it) {
  std::string count;
  for (const CbRow& r : rows) {
    if (r.item == it.dependItem) {
      count = r.name;
      break;
    }
  }
  return "OCCURS " + std::to_string(it.occursMin) + " TO " + std::to_string(it.occursMax) + " DEPENDING ON " +
         (count.empty() ? L.items[size_t(it.dependItem)].name : count);
}

std::string rowNotes(const CbLayout& L, const std::vector<CbRow>& rows, const CbRow& r) {
  const CbItem& it = L.items[size_t(r.item)];
  std::vector<std::string> parts;
  // The row for a whole table tells how often it occurs; what concerns a single occurrence, such
  // as its sign or the item it redefines, goes to the other rows.
  if (r.wholeTable) {
    parts.push_back(it.dependsOn ? dependNote(L, rows, it) + ", varying"
                                 : "OCCURS " + std::to_string(it.occursMax));
  } else {
    if (!it.notes.empty()) parts.push_back(it.notes);
    if (it.redefinesItem >= 0) {
      parts.push_back("redefines " + L.items[size_t(it.redefinesItem)].name);
    }
    if (it.dependsOn) parts.push_back("varying");
  }
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : ", ") + p;
  return s;
}

}  // namespace

// Compares exactly, so the name must already be in upper case; cbNameRows raises the prefix for
// this. An empty name is no control word.
bool cbControlWord(const std::string& name) {
  if (name.size() == 1) return true;  // type letters, print types, L, P, F ...
  // Conversion verbs CVxy.
  if ((name.size() == 3 || name.size() == 4) && name.compare(0, 2, "CV") == 0) {
    // The one or two characters after CV must be A to H, P or Z. CVP and CVBD are refused, while
    // CVX and CVNAME are not caught here.
    bool letters = true;
    for (size_t k = 2; k < name.size(); ++k)
      letters = letters && ((name[k] >= 'A' && name[k] <= 'H') || name[k] == 'P' || name[k] == 'Z');
    if (letters) return true;
  }
  for (std::string_view w : kControlWords) {
    if (w == name) return true;
  }
  return false;
}

// Plain range tests keep the answer independent of the locale. Lower case is accepted here because
// cbNameRows raises it later. An empty prefix is refused as an option value, though cbNameRows
// takes one when no option was given.
bool cbValidPrefix(const std::string& p) {
  if (p.empty() || p.size() > 30) return false;
  for (char c : p) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

bool cbNameRows(const CbLayout& layout, const std::string& prefix, std::vector<CbRow>* rows,
                std::vector<CbMessage>* messages) {
  // The upper-case copy must stay alive as long as the Namer, which keeps a reference to it.
  std::string up = prefix;
  for (char& c : up) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  Namer n(layout, up, rows, messages);
  n.qualify();
  // visit would read the base names, which are not known to be distinct after a failure.
  if (!n.ok) return false;
  for (size_t r = 0; r < layout.records.size() && n.ok; ++r) {
    for (int top : layout.records[r]) n.visit(top, 0, {}, 0, false);
    // The level-66 items of a record follow its other rows at depth 0, whatever their place in the
    // copybook. They have a start and a total of their own and are added without a walk through
    // children.
    for (size_t k = 0; k < layout.items.size(); ++k) {
      const CbItem& it = layout.items[k];
      if (it.level == 66 && it.record == int(r)) n.add(int(k), 0, {}, it.start, it.total, false, false);
    }
  }
  if (n.ok) n.check();
  return n.ok;
}

std::string cbEquText(const CbLayout& layout, const std::vector<CbRow>& rows, const std::string& source) {
  size_t width = 0;
  // The 4 makes room for the longest endings, .POS and .LEN, so the values of all statements line
  // up.
  for (const CbRow& r : rows) width = std::max(width, r.name.size() + 4);
  std::string out;
  out += "* Symbols of the copybook " + commentSafe(source) + ", written by rsfcopy.\n";
  out += "* For a field NAME: P NAME is its bytes (position LEN length); NAME.T is\n";
  out += "* the typed field (length AT position TYPE t) for conditions and\n";
  out += "* arithmetic; NAME.POS and NAME.LEN are its position and length.\n";
  out += "* Positions count from 1 at the first byte of the record.\n";
  for (const CbRow& r : rows) {
    // Without a name there is nothing to define. Such items still count in the positions of the
    // fields behind them.
    if (r.name.empty()) continue;
    const CbItem& it = layout.items[size_t(r.item)];
    const std::string pos = std::to_string(r.start);
    const std::string len = std::to_string(r.length);
    // A whole table has no single value, so it is typed as characters even when its occurrences
    // are numbers.
    const char type = r.wholeTable ? 'C' : it.type;
    std::string note = r.wholeTable ? (it.name.empty() ? "FILLER" : it.name) + " " + rowNotes(layout, rows, r)
                                    : fieldNote(it);
    if (!r.wholeTable) {
      std::string more = rowNotes(layout, rows, r);
      if (!more.empty()) note += ", " + more;
    }
    // Four statements follow for each row. A field ZIP of 5 bytes at offset 20 with type Z gives
    // ZIP as 21 LEN 5, ZIP.T as 5 AT 21 TYPE Z, ZIP.POS as 21 and ZIP.LEN as 5.
    std::string first = "EQU " + padded(r.name, width) + " " + pos + " LEN " + len;
    // The note contains text from the copybook, so it goes through commentSafe before it may stand
    // in a control file.
    out += padded(first, width + 24) + " * " + commentSafe(note) + "\n";
    out += "EQU " + padded(r.name + ".T", width) + " " + len + " AT " + pos + " TYPE " + type + "\n";
    out += "EQU " + padded(r.name + ".POS", width) + " " + pos + "\n";
    out += "EQU " + padded(r.name + ".LEN", width) + " " + len + "\n";
  }
  return out;
}

std::string cbLayoutText(const CbLayout& layout, const std::vector<CbRow>& rows, const std::string& source) {
  // Starts at the width of the heading NAME. Below, each row needs two columns per depth plus its
  // name, with at least 6 for the word FILLER that stands in for an empty one.
  size_t width = 4;
  for (const CbRow& r : rows)
    width = std::max(width, size_t(r.depth) * 2 + std::max<size_t>(r.name.size(), 6));
  std::string out = "Layout of " + source + "\n";
  out += "LEVEL  " + padded("NAME", width) + "     START       END    LENGTH  TYPE  DIGITS  SCALE  NOTES\n";
  for (const CbRow& r : rows) {
    const CbItem& it = layout.items[size_t(r.item)];
    char level[8];
    std::snprintf(level, sizeof level, "%02d", it.level);
    std::string name = std::string(size_t(r.depth) * 2, ' ') + (r.name.empty() ? "FILLER" : r.name);
    // The end is the last byte of the field, not the one after it: start 21 with length 5 ends at
    // 25.
    std::string line = padded(level, 7) + padded(name, width) + rightAligned(std::to_string(r.start), 10) +
                       rightAligned(std::to_string(r.start + r.length - 1), 10) +
                       rightAligned(std::to_string(r.length), 10) + "  " +
                       padded(std::string(1, r.wholeTable ? 'C' : it.type), 4);
    // Groups, whole tables and fields without a numeric value leave both columns blank, so that
    // their default 0 is not taken for a real scale.
    const bool digits = it.numeric && !r.wholeTable && it.children.empty();
    line += rightAligned(digits ? std::to_string(it.digits) : "", 8);
    line += rightAligned(digits ? std::to_string(it.scale) : "", 7);
    std::string notes = rowNotes(layout, rows, r);
    if (!notes.empty()) line += "  " + notes;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  // Sums up each record. Its length is the furthest end among its top items rather than the end of
  // the last one, because a REDEFINES can be shorter than what it overlays. Every record must have
  // at least one top item, since rec[0] is read.
  for (const std::vector<int>& rec : layout.records) {
    int64_t end = 0;
    int varying = -1;
    for (int top : rec)
      end = std::max(end, layout.items[size_t(top)].start + layout.items[size_t(top)].total);
    for (size_t k = 0; k < layout.items.size(); ++k) {
      // One index is enough: layOut refuses any field that follows a varying table, so an accepted
      // record has a single one.
      if (layout.items[k].dependsOn && layout.items[k].record == layout.items[size_t(rec[0])].record)
        varying = int(k);
    }
    std::string name;
    for (const CbRow& r : rows) {
      // The first row of the top item is used, so the record is shown under the same name as in
      // the table above.
      if (r.item == rec[0]) {
        name = r.name.empty() ? "FILLER" : r.name;
        break;
      }
    }
    out += "Record " + name + ": ";
    if (varying >= 0) {
      const CbItem& d = layout.items[size_t(varying)];
      // The start counts from 0 and so equals the number of bytes before the table. A table at
      // offset 20 with 5 bytes per occurrence and OCCURS 0 TO 10 gives 20 to 70 bytes.
      out +=
          std::to_string(d.start + d.occursMin * d.size) + " to " + std::to_string(end) + " bytes, varying\n";
    } else {
      out += std::to_string(end) + " bytes\n";
    }
  }
  return out;
}

}  // namespace rsf
