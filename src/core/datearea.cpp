/*
 * Builds the date area by first filling it with '+' and then writing each field at its fixed
 * offset. One LocalTime supplies every field, so the forms agree with each other. The text fields
 * go through put or are copied from padded name tables, and the numeric ones are stored as packed
 * or binary values.
 */
#include "core/datearea.h"

#include <cstdio>
#include <cstring>

#include "core/numeric.h"

namespace rsf {

namespace {

// Padded to nine characters because the names are copied by fixed length, without their
// terminator.
const char* const kDayNames[7] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                  "Thursday ", "Friday   ", "Saturday "};
const char* const kMonthNames[12] = {"January  ", "February ", "March    ", "April    ",
                                     "May      ", "June     ", "July     ", "August   ",
                                     "September", "October  ", "November ", "December "};

// Days from 1900-01-01 (day 1) to 1970-01-01.
constexpr int32_t kEpochDay = 25568;

// Puts a formatted text of exactly width characters at area + at. A value
// that would format wider (a year past 9999) is cut to the width rather than
// written over the next field.
void put(unsigned char* area, int at, int width, const char* fmt, int a, int b, int c) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a, b, c);
  const size_t n = std::strlen(text);
  // Blanks first, so a text shorter than width leaves no '+' fill behind it.
  std::memset(area + at, ' ', static_cast<size_t>(width));
  std::memcpy(area + at, text, n < static_cast<size_t>(width) ? n : static_cast<size_t>(width));
}

}  // namespace

// area must hold kDateAreaSize bytes; bytes 0-7 and 104-111 keep the '+' fill.
int dateareaFrom(unsigned char* area, const LocalTime& t) {
  std::memset(area, '+', kDateAreaSize);
  int yy = t.year - 1900;
  while (yy >= 100) yy -= 100;
  if (yy < 0) yy = 0;

  binpack(area + 8, 4, t.year * 1000 + t.yearday + 1);
  area[11] |= 0x0F;
  binpack(area + 12, 4, t.hour * 10000 + t.minute * 100 + t.second);
  // Clears the sign nibble, so 13:05:09 is stored as 01 30 50 90.
  area[15] &= 0xF0;

  put(area, 16, 8, "%02d/%02d/%02d", t.month, t.day, yy);
  area[24] = ' ';
  put(area, 25, 8, "%02d/%02d/%02d", t.day, t.month, yy);
  area[33] = ' ';
  put(area, 34, 11, "%04d/%02d/%02d ", t.year, t.month, t.day);
  put(area, 45, 8, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  std::memcpy(area + 53, ".0 ", 3);

  // An out-of-range weekday or month takes the first name, which keeps the table index in bounds.
  const int wday = t.weekday >= 0 && t.weekday < 7 ? t.weekday : 0;
  const int mon = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  std::memcpy(area + 56, kDayNames[wday], 9);
  area[65] = ' ';
  put(area, 66, 4, "%02dth", t.day, 0, 0);
  if (area[66] == '0') area[66] = ' ';
  // 11, 12 and 13 keep "th"; 21 becomes "21st".
  if (area[66] != '1') {
    if (area[67] == '1') std::memcpy(area + 68, "st", 2);
    if (area[67] == '2') std::memcpy(area + 68, "nd", 2);
    if (area[67] == '3') std::memcpy(area + 68, "rd", 2);
  }
  area[70] = ' ';
  std::memcpy(area + 71, kMonthNames[mon], 9);
  area[80] = ' ';
  put(area, 81, 8, "%04d/%03d", t.year, t.yearday + 1, 0);
  area[89] = ' ';
  // Weeks start on Sunday, and week 1 is the first with at least four days in the year: January 1
  // on a Wednesday gives d = 5 and Wk:01, on a Thursday d = 4 and Wk:00.
  const int d = t.yearday + 8 - t.weekday;
  put(area, 90, 5, "Wk:%02d", d / 7 + (d % 7 > 4 ? 1 : 0), 0, 0);
  area[95] = ' ';

  // Whole days of the clock, rounded towards the past for times before 1970.
  int64_t days = t.epoch / 86400;
  if (t.epoch % 86400 < 0) --days;
  binstore(area + 96, 4, static_cast<int32_t>(days + kEpochDay));
  binstore(area + 100, 4, t.hour * 3600 + t.minute * 60 + t.second);
  return t.year;
}

int datearea(unsigned char* area) {
  LocalTime t;
  localNow(&t);
  return dateareaFrom(area, t);
}

}  // namespace rsf
