/*
 * Turns a time, given as epoch seconds, as text or taken from the system, into the parts of a
 * LocalTime. The text path checks shape, digits and ranges before mktime sees the values, since
 * mktime would quietly normalise something like 31 April. localNow tries the RSF_NOW text first
 * and falls back to the system clock. Both conversions zero the result first, so a failure leaves
 * no stale fields.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

namespace rsf {

namespace {

bool fromTm(const std::tm& tm, int64_t epoch, LocalTime* out) {
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->weekday = tm.tm_wday;
  out->yearday = tm.tm_yday;
  out->epoch = epoch;
  return true;
}

// Reads exactly `width` decimal digits.
bool digits(const char* s, int width, int* value) {
  int v = 0;
  for (int i = 0; i < width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool localTimeOf(int64_t epoch, LocalTime* out) {
  *out = LocalTime{};
  std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return false;
  return fromTm(tm, epoch, out);
}

bool parseLocalTime(const char* text, LocalTime* out) {
  *out = LocalTime{};
  if (text == nullptr) return false;
  // "YYYY-MM-DD HH:MM:SS": 19 characters, nothing after.
  static const char kShape[] = "9999-99-99 99:99:99";
  for (int i = 0; i < 19; ++i) {
    // Stopping at an early terminator keeps the loop, and the read of text[19] after it, inside
    // the string.
    if (text[i] == '\0') return false;
    if (kShape[i] != '9' && text[i] != kShape[i]) return false;
  }
  if (text[19] != '\0') return false;
  int y, mo, d, h, mi, s;
  if (!digits(text, 4, &y) || !digits(text + 5, 2, &mo) || !digits(text + 8, 2, &d) ||
      !digits(text + 11, 2, &h) || !digits(text + 14, 2, &mi) || !digits(text + 17, 2, &s)) {
    return false;
  }
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1) return false;
  // February 2024 gives 28 + 1 = 29; 1900 divides by 100 but not by 400, so it stays at 28.
  const int monthDays = kMonthDays[mo - 1] + (mo == 2 && leapYear(y) ? 1 : 0);
  if (d > monthDays || h > 23 || mi > 59 || s > 59) return false;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime work out from the zone rules whether summer time applies.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && !(y == 1969 && mo == 12 && d == 31)) return false;
  // The written time is what the run shows, even in an hour that a change
  // to summer time skips (mktime moves such a time on).
  fromTm(tm, static_cast<int64_t>(t), out);
  // Weekday, yearday and epoch stay as mktime settled them.
  out->year = y;
  out->month = mo;
  out->day = d;
  out->hour = h;
  out->minute = mi;
  out->second = s;
  return true;
}

bool localNow(LocalTime* out) {
  const char* now = std::getenv("RSF_NOW");
  if (now != nullptr && parseLocalTime(now, out)) return true;
  std::time_t t = std::time(nullptr);
  if (t == static_cast<std::time_t>(-1)) {
    *out = LocalTime{};
    return false;
  }
  return localTimeOf(static_cast<int64_t>(t), out);
}

}  // namespace rsf
