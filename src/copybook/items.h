// The items of a copybook as rsfcopy holds them: one record per data
// description entry, in the copybook's order, with its clauses as read and,
// once laid out, its place, size and type. Reading fills them (entries),
// laying out completes them (layout), the output names and prints them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rsf {

enum class CbUsage : uint8_t { Display, Binary, Packed, Float4, Float8 };
enum class CbSign : uint8_t { Trailing, Leading };

// One data description entry. Offsets are zero-based from the start of the
// item's record; start, size and total are valid after layOut.
struct CbItem {
  int level = 0;
  std::string name;  // as written, upper case; empty for FILLER or no name
  int line = 0;
  int record = -1;  // index into CbLayout::records
  int parent = -1;  // index of the group above, -1 for a record's top
  std::vector<int> children;

  std::string pic;  // PICTURE string, upper case; empty when none
  CbUsage usage = CbUsage::Display;
  bool usageGiven = false;
  std::string usageText;  // the USAGE word as written, for notes
  CbSign sign = CbSign::Trailing;
  bool signSeparate = false;
  bool signGiven = false;
  bool sync = false;

  int64_t occursMin = 0;  // both 0: no OCCURS
  int64_t occursMax = 0;
  bool dependsOn = false;               // OCCURS ... DEPENDING ON
  std::vector<std::string> dependName;  // the name, then its qualifiers
  int dependItem = -1;                  // resolved by layOut
  std::vector<std::string> redefines;   // the name (no qualifiers)
  int redefinesItem = -1;
  std::vector<std::string> renamesFrom;  // level 66: RENAMES a [THRU b]
  std::vector<std::string> renamesThru;

  int64_t start = 0;
  int64_t size = 0;      // one occurrence
  int64_t total = 0;     // size times the largest count
  char type = 'C';       // C, Z, P or B
  bool numeric = false;  // digits and scale mean something
  int digits = 0;
  int scale = 0;
  std::string notes;  // what the type does not say: float, separate sign, ...
};

struct CbLayout {
  std::vector<CbItem> items;  // in the copybook's order
  // The top-level items of each record, in order. An 01 or 77 is a record of
  // its own; top-level items of other levels (a copybook that leaves the 01
  // to the program) follow each other in one record.
  std::vector<std::vector<int>> records;
};

// Largest record length laid out; longer is an error, not a wrap.
constexpr int64_t kCbMaxRecord = 0x7FFFFFFF;

// Whether item a lies within item b (or is b).
bool cbWithin(const CbLayout& layout, int a, int b);

}  // namespace rsf
