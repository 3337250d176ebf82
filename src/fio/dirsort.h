// Sorting the selected entries of a directory scan. Owns the key orders of
// the sort types S (size, largest first), P (path), E (extension),
// N (full name) and D (date and time, newest first); the scan that collects
// the entries and hands them out is the directory service's.
#pragma once

#include "fio/ffc.h"

namespace rsf {

// Reorders f's ffclist (its count entries) by f's sorttype and relinks it:
// the first entry has no prev, the last no next. Text keys compare as bytes;
// the first key that differs decides. A sort type outside "SPEND" (either
// case) leaves the list as it is.
void dirsortlist(fcb* f);

// The comparison dirsortlist uses: negative when a comes before b under
// sort type t (upper case), 0 when every key is equal.
int direntrycmp(const ffc* a, const ffc* b, char t);

}  // namespace rsf
