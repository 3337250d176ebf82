// Progress of a long run, shown on a terminal: the run loop counts passes
// down and calls progressTick when the count reaches 0; the tick reads the
// clock, adapts the count so that the clock is read a few dozen times a
// second, and after two seconds redraws one line (records read, bytes of
// the primary input read out of its size, the rate) at most four times a
// second. Nothing is shown unless standard error is a terminal and
// RSF_PROGRESS is not "0"; then the count is never reached in practice.
#pragma once
#include <cstdint>

namespace rsf {

extern int32_t progressCountdown;

// Before the first pass: decides whether progress is shown at all.
void progressStart();

// The countdown reached 0: may redraw the line; sets the next countdown.
void progressTick();

// After the last pass, before the end lines of the run: erases the line.
void progressEnd();

}  // namespace rsf
