// Run-time field resolution: `lendisp` turns a `FieldRef` into an address
// and a length within the current record area, counts a field that does
// not fit as a failure of the current statement, and keeps the pointer
// table (values and states) that positions refer to. Also owns the record
// area state that every executor reads: the current record length (mirrored
// into UXLRECL) and the descriptor skip of the primary input. The record
// area address and size live in the run state (runNative.recordAddr,
// kRsRecordAreaSize); resolution allocates the pointer table.
#pragma once
#include <cstdint>

#include "model/cmw.h"
#include "model/errors.h"
#include "model/fieldref.h"
#include "model/node.h"

namespace rsf {

// What the last `lendisp` call found; valid until the next call.
struct Resolved {
  unsigned char* address = nullptr;  // null after a failure
  int32_t length = -1;               // usable length; -1 after a failure
  int32_t position = 0;   // 1-based in the record area; -1 literal/absolute; 1 value-of; 0 failure
  int32_t requested = 0;  // the length before it was cut to the record area
};
extern Resolved resolved;

// Pointer state bytes: blank not set; bit 0x01 set; bit 0x02 outside the
// record area. "!" (0x21) set inside, "#" (0x23) set outside; conditions
// store '%' and '\''.
constexpr unsigned char kPtrUnset = ' ';
constexpr unsigned char kPtrSet = 0x01;
constexpr unsigned char kPtrOutside = 0x02;

// The pointer table: value (offset in the record area, 1 = its first byte)
// and state per pointer number. Pointer 0 is the default pointer, 1 DIFF.
// Made by resolution: count + 1 slots, the last value 0xEEEE and the last
// state 0.
struct PointerTable {
  int32_t* values = nullptr;
  unsigned char* states = nullptr;
  int32_t count = 0;  // pointer numbers 0 .. count-1
};
extern PointerTable pointers;

// Resolves f for the current record. Fills f's `address` and `length` and
// `resolved`. Null means failure (counted in the current statement's
// `failCount`, return code 8 unless the current node is a condition), or,
// for a condition, a field that runs past the record area (nothing counted).
// A value-of operand returns a fixed text and leaves its number in f's
// `lenValue`.
inline unsigned char* lendisp(FieldRef* f);
unsigned char* lendispGeneral(FieldRef* f);


// Brings pointer 0 in line with UXATPTR when that changed since last seen.
void refreshDefaultPointer();

// Offset of an absolute address in the record area by the 32-bit
// wrap-around rule (address minus the byte before the area's start).
int32_t recordOffset(const unsigned char* addr);

// Current record length; setRecordLength also stores it into UXLRECL.
// Read and set for every record, hence inline.
extern int32_t currentRecordLength;
inline int32_t recordLength() { return currentRecordLength; }
inline void setRecordLength(int32_t n) {
  currentRecordLength = n;
  if (cmw != nullptr) rsSetBE(kRsUxlrecl, n);
}

// Record area: address and size (the size also in the run state).
inline int32_t recordAreaSize() { return cmw != nullptr ? rsGetNative(kRsRecordAreaSize) : 0; }
inline void setRecordAreaSize(int32_t n) { rsSetNative(kRsRecordAreaSize, n); }
inline void setRecordArea(unsigned char* addr, int32_t size) {
  runNative.recordAddr = addr;
  setRecordAreaSize(size);
}

// Bytes of descriptor word the primary input keeps at the start of each
// record (4, 2 or 0); set by resolution.
extern int32_t descriptorSkip;

// Most fields are a constant position with a constant length or the
// record's length lying inside the record area, or a literal: they resolve
// here, as the general path would resolve them, without its term walk.
inline unsigned char* lendisp(FieldRef* f) {
  if (f->posKind == kPosConst && (f->posFlags & kFrValueOf) == 0) {
    int64_t len = -1;
    if (f->lenKind == kLenConst) {
      len = f->lenValue;
    } else if ((f->lenKind == kLenLrecl || f->lenKind == kLenAny) &&
               (f->lenFlags & (kFrNegative | kFrChained)) == 0) {
      len = int64_t(currentRecordLength) + f->lenValue;
    } else if ((f->lenKind == kLenOfOp1 || f->lenKind == kLenOfOp2) && program.current != nullptr) {
      // The length of the other operand, when that is a constant.
      const FieldRef* other = f->lenKind == kLenOfOp1 ? program.current->op1 : program.current->op2;
      if (other != nullptr && other != f && other->lenKind == kLenConst) len = other->lenValue;
    }
    const int64_t p = f->posValue;
    if (len >= 0 && p >= 0 && int64_t(rsGetNative(kRsRecordAreaSize)) - p >= len) {
      unsigned char* addr = runNative.recordAddr + p;
      f->posFlags &= ~kFrAbsolute;
      f->address = addr;
      f->length = int32_t(len);
      resolved.address = addr;
      resolved.length = int32_t(len);
      resolved.position = int32_t(p + 1);
      resolved.requested = int32_t(len);
      return addr;
    }
  }
  // A literal, or a system area fixed at compile time, with its length.
  if (f->posKind == kPosAbsolute && (f->posFlags & (kFrValueOf | kFrChained)) == 0 &&
      f->lenKind == kLenConst && f->lenValue >= 0) {
    const intptr_t off = reinterpret_cast<intptr_t>(f->address) - reinterpret_cast<intptr_t>(cmw);
    if (cmw == nullptr || off < 0 || off >= kCmwSize || off + f->lenValue <= kCmwSize) {
      f->length = f->lenValue;
      resolved.address = f->address;
      resolved.length = f->lenValue;
      resolved.position = -1;
      resolved.requested = f->lenValue;
      return f->address;
    }
  }
  return lendispGeneral(f);
}

// lendisp, and on null rcraise(8). Returns 1 when resolved, else 0.
inline int resolveOrFail(FieldRef* f) {
  if (lendisp(f) != nullptr) return 1;
  rcraise(8);
  return 0;
}

}  // namespace rsf
