// Where the fields of parsed copybook items lie: offsets, lengths (from the
// PICTURE and USAGE), the type each field has in the control language (C,
// Z, P, B), digits and scale; REDEFINES, OCCURS and tables of varying size
// at the end of a record; RENAMES. Refuses what it cannot lay out exactly.
#pragma once
#include <vector>

#include "copybook/items.h"
#include "copybook/reader.h"

namespace rsf {

// Lays out the parsed items. Appends messages with line numbers and returns
// false when any field cannot be laid out exactly; offsets are then not to
// be used.
bool layOut(CbLayout* layout, std::vector<CbMessage>* messages);

}  // namespace rsf
