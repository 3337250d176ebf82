// The 112-byte date area: the current local date and time in a dozen fixed
// forms (packed, slashed, written out, week number, day number, seconds
// since midnight) that control statements move or print by position. Owns
// the layout; the clock belongs to the platform layer and the place of the
// area (in cmw) to the run driver.
#pragma once
#include "platform/clock.h"

namespace rsf {

constexpr int kDateAreaSize = 112;

// Fills the 112 bytes of area from the current local time (RSF_NOW when set)
// and returns the four-digit year.
int datearea(unsigned char* area);

// The same from a given time: what datearea does once it has read the clock.
int dateareaFrom(unsigned char* area, const LocalTime& t);

}  // namespace rsf
