// What rsfcopy writes: the names a job uses for the laid-out fields, the
// control file of EQU statements that defines them, and the layout table.
// Takes a finished layout (layOut succeeded) and never changes it.
//
// The name rule: a COBOL name in upper case with '-' written '_'; a name
// that several fields share is put after the names of its groups, outermost
// first (START_DATE_YY, END_DATE_YY) until it is unique; each occurrence of
// a table adds its subscript (_1, _2, ...; nested tables one per level); the
// prefix goes in front. A name may not be a word of the control language.
// Each field NAME gives four symbols:
//   NAME      position LEN length        (its bytes, written after P)
//   NAME.T    length AT position TYPE t  (the typed field, for conditions
//                                         and arithmetic)
//   NAME.POS  position                   NAME.LEN  length
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "copybook/items.h"
#include "copybook/reader.h"

namespace rsf {

// One named place of the layout: a field or group, a whole table, or one
// occurrence of a table.
struct CbRow {
  int item;          // index into CbLayout::items
  int depth;         // nesting below the record's top, for the table's indent
  std::string name;  // the symbol; empty for FILLER
  int64_t start;     // 1-based
  int64_t length;
  bool wholeTable;  // the table of all occurrences, not one of them
  bool varying;     // inside, or the whole of, a table of varying size
};

// Most rows one layout may name. Each row is four EQU statements, and the
// control language looks every token up in a list of all symbols, so a job's
// compile time grows with the square of their number (40,000 symbols take
// rsf208 about half a minute); a copybook whose tables multiply past this is
// refused rather than written as a control file no job would want to load.
constexpr size_t kCbMaxRows = 10000;

// Whether p may stand in front of every name: letters, digits and '_'.
bool cbValidPrefix(const std::string& p);

// Names the layout's places in record order. Appends messages (names that
// clash, names that are words of the control language, too many rows) and
// returns false when any name cannot be given.
bool cbNameRows(const CbLayout& layout, const std::string& prefix, std::vector<CbRow>* rows,
                std::vector<CbMessage>* messages);

// The control file: comment lines, then for every named row its four EQU
// statements. source names the copybook in the heading comment.
std::string cbEquText(const CbLayout& layout, const std::vector<CbRow>& rows, const std::string& source);

// The layout table: level, name, start, end, length, type, digits, scale
// and notes for every row, then each record's length.
std::string cbLayoutText(const CbLayout& layout, const std::vector<CbRow>& rows, const std::string& source);

// Whether name is a word the control language reads itself (a verb, a
// keyword, an operator, a type letter, a system-area name).
bool cbControlWord(const std::string& name);

}  // namespace rsf
