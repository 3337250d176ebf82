// Run-time field resolution: `lendisp` turns a `FieldRef` into an address
// and a length within the current record area, counts a field that does
// not fit as a failure of the current statement, and keeps the pointer
// states of the pointer table (made by resolution) that positions refer to.
// Also owns the current record length, mirrored into UXLRECL. The record
// area address and size live in the run state (runNative.recordAddr,
// kRsRecordAreaSize); setRecordArea is resolution's.
#pragma once
#include <cstdint>

namespace rsf {

struct FieldRef;

// What the last `lendisp` call found; valid until the next call.
struct Resolved {
  unsigned char* address = nullptr;  // null after a failure
  int32_t length = -1;               // usable length; -1 after a failure
  int32_t position = 0;  // 1-based in the record area; -1 literal/absolute; 1 value-of; 0 failure
  int32_t requested = 0;  // the length before it was cut to the record area
};
extern Resolved resolved;

// Pointer state bits (the pointer tables themselves are made by resolution:
// pointerValue, pointerState): blank not set; 0x01 set; 0x02 outside the
// record area. The I/O side stores "!" and "#", conditions '%' and '\''.
constexpr unsigned char kPtrUnset = ' ';
constexpr unsigned char kPtrSet = 0x01;
constexpr unsigned char kPtrOutside = 0x02;

// Resolves f for the current record. Fills f's `address` and `length` and
// `resolved`. Null means failure (counted in the current statement's
// `failCount`, return code 8 unless the current node is a condition), or,
// for a condition, a field that runs past the record area (nothing counted).
// A value-of operand returns a fixed text and leaves its number in f's
// `lenValue`.
unsigned char* lendisp(FieldRef* f);

// lendisp, and on null rcraise(8). Returns 1 when resolved, else 0.
int resolveOrFail(FieldRef* f);

// Brings pointer 0 in line with UXATPTR when that changed since last seen.
void refreshDefaultPointer();

// Offset of an absolute address in the record area by the 32-bit
// wrap-around rule (address minus the byte before the area's start).
int32_t recordOffset(const unsigned char* addr);

// Current record length; setRecordLength also stores it into UXLRECL.
int32_t recordLength();
void setRecordLength(int32_t n);

// Size of the current record area (the run-state field recordAreaSize);
// setRecordAreaSize stores it there.
int32_t recordAreaSize();
void setRecordAreaSize(int32_t n);

}  // namespace rsf
