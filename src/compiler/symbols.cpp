/*
 * Keeps two linked lists, one of symbols and one of pointer names, beside a fixed table of
 * system-area names, and searches all three from the front by exact bytes. Both lists grow at the
 * tail, so symbols stay in definition order and a pointer's place in its list is its number.
 * Finding or adding a symbol also moves symbols.current, through which a caller reaches the entry
 * it has just added. Pointer names can be freed on their own with their count left standing, while
 * the full reset clears both lists and the count.
 */
#include "compiler/symbols.h"

#include <array>
#include <cstring>

#include "core/reset.h"
#include "core/storage.h"
#include "model/fieldref.h"
#include "model/token.h"

namespace rsf {

SymbolTable symbols;
PointerNames pointerNames;

// The first match wins, so a later entry with the same name stays hidden behind the earlier one. A
// lone sign is refused because the tokenizer cuts '+' and '-' into pieces of their own. On a miss
// symbols.current keeps its old value.
SymbolEntry* findSymbol(const char* name, int32_t len) {
  if (len <= 0 || name == nullptr) return nullptr;
  if (len == 1 && (name[0] == '+' || name[0] == '-')) return nullptr;
  for (SymbolEntry* e = symbols.head; e != nullptr; e = e->next) {
    if (e->nameLen == len && std::memcmp(e->name, name, size_t(len)) == 0) {
      symbols.current = e;
      return e;
    }
  }
  return nullptr;
}

// Duplicates are not checked: a caller that wants one entry per name must call findSymbol first,
// as environmentSymbol does. A negative length counts as 0, and an entry with an empty name cannot
// be found again, since findSymbol refuses length 0.
char* addSymbol(const char* name, int32_t len) {
  if (len < 0) len = 0;
  auto* e = static_cast<SymbolEntry*>(kelgcore(int32_t(sizeof(SymbolEntry)), 0, "eqe"));
  // Filled with -1 first: only the copied bytes and the terminator are defined.
  e->name = static_cast<char*>(kelgcore(len + 1, 0xFF, "eqen"));
  if (len > 0) std::memcpy(e->name, name, size_t(len));
  e->name[len] = 0;
  e->nameLen = len;
  if (symbols.tail != nullptr) {
    symbols.tail->next = e;
  } else {
    symbols.head = e;
  }
  symbols.tail = e;
  symbols.current = e;
  return e->name;
}

namespace {

// Appends one pointer name; its number is the count before the append.
int32_t appendPointerName(const char* name, int32_t len) {
  // The tag names the pointer: "@" and at most 30 characters of the name.
  char tag[32];
  tag[0] = '@';
  // '@', 30 name bytes and the terminator fill the 32 bytes exactly. A longer name is cut in the
  // tag alone; the entry keeps it whole.
  int32_t tagLen = len < 30 ? len : 30;
  if (tagLen > 0) std::memcpy(tag + 1, name, size_t(tagLen));
  tag[tagLen + 1] = 0;
  // Entry and name share one block, with the name right behind the struct, so a single kelgfree
  // releases both.
  int32_t size = int32_t(sizeof(PointerName)) + len + 1;
  auto* p = static_cast<PointerName*>(kelgcore(size, 0, tag));
  p->name = reinterpret_cast<char*>(p + 1);
  if (len > 0) std::memcpy(p->name, name, size_t(len));
  p->name[len] = 0;
  p->nameLen = len;
  if (pointerNames.tail != nullptr) {
    pointerNames.tail->next = p;
  } else {
    pointerNames.head = p;
  }
  pointerNames.tail = p;
  return pointerNames.count++;
}

}  // namespace

void initPointerNames() {
  // The test is on count, not on head, so after releasePointerNames this does nothing until
  // resetSymbols sets the count back to 0. The order of the two appends gives the names their
  // numbers 0 and 1.
  if (pointerNames.count != 0) return;
  appendPointerName("", 0);
  // DIFF's name: bytes no control statement can spell.
  static const char kDiffName[] = {char(0xD1), char(0xFF)};
  appendPointerName(kDiffName, 2);
}

int32_t pointerNumber(const char* name, int32_t len) {
  if (pointerNames.count == 0) initPointerNames();
  if (len < 0) len = 0;
  int32_t n = 0;
  // n runs in step with the list; that equals the numbering because names are appended at the tail
  // and none is removed singly.
  for (PointerName* p = pointerNames.head; p != nullptr; p = p->next, ++n) {
    if (p->nameLen == len && (len == 0 || std::memcmp(p->name, name, size_t(len)) == 0)) return n;
  }
  return appendPointerName(name, len);
}

void releasePointerNames() {
  PointerName* p = pointerNames.head;
  while (p != nullptr) {
    PointerName* after = p->next;
    kelgfree(p, "atc");
    p = after;
  }
  pointerNames.head = nullptr;
  pointerNames.tail = nullptr;
}

namespace {

// The system-area names, in lookup order. Offsets of kind kPosCmw count
// from the start of cmw (the run state begins at byte 1856); for the other
// kinds they are displacements inside the named area.
struct SystemAreaGroup {
  std::string_view names;  // the group's names, comma-separated
  uint8_t kind;
  int32_t offset;
};

// Names that share a position sit in one row, such as PGNO and PAGECOUNT at 1892, which is 36
// bytes into the run state. The cmw offsets must follow the layout of that area, so a change there
// needs the same change here.
constexpr std::array<SystemAreaGroup, 37> kSystemAreas{{
    {"CN", kPosCn, 0},
    {"DATE", kPosCmw, 1604},
    {"Diff", kPosDiff, 0},
    {"DSN", kPosDsn, 0},
    {"FSIZE", kPosFsize, 0},
    {"FHDR", kPosFhdr, 0},
    {"FN,FNAME", kPosFname, 0},
    {"HEAD", kPosCmw, 1058},
    {"PGNO,PAGECOUNT", kPosCmw, 1892},
    {"PARM", kPosParm, 0},
    {"RETCD,RETCODE", kPosCmw, 1896},
    {"RETVSAM", kPosCmw, 1904},
    {"RETCMS,CMSRETCD,RETXV,RETSYS", kPosCmw, 1900},
    {"UXADIFF", kPosCmw, 1884},
    {"UXATPTR", kPosCmw, 1876},
    {"UXINCNT,UXINCOUNT", kPosCmw, 1880},
    {"UXLINE", kPosCmw, 1920},
    {"UXLRECL", kPosCmw, 1872},
    {"UXPGNO", kPosCmw, 1892},
    {"UXREPLYL", kPosCmw, 1908},
    {"COMRG,COMREG", kPosComrg, 0},
    {"UPSI", kPosComrg, 23},
    {"PCB", kPosPcb, 0},
    {"STATUS", kPosPcb, 10},
    {"SEG", kPosPcb, 20},
    {"FT", kPosPtr0Value, 0},
    {"RPL", kPosRpl, 0},
    {"SQLDA", kPosSqlda, 0},
    {"SQLMA", kPosSqlma, 0},
    {"SQLCA", kPosSqlca, 0},
    {"VOLID", kPosVolid, 0},
    {"RBA", kPosRba, 0},
    {"KELNAME", kPosKelname, 0},
    {"UXLINEREM", kPosCmw, 1924},
    {"UXPD", kPosCmw, 1928},
    {"UXPW", kPosCmw, 1932},
    {"UXDW", kPosCmw, 1936},
}};

bool inList(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    // Names are compared whole: in "FN,FNAME" a search for FNAME passes over FN, drops three bytes
    // and matches the rest. Without a comma substr takes all that is left, and the loop ends after
    // it.
    size_t comma = names.find(',');
    std::string_view one = names.substr(0, comma);
    if (one == name) return true;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

bool findSystemArea(std::string_view name, SystemArea* area) {
  if (name.empty()) return false;
  for (const SystemAreaGroup& g : kSystemAreas) {
    if (inList(g.names, name)) {
      // area may be null when just the existence of the name matters; on a miss it stays
      // untouched.
      if (area != nullptr) *area = SystemArea{g.kind, g.offset};
      return true;
    }
  }
  return false;
}

void resetSymbols() {
  for (SymbolEntry* e = symbols.head; e != nullptr;) {
    SymbolEntry* next = e->next;
    // The value tokens and their texts are the symbol's own copies.
    for (tk* v = e->value; v != nullptr;) {
      tk* after = v->next;
      if (v->text != nullptr) kelgfree(v->text, "eqd");
      if (v->typedText != nullptr) kelgfree(v->typedText, "eqd");
      kelgfree(v, "tk");
      v = after;
    }
    kelgfree(e->name, "eqen");
    kelgfree(e, "eqe");
    e = next;
  }
  symbols = SymbolTable{};
  releasePointerNames();
  // Also zeroes the count, which releasePointerNames leaves standing, so the built-in names can be
  // registered again.
  pointerNames = PointerNames{};
}

namespace {
// The variable exists for its initializer, which hooks resetSymbols into the Compiler layer's
// resets.
const bool symbolsReset = registerReset(Layer::Compiler, resetSymbols);
}

}  // namespace rsf
