/*
 * Turns the tokens of a COBOL copybook into a flat list of items, linked by index to parents and
 * children and grouped into records; sizes and offsets are not worked out here. parseEntries calls
 * entry() until the tokens run out; entry() reads level and name, clauses() or renames() fills the
 * item, and place() hangs it into the tree with the help of the stack of open items. The methods
 * share one cursor, i. An error adds a message and clears ok, but parsing goes on with the next
 * entry, so one run can report several.
 */
#include "copybook/entries.h"

#include <cctype>
#include <string>
#include <string_view>

namespace rsf {
namespace {

// Nine digits at most, so stoi and stoll cannot overflow on an accepted token: 999999999 still
// fits 32 bits.
bool isNumber(const CbToken& t) {
  if (t.quoted || t.text.empty() || t.text.size() > 9) return false;
  for (char c : t.text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Looks at the form alone, so counts and pictures must be consumed before clauses() looks for a
// level: the 99 of PIC 99 would pass as one.
bool isLevelNumber(const CbToken& t) { return isNumber(t) && t.text.size() <= 2; }

bool oneOf(std::string_view w, std::initializer_list<std::string_view> words) {
  for (std::string_view x : words) {
    if (w == x) return true;
  }
  return false;
}

// USAGE words laid out, and the ones known but not laid out.
bool usageWord(std::string_view w, CbUsage* u) {
  // The comparisons are exact, so the words must arrive in upper case.
  if (w == "DISPLAY") {
    *u = CbUsage::Display;
  } else if (oneOf(w, {"COMP", "COMPUTATIONAL", "BINARY", "COMP-4", "COMPUTATIONAL-4", "COMP-5",
                       "COMPUTATIONAL-5"})) {
    *u = CbUsage::Binary;
  } else if (oneOf(w, {"COMP-3", "COMPUTATIONAL-3", "PACKED-DECIMAL"})) {
    *u = CbUsage::Packed;
  } else if (oneOf(w, {"COMP-1", "COMPUTATIONAL-1"})) {
    *u = CbUsage::Float4;
  } else if (oneOf(w, {"COMP-2", "COMPUTATIONAL-2"})) {
    *u = CbUsage::Float8;
  } else {
    // *u keeps its old value here, so a failed lookup does not disturb the item's usage.
    return false;
  }
  return true;
}

// Knowing these words gives them a message of their own instead of the one for an unknown clause,
// and lets them end a run of names or values.
bool unlaidUsage(std::string_view w) {
  return oneOf(w,
               {"INDEX", "POINTER", "NATIONAL", "DISPLAY-1", "COMP-6", "COMPUTATIONAL-6", "COMP-X",
                "COMPUTATIONAL-X", "COMP-N", "PROCEDURE-POINTER", "FUNCTION-POINTER", "OBJECT", "FLOAT-SHORT",
                "FLOAT-LONG", "BINARY-CHAR", "BINARY-SHORT", "BINARY-LONG", "BINARY-DOUBLE"});
}

// Decides where an open-ended run of names or literals stops and whether an entry has no name. A
// clause added to clauses() belongs here too, or skipNames() and VALUE would swallow it.
bool clauseWord(std::string_view w) {
  CbUsage u;
  return usageWord(w, &u) || unlaidUsage(w) ||
         oneOf(w, {"REDEFINES", "PIC",          "PICTURE",   "USAGE",  "SIGN",      "LEADING",
                   "TRAILING",  "OCCURS",       "VALUE",     "VALUES", "JUSTIFIED", "JUST",
                   "BLANK",     "SYNCHRONIZED", "SYNC",      "GLOBAL", "EXTERNAL",  "INDEXED",
                   "ASCENDING", "DESCENDING",   "DEPENDING", "TIMES",  "RENAMES"});
}

// A data name as COBOL writes it: letters, digits, hyphens and underscores,
// at least one letter, no hyphen at either end.
bool validName(const std::string& n) {
  if (n.empty() || n.size() > 60 || n.front() == '-' || n.back() == '-') return false;
  bool letter = false;
  for (char c : n) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      letter = true;
    } else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
      return false;
    }
  }
  // 12-34 gets through the loop but holds no letter, so it is no name.
  return letter;
}

// ---------------------------------------------------------------------------
// Entries.

struct Parser {
  // The tokens, layout and message list are borrowed and must outlive the parser.
  Parser(const std::vector<CbToken>& tk, CbLayout* l, std::vector<CbMessage>* m) : t(tk), L(l), msgs(m) {}
  const std::vector<CbToken>& t;
  CbLayout* L;
  std::vector<CbMessage>* msgs;
  size_t i = 0;
  // Cleared by error() and not set again, so one message is enough to make parseEntries return
  // false.
  bool ok = true;
  // Holds indices, not pointers, because the item list grows while the stack is in use. Levels
  // rise strictly from bottom to top.
  std::vector<int> open;  // items an entry of a higher level would go under
  // True while the latest record was opened by an item of a level other than 1 or 77; further
  // items without a parent then join that record.
  bool implicitRecord = false;

  // Does not move the cursor: the caller has to skip or return.
  void error(int line, std::string text) {
    msgs->push_back({line, std::move(text)});
    ok = false;
  }
  // The quoted test keeps a '.' literal from ending the entry.
  bool atEnd() const { return i >= t.size() || (t[i].text == "." && !t[i].quoted); }
  // Needs i < t.size(), so callers test atEnd() first or, in entry(), rely on the loop in
  // parseEntries.
  const CbToken& cur() const { return t[i]; }
  // Past the last token, messages get that token's line, or 0 when there are no tokens.
  int line() const { return i < t.size() ? t[i].line : (t.empty() ? 0 : t.back().line); }
  bool take(std::string_view w) {
    if (!atEnd() && !t[i].quoted && t[i].text == w) {
      ++i;
      return true;
    }
    return false;
  }
  // Steps over the period too, so the next entry() starts behind it; without a period it runs to
  // the end.
  void skipToPeriod() {
    while (i < t.size() && !(t[i].text == "." && !t[i].quoted)) ++i;
    if (i < t.size()) ++i;
  }

  // A name with its OF/IN qualifiers; false (with a message) when none.
  bool qualifiedName(std::vector<std::string>* out, std::string_view after) {
    if (atEnd() || cur().quoted || !validName(cur().text)) {
      error(line(), std::string("a data name must follow ") + std::string(after));
      return false;
    }
    // Names are stored from the inside out: A OF B gives A, then B.
    out->push_back(t[i++].text);
    while (!atEnd() && (cur().text == "OF" || cur().text == "IN")) {
      ++i;
      if (atEnd() || cur().quoted || !validName(cur().text)) {
        error(line(), "a data name must follow OF or IN");
        return false;
      }
      out->push_back(t[i++].text);
    }
    return true;
  }

  bool count(int64_t* v, std::string_view what) {
    if (atEnd() || !isNumber(cur())) {
      error(line(), std::string("OCCURS needs a whole number ") + std::string(what));
      return false;
    }
    *v = std::stoll(t[i++].text);
    return true;
  }

  // Names after KEY IS or INDEXED BY, up to the next clause.
  void skipNames() {
    while (!atEnd() && !cur().quoted && !clauseWord(cur().text) && !isLevelNumber(cur())) ++i;
  }

  bool occurs(CbItem* it) {
    int64_t a = 0;
    if (!count(&a, "of times")) return false;
    // Without TO both bounds are equal: OCCURS 5 gives 5 and 5, while OCCURS 1 TO 5 DEPENDING ON N
    // gives 1 and 5.
    it->occursMin = it->occursMax = a;
    if (take("TO")) {
      int64_t b = 0;
      if (!count(&b, "after TO")) return false;
      it->occursMax = b;
    }
    take("TIMES");
    if (take("DEPENDING")) {
      take("ON");
      it->dependsOn = true;
      if (!qualifiedName(&it->dependName, "DEPENDING ON")) return false;
    } else if (it->occursMax < 1) {
      error(it->line, "OCCURS needs a count of 1 or more");
      return false;
    } else if (it->occursMax != it->occursMin) {
      error(it->line, "OCCURS " + std::to_string(it->occursMin) + " TO " + std::to_string(it->occursMax) +
                          " needs DEPENDING ON");
      return false;
    }
    // Key and index phrases may repeat in any order; their names are passed over and not kept.
    for (;;) {
      if (take("ASCENDING") || take("DESCENDING")) {
        take("KEY");
        take("IS");
        skipNames();
      } else if (take("INDEXED")) {
        take("BY");
        skipNames();
      } else {
        break;
      }
    }
    return true;
  }

  bool sign(CbItem* it) {
    if (take("LEADING")) {
      it->sign = CbSign::Leading;
    } else if (take("TRAILING")) {
      it->sign = CbSign::Trailing;
    } else {
      error(line(), "SIGN needs LEADING or TRAILING");
      return false;
    }
    it->signGiven = true;
    if (take("SEPARATE")) {
      it->signSeparate = true;
      take("CHARACTER");
    }
    return true;
  }

  // The clauses of one entry up to its period; false when the rest of the
  // entry is to be skipped.
  bool clauses(CbItem* it) {
    while (!atEnd()) {
      const CbToken& w = cur();
      if (w.quoted) {
        error(w.line, "a literal '" + w.text.substr(0, 20) + "' where a clause was expected");
        return false;
      }
      if (isLevelNumber(w)) {
        // Most likely a period missing: let the number begin the next entry.
        error(it->line, "the entry ends without a period before level " + w.text);
        // True in spite of the error: false would make entry() skip to the next period, and in 05
        // A PIC X 05 B PIC X. the item B would be lost.
        return true;
      }
      // The keyword is consumed here, but w still refers to it, as the token list does not change.
      ++i;
      CbUsage u;
      if (w.text == "REDEFINES") {
        if (!qualifiedName(&it->redefines, "REDEFINES")) return false;
      } else if (w.text == "PIC" || w.text == "PICTURE") {
        take("IS");
        if (atEnd() || cur().quoted) {
          error(w.line, "PICTURE needs a picture string");
          return false;
        }
        if (!it->pic.empty()) {
          error(w.line, "a second PICTURE clause");
          return false;
        }
        // Taken as it stands, without a test for a level number, since 9 or 99 is a valid picture.
        it->pic = t[i++].text;
      } else if (w.text == "USAGE") {
        take("IS");
        if (atEnd() || !usageWord(cur().text, &it->usage)) {
          std::string what = atEnd() ? std::string("nothing") : cur().text;
          error(w.line, "USAGE " + what + " is not laid out");
          return false;
        }
        it->usageText = t[i++].text;
        it->usageGiven = true;
      } else if (usageWord(w.text, &u)) {
        it->usage = u;
        it->usageGiven = true;
        it->usageText = w.text;
      } else if (unlaidUsage(w.text)) {
        error(w.line, "USAGE " + w.text + " is not laid out");
        return false;
      } else if (w.text == "SIGN") {
        take("IS");
        if (!sign(it)) return false;
      } else if (w.text == "LEADING" || w.text == "TRAILING") {
        // sign() reads LEADING or TRAILING itself, so the cursor goes back to that word.
        --i;
        if (!sign(it)) return false;
      } else if (w.text == "OCCURS") {
        if (it->occursMax != 0) {
          error(w.line, "a second OCCURS clause");
          return false;
        }
        if (!occurs(it)) return false;
      } else if (w.text == "VALUE" || w.text == "VALUES") {
        // Values are no part of a layout: pass over the literals, up to the
        // next clause, or to a level number that opens a later line (the
        // period before it is missing).
        while (!atEnd() && (cur().quoted || !clauseWord(cur().text))) {
          // A number is a level only when it is the first token of a line below VALUE. The 5 in
          // VALUE 5 on one line is passed over; a 10 opening the next line ends the run, and the
          // main loop then reports the missing period.
          if (isLevelNumber(cur()) && cur().line > w.line && t[i - 1].line < cur().line) break;
          ++i;
        }
      } else if (w.text == "JUSTIFIED" || w.text == "JUST") {
        take("RIGHT");
      } else if (w.text == "BLANK") {
        // Checked for its form only; nothing of it is kept in the item.
        take("WHEN");
        if (!(take("ZERO") || take("ZEROS") || take("ZEROES"))) {
          error(w.line, "BLANK WHEN needs ZERO");
          return false;
        }
      } else if (w.text == "SYNCHRONIZED" || w.text == "SYNC") {
        it->sync = true;
        // The side is accepted but not kept.
        if (!take("LEFT")) take("RIGHT");
      } else if (w.text == "GLOBAL" || w.text == "EXTERNAL" || w.text == "IS") {
      } else {
        error(w.line, "'" + w.text.substr(0, 30) + "' is no clause rsfcopy knows");
        return false;
      }
    }
    return true;
  }

  // Each way out leaves the cursor past the period, so entry() has nothing to skip after a
  // level-66 entry.
  void renames(CbItem* it) {
    if (!take("RENAMES")) {
      error(it->line, "a level-66 entry needs RENAMES");
      skipToPeriod();
      return;
    }
    if (!qualifiedName(&it->renamesFrom, "RENAMES")) {
      skipToPeriod();
      return;
    }
    if (take("THRU") || take("THROUGH")) {
      if (!qualifiedName(&it->renamesThru, "THRU")) {
        skipToPeriod();
        return;
      }
    }
    if (!atEnd()) {
      error(line(), "'" + cur().text.substr(0, 30) + "' after RENAMES");
      skipToPeriod();
      return;
    }
    // atEnd() holds here, so this passes the period or, with no tokens left, goes one beyond the
    // end, which the range tests on i allow for.
    ++i;
  }

  // Places a new item of level lv among the open ones: its parent and its
  // record.
  void place(int index) {
    CbItem& it = L->items[size_t(index)];
    const int lv = it.level;
    // A level-66 item only gets the number of the latest record. It becomes neither a child nor a
    // root and leaves the open stack alone, so the next entry nests as if it were not there.
    if (lv == 66) {
      if (L->records.empty()) {
        error(it.line, "a level-66 entry before any record");
        return;
      }
      it.record = int(L->records.size()) - 1;
      return;
    }
    if (lv == 1 || lv == 77) {
      open.clear();
    } else {
      bool popped = false;
      // Closes deeper groups. For levels 01, 05, 10, 05 the last entry pops the 10, then the equal
      // 05 below, and ends up under the 01.
      while (!open.empty() && L->items[size_t(open.back())].level > lv) {
        open.pop_back();
        popped = true;
      }
      if (!open.empty() && L->items[size_t(open.back())].level == lv) {
        open.pop_back();
      } else if (popped && !open.empty()) {
        // For levels 01, 05, 10, 07 the 10 is popped and the 05 is left, so the 07 is reported but
        // still goes under the 05. A 07 straight after the 05 pops nothing and is an ordinary
        // child.
        error(it.line, "level " + std::to_string(lv) + " matches no level of the groups above it");
      }
    }
    it.parent = open.empty() ? -1 : open.back();
    if (it.parent >= 0) {
      L->items[size_t(it.parent)].children.push_back(index);
      it.record = L->items[size_t(it.parent)].record;
    } else if (lv == 1 || lv == 77 || !implicitRecord) {
      L->records.push_back({index});
      it.record = int(L->records.size()) - 1;
      implicitRecord = lv != 1 && lv != 77;
    } else {
      // In a copybook of 05 A and 05 B without an 01, A opens record 0 and B joins it as a second
      // root.
      L->records.back().push_back(index);
      it.record = int(L->records.size()) - 1;
    }
    open.push_back(index);
  }

  // Reads one entry and moves the cursor at least one token on each path, which the loop in
  // parseEntries needs to come to an end.
  void entry() {
    const CbToken& first = cur();
    if (!isLevelNumber(first)) {
      if (!first.quoted && oneOf(first.text, {"EJECT", "SKIP1", "SKIP2", "SKIP3"})) {
        ++i;
        take(".");
        return;
      }
      if (!first.quoted && (first.text == "COPY" || first.text == "REPLACE")) {
        error(first.line, first.text + " is not expanded: lay out the copybook it names on its own");
      } else if (first.text == ".") {
        // A period standing alone is an empty entry and no error.
        ++i;
        return;
      } else {
        error(first.line, "a level number was expected, not '" + first.text.substr(0, 30) + "'");
      }
      skipToPeriod();
      return;
    }
    CbItem it;
    it.level = std::stoi(first.text);
    it.line = first.line;
    ++i;
    // Level 88 names values of a field and takes no storage, so it leaves no item.
    if (it.level == 88) {
      skipToPeriod();
      return;
    }
    if (!((it.level >= 1 && it.level <= 49) || it.level == 66 || it.level == 77)) {
      error(it.line, "level " + first.text + " is no level number (01-49, 66, 77, 88)");
      skipToPeriod();
      return;
    }
    // A clause word here means the name was left out, as in 05 PIC X; a number is left for
    // clauses() to report.
    if (!atEnd() && !cur().quoted && !clauseWord(cur().text) && !isLevelNumber(cur())) {
      // FILLER leaves the name empty, the same as an entry without a name.
      if (cur().text != "FILLER") {
        if (!validName(cur().text)) {
          error(cur().line, "'" + cur().text.substr(0, 30) + "' is no data name");
          skipToPeriod();
          return;
        }
        it.name = cur().text;
      }
      ++i;
    }
    if (it.level == 66) {
      if (it.name.empty()) {
        error(it.line, "a level-66 entry needs a name");
        skipToPeriod();
        return;
      }
      renames(&it);
      L->items.push_back(std::move(it));
      place(int(L->items.size()) - 1);
      return;
    }
    bool whole = clauses(&it);
    // An item whose clauses failed is still added and placed, so the entries below it find their
    // group. The item is moved from here on, so place() is given its index.
    L->items.push_back(std::move(it));
    place(int(L->items.size()) - 1);
    if (!whole) {
      skipToPeriod();
      return;
    }
    take(".");
  }
};

}  // namespace

bool parseEntries(const std::vector<CbToken>& tokens, CbLayout* layout, std::vector<CbMessage>* messages) {
  Parser p(tokens, layout, messages);
  while (p.i < tokens.size()) p.entry();
  // Checked only when nothing else went wrong, so this message does not pile up on others; its
  // line is 0 because no token is to blame.
  if (p.ok && layout->items.empty()) {
    messages->push_back({0, "the copybook describes no field"});
    p.ok = false;
  }
  return p.ok;
}

}  // namespace rsf
