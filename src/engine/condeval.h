// Condition evaluation: compares, mask-tests and scans the operands of the
// current condition node and moves the run to its true or false successor.
// Owns the evaluation state, the mask-truncation count and the routines that
// set a pointer from an address. Leaves operand resolution to lendisp and
// the AND/OR structure to resolution, which linked the successors.
#pragma once
#include <cstdint>

namespace rsf {

// State of the last evaluation, reset at the start of every condition.
struct CondState {
  bool result;
  int32_t diff;  // the difference the operator is applied to
  const unsigned char* left;
  int32_t leftLen;
  const unsigned char* right;
  int32_t rightLen;
};
extern CondState condState;

// Masks cut to 256 bytes so far (the summary warns about them).
extern int32_t maskTruncCount;

// Evaluates the current condition (program.current, kind 4 or above) and
// makes nextTrue, or nextFalse (nextAlt while the run is suspended), the
// current statement.
void evalCondition();

// Sets pointer k to addr: stores its offset from the byte before the record
// area and the state '%' (set by a condition), with the outside bit 0x02
// when the offset is not inside the area. Pointer 0 also updates UXATPTR and
// pointerCopy; pointer 1 updates UXADIFF, and keeps the outside bit only
// when outsideAllowed (the compared field was an absolute area).
void setPointerTo(int32_t k, const unsigned char* addr, bool outsideAllowed);

// Sets pointer k to no value: offset 0, state blank (and UXATPTR 0 for
// pointer 0, UXADIFF 0 for pointer 1).
void setPointerNone(int32_t k);

}  // namespace rsf
