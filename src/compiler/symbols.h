// The names of the control language: the symbol table of EQU, positional
// and environment symbols, the pointer-name table (pointer numbers), and
// the table of system-area names (HEAD, RETCD, UXLRECL, ...) with their
// position kinds and offsets into cmw. Owns the tables and their lookups.
// Filling a symbol's kind and value list is the statement compiler's (EQU,
// positional symbols) and the tokenizer's (environment symbols); using the
// names inside expressions is the expression parser's; the run-time pointer
// tables are built from the pointer names by program resolution.
#pragma once
#include <cstdint>
#include <string_view>

namespace rsf {

struct tk;

// Symbol kinds.
constexpr uint8_t kSymEqu = 1;      // EQU in a control file or standard input
constexpr uint8_t kSymCommand = 2;  // EQU on the command line, or positional %1-%9
constexpr uint8_t kSymEnv = 3;      // environment symbol %name%

// symFlags bits.
constexpr uint8_t kSymUndefined = 0x40;  // environment variable missing or empty
constexpr uint8_t kSymRedefined = 0x80;  // environment symbol redefined by EQU

// One symbol (tag "eqe", zero-filled). Entries live to the end of the run.
struct SymbolEntry {
  SymbolEntry* next;  // next entry in definition order
  char* name;         // NUL-terminated copy (tag "eqen")
  int32_t nameLen;    // bytes of name
  uint8_t kind;       // kSym... above; 0 until the definer sets it
  uint8_t symFlags;   // kSymUndefined, kSymRedefined
  tk* value;          // first token of the value list (tokens own "eqd" texts)
  int32_t count;      // value tokens that are neither reference nor end marks
};

struct SymbolTable {
  SymbolEntry* head = nullptr;
  SymbolEntry* tail = nullptr;
  SymbolEntry* current = nullptr;  // entry of the most recent find or add
};
extern SymbolTable symbols;

// First entry whose name has exactly these bytes, or null; null also for
// len 0 and for a lone "+" or "-". A found entry becomes symbols.current.
SymbolEntry* findSymbol(const char* name, int32_t len);

// Appends a zero-filled entry named by a copy of the bytes (the copy's block
// is len + 1 bytes, filled -1 before the copy, NUL-terminated), makes it
// symbols.current and returns the name copy. The caller sets kind, value,
// count and flags.
char* addSymbol(const char* name, int32_t len);

// Pointer names. Number 0 is the empty name (the default pointer "@"),
// number 1 the reserved DIFF name (bytes 0xD1 0xFF, which no statement can
// write); statement pointers follow in order of first appearance.
struct PointerName {
  PointerName* next;
  int32_t nameLen;
  char* name;  // NUL-terminated, inside the entry's own block (tag "@name")
};
constexpr int32_t kPtrDefault = 0;
constexpr int32_t kPtrDiff = 1;

struct PointerNames {
  PointerName* head = nullptr;
  PointerName* tail = nullptr;
  int32_t count = 0;  // names registered; the next new name gets this number
};
extern PointerNames pointerNames;

// Registers the two built-in names when the table is empty (the run driver
// calls it at start-up; harmless to call again).
void initPointerNames();

// The number of the pointer name (exact comparison); a new name is appended
// and gets the next number. Registers the built-ins first when needed.
int32_t pointerNumber(const char* name, int32_t len);

// Releases every pointer name (tag "atc") once resolution has built the
// run-time tables; the count stays for the tables' size.
void releasePointerNames();

// A system-area name: its position kind and the offset (into cmw for kind
// kPosCmw; a displacement within the area for the others).
struct SystemArea {
  uint8_t kind;
  int32_t offset;
};
// Exact, case-sensitive lookup of name in the system-area table; false when
// the name is none of them. (Naming UXLINE or UXLINEREM in an expression
// also switches on the listing's line counters: parseExpression does that.)
bool findSystemArea(std::string_view name, SystemArea* area);

// Forgets every symbol and pointer name (for tests that compile several
// programs in one process; the blocks are left to tracked storage).
void resetSymbols();

}  // namespace rsf
