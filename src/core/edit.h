// Number editing through picture masks, and two small text helpers. Owns the
// mask rules: digit positions 9 (always a digit) and 0 (zero-suppressed),
// sign positions S s + -, everything else inserted; filled from the right;
// a number that does not fit turns the whole field into '*'. Fields are
// exactly as long as the mask; no NUL is written after them. Touches only
// the bytes it is given.
#pragma once
#include <cstdint>

namespace rsf {

// Results of the edit routines.
constexpr int kEditOk = 0;
constexpr int kEditBadDigit = 1;  // packed: a nibble that is not a digit
constexpr int kEditNoSign = 5;    // packed: no sign nibble
constexpr int kEditNoFit = 9;     // the number does not fit the mask

// Edits digits (an optional '+' or '-', then decimal digits) into field
// through mask. field must hold strlen(mask) bytes.
int editmask(char* field, const char* digits, const char* mask);

// A 32-bit value; values of 0 and below show as unsigned 32-bit numbers when
// the mask is 11 or more characters, does not begin with 'S' and ends in a
// digit position (so sizes of 2 to 4 GiB read as positive).
int editnum(char* field, int32_t value, const char* mask);

// A 64-bit value (the most negative one included).
int editnum64(char* field, const char* mask, int64_t value);

// A packed-decimal field of length bytes; the sign nibble B or D is
// negative. Results 1 and 5 also set the field to '*'.
int editpacked(char* field, const unsigned char* packed, int length, const char* mask);
// The same with the mask's length known (maskLength == strlen(mask)).
int editpacked(char* field, const unsigned char* packed, int length, const char* mask,
               int maskLength);

// A mask worked out once for packed fields of up to 8 bytes (15 digits):
// for each count of significant digits and each sign, the edited field with
// the digit positions left to fill, and those positions from the right.
// A packed edit through a plan gives the same bytes and result as
// editpacked through its mask; the per-field work is a copy and one store
// per digit position.
constexpr int kPlanMaskMax = 40;   // longer masks get no plan
constexpr int kPlanDigitsMax = 15; // digits of an 8-byte packed field
struct EditPlan {
  bool usable;  // false: the mask is too long, or empty; edit it directly
  int8_t slots; // digit positions the mask has, at most kPlanDigitsMax + 1
  int16_t length;
  char mask[kPlanMaskMax + 1];
  // pos[j]: where the j-th digit from the right goes.
  uint8_t pos[kPlanDigitsMax + 1];
  // result[k][negative] and the field for k significant digits, the digit
  // positions holding anything (they are overwritten).
  int8_t result[kPlanDigitsMax + 1][2];
  // fill[k][negative]: byte j of the two words (low word first) is the
  // field's byte at pos[j] for j >= k, 0 below k; so every record stores
  // the same positions, digits or not.
  uint64_t fill[kPlanDigitsMax + 1][2][2];
  char field[kPlanDigitsMax + 1][2][kPlanMaskMax];
};

// Works out mask (maskLength == strlen(mask)) into plan. Returns
// plan->usable; a mask without a usable plan is edited through itself.
bool editplan(EditPlan* plan, const char* mask, int maskLength);

// editpacked through a usable plan (fields of other lengths go through the
// plan's copy of the mask): field must hold plan.length bytes; it may
// overlap packed (the field is read before the first byte is written).
int editpacked(char* field, const unsigned char* packed, int length, const EditPlan& plan);

// Writes value as a sign and its decimal digits right-aligned in buffer,
// before a NUL in its last byte. Returns a pointer to the sign, within
// buffer, or null when the text does not fit (size below 3 for one digit).
char* numtext(char* buffer, int size, int64_t value);

// Copies src with its NUL to dst; returns a pointer to the NUL written.
// dst null: null. src null: nothing copied, returns the end of dst's text.
char* copytext(char* dst, const char* src);

// Replaces, in the first length characters of text (up to its NUL when
// length is 0 or below; a NUL always ends the walk), every character found
// in `from` at position k by the character at position k of `to`, carrying
// on along `from` with the replaced character. Positions of `from` beyond
// the length of `to` are ignored. Returns the number of replacements.
int translate(char* text, int length, const char* from, const char* to);

}  // namespace rsf
