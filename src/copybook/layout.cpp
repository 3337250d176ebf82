/*
 * Turns parsed copybook entries into byte offsets, lengths and types, writing the results back
 * into the same items. layOut first checks the OCCURS counts, then places each record from offset
 * 0: sequence walks siblings, assign sizes one item and calls sequence again for a group, and
 * elementary sizes an item without children with the help of analysePic. Varying tables and
 * RENAMES come last, because they read the numeric flags, starts and totals that placing sets. One
 * Layer carries the layout, the message list and an ok flag through all steps; an error clears the
 * flag but seldom stops the work, so one run can report several messages.
 */
#include "copybook/layout.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace rsf {
namespace {

constexpr int kMaxDigits = 31;        // longest zoned or packed number
constexpr int kMaxBinaryDigits = 18;  // longest binary number (8 bytes)
// ---------------------------------------------------------------------------
// PICTURE strings.

enum class PicClass { Alnum, Numeric, Edited };

// What analysePic learns from one PICTURE. S9(5)V99 gives Numeric, size 7, digits 7, scale 2 and
// sign true. The bytes for a separate sign, packed or binary form are worked out later in
// elementary.
struct PicInfo {
  PicClass cls = PicClass::Alnum;
  int64_t size = 0;  // bytes as DISPLAY (S, V and P take none)
  int digits = 0;
  int scale = 0;
  bool sign = false;  // S
};

// Empty when the string is a picture rsfcopy lays out; otherwise why not.
std::string analysePic(const std::string& pic, PicInfo* out) {
  // Collected in a local and copied to out at the very end, so a refused picture leaves the
  // caller's PicInfo as it was.
  PicInfo p;
  int nAlnum = 0, nNine = 0, nAfterV = 0, nLeadP = 0, nTrailP = 0, nNumEdit = 0, nSimple = 0;
  bool seenV = false;
  size_t i = 0;
  while (i < pic.size()) {
    char c = pic[i];
    int width = 1;  // bytes per occurrence of the symbol
    std::string sym(1, c);
    // CR and DB are single symbols of two letters and two bytes. They must be joined here, or the
    // C and the D would reach the final else and be refused.
    if ((c == 'C' && i + 1 < pic.size() && pic[i + 1] == 'R') ||
        (c == 'D' && i + 1 < pic.size() && pic[i + 1] == 'B')) {
      sym = pic.substr(i, 2);
      width = 2;
      ++i;
    }
    ++i;
    int64_t count = 1;
    if (i < pic.size() && pic[i] == '(') {
      size_t close = pic.find(')', i);
      if (close == std::string::npos) return "a repeat count is not closed by ')'";
      std::string n = pic.substr(i + 1, close - i - 1);
      // Nine digits at most keep stoll from overflowing, and keep each addition to p.size small
      // enough for the limit check at the end of the loop to come in time.
      if (n.empty() || n.size() > 9) return "the repeat count '" + n + "' is no count";
      for (char d : n) {
        if (!std::isdigit(static_cast<unsigned char>(d))) return "the repeat count '" + n + "' is no count";
      }
      count = std::stoll(n);
      if (count < 1) return "a repeat count must be 1 or more";
      i = close + 1;
    }
    if (sym == "X" || sym == "A") {
      nAlnum += 1;
      p.size += count;
    } else if (sym == "9") {
      // The cap at 1000 keeps the int counters small when a picture says 9(999999999). It loses
      // nothing for a numeric picture, since anything above 31 digits is refused below; p.size
      // still grows by the full count.
      nNine += int(std::min<int64_t>(count, 1000));
      if (seenV) nAfterV += int(std::min<int64_t>(count, 1000));
      if (nTrailP > 0) return "a 9 after trailing P positions";
      p.size += count;
    } else if (sym == "S") {
      if (p.sign || p.size > 0 || seenV || nLeadP > 0 || count != 1) return "S must stand once, first";
      p.sign = true;
    } else if (sym == "V") {
      if (seenV || count != 1) return "V stands more than once";
      seenV = true;
    } else if (sym == "P") {
      // A P before the first 9 scales down and one after it scales up, so the place of the 9
      // decides which counter grows. VPP999 counts as leading, 999PP as trailing.
      if (nNine == 0) {
        nLeadP += int(std::min<int64_t>(count, 1000));
      } else {
        if (seenV) return "P positions after both digits and V";
        nTrailP += int(std::min<int64_t>(count, 1000));
      }
    } else if (sym == "B" || sym == "0" || sym == "/") {
      // B, 0 and / are counted apart from the other editing symbols because they may also stand
      // with X or A: XX/XX stays Alnum with 5 bytes, while 99/99 becomes Edited.
      nSimple += 1;
      p.size += count;
    } else if (sym == "Z" || sym == "*" || sym == "+" || sym == "-" || sym == "," || sym == "." ||
               sym == "$" || sym == "CR" || sym == "DB") {
      nNumEdit += 1;
      if (sym == ".") {
        if (seenV) return "both V and a decimal point";
      }
      p.size += count * width;
    } else {
      return std::string("the character '") + c + "' is not laid out";
    }
    // Tested after every symbol rather than once at the end, so the sum stops growing long before
    // it could overflow.
    if (p.size > kCbMaxRecord) return "the field is longer than a record may be";
  }
  if (nAlnum > 0) {
    if (p.sign || seenV || nLeadP + nTrailP > 0) return "S, V or P with X or A";
    if (nNumEdit > 0) return "numeric editing with X or A";
    p.cls = PicClass::Alnum;
  } else if (nNumEdit > 0 || nSimple > 0) {
    if (p.sign) return "S in an edited picture";
    if (nLeadP + nTrailP > 0) return "P in an edited picture";
    p.cls = PicClass::Edited;
    p.digits = nNine;
  } else {
    if (nNine == 0) return "no digit positions";
    p.cls = PicClass::Numeric;
    p.digits = nNine;
    // The scale is the number of digits right of the decimal point. VPP999 gives 2 + 3 = 5, so the
    // digits 123 mean 0.00123; 999PP gives -2, so 123 means 12300; 9(5)V99 gives 2.
    if (nLeadP > 0) {
      p.scale = nLeadP + nNine;
    } else if (nTrailP > 0) {
      p.scale = -nTrailP;
    } else {
      p.scale = nAfterV;
    }
    if (p.digits > kMaxDigits) return "more than 31 digits";
  }
  *out = p;
  return "";
}

// ---------------------------------------------------------------------------
// Layout.

struct Layer {
  // Works directly on the caller's layout and message list, which must outlive it. The methods
  // hold references into L->items across calls, so nothing here may add or remove items.
  Layer(CbLayout* l, std::vector<CbMessage>* m) : L(l), msgs(m) {}
  CbLayout* L;
  std::vector<CbMessage>* msgs;
  bool ok = true;

  // Records the message and clears ok without leaving the caller. A method that must not go on has
  // to return by itself after calling this.
  void error(int line, std::string text) {
    msgs->push_back({line, std::move(text)});
    ok = false;
  }
  CbItem& item(int k) { return L->items[size_t(k)]; }

  // Climbs from the item through its groups and takes the field from the nearest one where the
  // clause was given, so an item's own clause beats its group's. With no clause anywhere the
  // item's own default comes back.
  template <typename Field>
  const Field& inherited(int k, bool CbItem::*given, Field CbItem::*field) {
    for (int a = k; a >= 0; a = item(a).parent) {
      if (item(a).*given) return item(a).*field;
    }
    return item(k).*field;
  }

  // Items of the record named name whose named groups above include the
  // qualifiers in order.
  std::vector<int> find(int record, const std::vector<std::string>& q) {
    std::vector<int> found;
    for (size_t k = 0; k < L->items.size(); ++k) {
      const CbItem& c = L->items[k];
      if (c.record != record || c.level == 66 || c.name != q[0]) continue;
      // Qualifiers may leave out groups in between: with COUNT inside B inside A, both COUNT OF A
      // and COUNT OF B OF A match. The search matches only when every qualifier was met, nearest
      // first. The list must hold at least the name itself.
      size_t want = 1;
      for (int a = c.parent; a >= 0 && want < q.size(); a = item(a).parent) {
        if (item(a).name == q[want]) ++want;
      }
      if (want == q.size()) found.push_back(int(k));
    }
    return found;
  }

  std::string joined(const std::vector<std::string>& q) {
    std::string s = q[0];
    for (size_t k = 1; k < q.size(); ++k) s += " OF " + q[k];
    return s;
  }

  // Settles size, type, digits, scale and notes of an item without children. The type starts as C
  // and changes only for the forms that Z, P or B describe. On most refusals the size stays unset,
  // which lets the placing of later items continue.
  void elementary(int k) {
    CbItem& it = item(k);
    const CbUsage usage = inherited(k, &CbItem::usageGiven, &CbItem::usage);
    const CbSign sign = inherited(k, &CbItem::signGiven, &CbItem::sign);
    const bool separate = inherited(k, &CbItem::signGiven, &CbItem::signSeparate);
    bool signClause = false;
    for (int a = k; a >= 0; a = item(a).parent) signClause = signClause || item(a).signGiven;
    it.type = 'C';
    it.numeric = false;
    if (usage == CbUsage::Float4 || usage == CbUsage::Float8) {
      // No return after these messages: the size is known whatever the PICTURE says, so it is
      // still set.
      if (!it.pic.empty()) error(it.line, "COMP-1 and COMP-2 take no PICTURE");
      if (it.sync) error(it.line, "SYNCHRONIZED floating point: the alignment bytes are not laid out");
      it.size = usage == CbUsage::Float4 ? 4 : 8;
      it.notes = usage == CbUsage::Float4 ? "float COMP-1" : "float COMP-2";
      return;
    }
    if (it.pic.empty()) {
      error(it.line,
            (it.name.empty() ? std::string("FILLER") : it.name) + " has no PICTURE and no items below it");
      return;
    }
    PicInfo p;
    std::string why = analysePic(it.pic, &p);
    if (!why.empty()) {
      error(it.line, "PICTURE " + it.pic + ": " + why);
      return;
    }
    // Looks at the item's own SIGN clause, not an inherited one. A group may carry SIGN for its
    // signed fields and still contain a PIC X field.
    if (it.signGiven && !(p.cls == PicClass::Numeric && p.sign)) {
      error(it.line, "SIGN clause on a field without S");
      return;
    }
    if (usage != CbUsage::Display && p.cls != PicClass::Numeric) {
      error(it.line, "PICTURE " + it.pic + " is not numeric, so it cannot be binary or packed");
      return;
    }
    if (p.cls != PicClass::Numeric) {
      it.size = p.size;
      if (p.cls == PicClass::Edited) it.notes = "edited";
      return;
    }
    it.numeric = true;
    it.digits = p.digits;
    it.scale = p.scale;
    switch (usage) {
      // One byte per digit. Type Z is kept for unsigned fields and for a sign held in the last
      // digit. S9(4) with a separate sign takes 5 bytes and stays C, as does a sign held in the
      // first digit; the notes then say where the sign is.
      case CbUsage::Display:
        it.size = p.digits;
        if (p.sign && signClause && separate) {
          it.size += 1;
          it.notes = sign == CbSign::Leading ? "sign leading separate" : "sign trailing separate";
        } else if (p.sign && signClause && sign == CbSign::Leading) {
          it.notes = "sign leading";
        } else {
          it.type = 'Z';
        }
        break;
      case CbUsage::Binary:
        if (p.digits > kMaxBinaryDigits) {
          error(it.line,
                "binary of " + std::to_string(p.digits) + " digits: more than 18 do not fit 8 bytes");
          return;
        }
        if (it.sync) {
          error(it.line, "SYNCHRONIZED binary: the alignment bytes are not laid out");
          return;
        }
        // The size goes in steps by digit count: 1 to 4 digits take 2 bytes, 5 to 9 take 4, and 10
        // to 18 take 8.
        it.size = p.digits <= 4 ? 2 : p.digits <= 9 ? 4 : 8;
        it.type = 'B';
        break;
      case CbUsage::Packed:
        // Two digits share a byte and the sign takes a further half byte, rounded up to whole
        // bytes: 5 digits give 5 / 2 + 1 = 3 bytes, and so do 4 digits.
        it.size = p.digits / 2 + 1;
        it.type = 'P';
        break;
      default:
        break;
    }
  }

  // Lays out one item at start: its size, and its children's places.
  void assign(int k, int64_t start) {
    CbItem& it = item(k);
    it.start = start;
    if (it.children.empty()) {
      elementary(k);
    } else {
      if (!it.pic.empty()) error(it.line, it.name + " has a PICTURE and items below it");
      if (it.level == 77) error(it.line, "a level-77 item has no items below it");
      it.type = 'C';
      // A group is as long as the span of its children. Their starts are counted from the start of
      // the record, not of the group, and describe the first occurrence of any table around them.
      it.size = sequence(it.children, start);
    }
    const int64_t n = it.occursMax > 0 ? it.occursMax : 1;
    // Dividing the limit avoids multiplying first, which could overflow. With 1000 bytes per
    // occurrence, 2147483 occurrences pass and 2147484 are refused; the total then falls back to
    // one occurrence so that placing can continue.
    if (it.size > 0 && n > kCbMaxRecord / it.size) {
      error(it.line, "the table is longer than a record may be");
      it.total = it.size;
      return;
    }
    it.total = it.size * n;
  }

  // Lays out siblings one after another from start; a REDEFINES starts
  // where the item it names starts. Returns the bytes they span.
  int64_t sequence(const std::vector<int>& list, int64_t start) {
    // high is the furthest byte reached so far, not the end of the last item. If A has 4 bytes at
    // 0 and B redefines it with 6, the next item starts at 6; if B had 2 bytes, it would start at
    // 4.
    int64_t high = start;
    for (size_t n = 0; n < list.size(); ++n) {
      const int k = list[n];
      CbItem& c = item(k);
      if (c.level == 66) continue;
      int64_t at = high;
      if (!c.redefines.empty()) {
        int target = -1;
        for (size_t b = 0; b < n; ++b) {
          // Only siblings already placed are searched, since their start is needed now. When
          // several share the name, the last one before this item wins.
          if (item(list[b]).name == c.redefines[0]) target = list[b];
        }
        if (target < 0 && c.parent < 0 && c.level == 1) {
          // An 01 that redefines an earlier 01: every record starts at 0.
          for (int b = 0; b < k; ++b) {
            if (item(b).parent < 0 && item(b).level == 1 && item(b).name == c.redefines[0]) target = b;
          }
        }
        if (target < 0) {
          // The item keeps its place after the others, so the items behind it are still laid out
          // and checked.
          error(c.line, "REDEFINES " + c.redefines[0] + ": no item of that name before it at its level");
        } else {
          c.redefinesItem = target;
          at = item(target).start;
          if (item(target).dependsOn || c.dependsOn) {
            error(c.line, "REDEFINES of or by a table of varying size is not laid out");
          }
        }
      }
      assign(k, at);
      high = std::max(high, at + item(k).total);
      // Stops this list at once. Going on would let the offsets grow with each further item, and
      // the caller adds them up again.
      if (high > kCbMaxRecord) {
        error(c.line, "the record is longer than " + std::to_string(kCbMaxRecord) + " bytes");
        return high - start;
      }
    }
    return high - start;
  }

  void checkOccurs(int k) {
    CbItem& it = item(k);
    // Both counts 0 is how an item without OCCURS is stored, so such an item passes without a
    // message.
    if (it.occursMax == 0 && it.occursMin == 0) return;
    if (it.level == 1 || it.level == 77) error(it.line, "OCCURS on a level-01 or level-77 item");
    if (!it.dependsOn && it.occursMax < 1) error(it.line, "OCCURS needs a count of 1 or more");
    if (it.occursMax < it.occursMin || it.occursMax < 1) {
      error(it.line, "OCCURS " + std::to_string(it.occursMin) + " TO " + std::to_string(it.occursMax) +
                         ": the largest count must be at least 1 and the smallest");
    }
  }

  void varying(int d) {
    CbItem& it = item(d);
    // Each occurrence of an outer table would have its own length, and the fixed step between
    // occurrences would no longer hold.
    for (int a = it.parent; a >= 0; a = item(a).parent) {
      if (item(a).occursMax > 0) {
        error(it.line, "a table of varying size inside another table is not laid out");
        return;
      }
    }
    std::vector<int> dep = find(it.record, it.dependName);
    if (dep.empty()) {
      error(it.line, "DEPENDING ON " + joined(it.dependName) + ": no such field in the record");
    } else if (dep.size() > 1) {
      error(it.line, "DEPENDING ON " + joined(it.dependName) +
                         ": more than one field of that name; qualify it with OF");
    } else {
      const CbItem& c = item(dep[0]);
      if (!c.children.empty() || !c.numeric) {
        error(it.line, "DEPENDING ON " + joined(it.dependName) + ": the count must be a numeric field");
      } else if (cbWithin(*L, dep[0], d) || dep[0] > d) {
        error(it.line, "DEPENDING ON " + joined(it.dependName) + ": the count must come before the table");
      } else {
        it.dependItem = dep[0];
      }
    }
    // Only the end of a record may vary: nothing of the record may follow.
    for (size_t k = size_t(d) + 1; k < L->items.size(); ++k) {
      const CbItem& c = L->items[k];
      // The items of one record stand together in the list, so the first item of another record
      // ends the search.
      if (c.record != it.record) break;
      if (c.level == 66 || cbWithin(*L, int(k), d)) continue;
      error(c.line, (c.name.empty() ? std::string("FILLER") : c.name) + " follows the table " +
                        (it.name.empty() ? std::string("FILLER") : it.name) + " of varying size (line " +
                        std::to_string(it.line) + "); only the end of a record may vary");
      break;
    }
  }

  void rename(int k) {
    CbItem& it = item(k);
    std::vector<int> a = find(it.record, it.renamesFrom);
    // Without THRU both ends are the same item. If it is not found, the first list is the one that
    // failed, so joined is not handed the empty THRU list below.
    std::vector<int> b = it.renamesThru.empty() ? a : find(it.record, it.renamesThru);
    if (a.size() != 1 || b.size() != 1) {
      const auto& q = a.size() != 1 ? it.renamesFrom : it.renamesThru;
      error(it.line,
            "RENAMES " + joined(q) + ": " +
                ((a.size() != 1 ? a : b).empty() ? "no such field" : "more than one field of that name"));
      return;
    }
    for (int x : {a[0], b[0]}) {
      // The walk begins at the field itself, so a field that is a table is refused along with one
      // inside a table.
      for (int p = x; p >= 0; p = item(p).parent) {
        if (item(p).occursMax > 0) {
          error(it.line, "RENAMES of a field in a table");
          return;
        }
      }
      if (item(x).parent < 0) {
        error(it.line, "RENAMES of a record's top item");
        return;
      }
    }
    const CbItem& from = item(a[0]);
    const CbItem& thru = item(b[0]);
    // The larger end counts because the second field may lie inside the first. From 4 with 10
    // bytes THRU a field at 6 with 2 bytes ends at 14, not 8, and the size is 10.
    const int64_t end = std::max(from.start + from.total, thru.start + thru.total);
    if (thru.start < from.start) {
      error(it.line, "RENAMES " + joined(it.renamesFrom) + " THRU " + joined(it.renamesThru) +
                         ": the end lies before the start");
      return;
    }
    it.start = from.start;
    it.size = it.total = end - from.start;
    it.type = 'C';
    it.notes = "renames " + from.name + (it.renamesThru.empty() ? "" : " thru " + thru.name);
  }
};

}  // namespace

// Climbs the parent links from a until it meets b or runs past the top of the record. An item
// therefore lies within itself.
bool cbWithin(const CbLayout& layout, int a, int b) {
  for (int x = a; x >= 0; x = layout.items[size_t(x)].parent) {
    if (x == b) return true;
  }
  return false;
}

bool layOut(CbLayout* layout, std::vector<CbMessage>* messages) {
  Layer y(layout, messages);
  for (size_t k = 0; k < layout->items.size(); ++k) y.checkOccurs(int(k));
  for (const std::vector<int>& rec : layout->records) y.sequence(rec, 0);
  // The checks of tables and renames name fields, not offsets: their
  // messages hold even when an offset above went wrong.
  for (size_t k = 0; k < layout->items.size(); ++k) {
    // These follow the placing of all records: varying needs to know whether the count field is
    // numeric, and rename copies starts and totals.
    if (layout->items[k].dependsOn) y.varying(int(k));
    if (layout->items[k].level == 66) y.rename(int(k));
  }
  return y.ok;
}

}  // namespace rsf
