// Copybook tokens to items: levels 01-49, 66 and 77 with their PICTURE,
// USAGE, SIGN, OCCURS, REDEFINES and RENAMES clauses; 88 levels, VALUE and
// the clauses that do not change a layout are passed over. Places each item
// under its group and in its record; sizes and offsets are the layout's.
#pragma once
#include <vector>

#include "copybook/items.h"
#include "copybook/reader.h"

namespace rsf {

// Reads the entries. Appends messages with line numbers and returns false
// when an entry cannot be read.
bool parseEntries(const std::vector<CbToken>& tokens, CbLayout* layout, std::vector<CbMessage>* messages);

}  // namespace rsf
