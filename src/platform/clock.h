// The clock: the current local time broken into its parts. Owns the one
// place that asks the operating system for the time and the RSF_NOW
// override ("YYYY-MM-DD HH:MM:SS", taken as local time) that makes test runs
// reproducible. Forms made from the time belong to their callers.
#pragma once
#include <cstdint>

namespace rsf {

struct LocalTime {
  int year = 0;       // four digits
  int month = 0;      // 1-12
  int day = 0;        // 1-31
  int hour = 0;       // 0-23
  int minute = 0;     // 0-59
  int second = 0;     // 0-60
  int weekday = 0;    // 0 = Sunday
  int yearday = 0;    // 0-based day of the year
  int64_t epoch = 0;  // seconds since 1970-01-01 00:00 UTC
};

// The current local time; RSF_NOW stands in for the system clock when it is
// set and well formed. Returns false (out zeroed) only when the system clock
// cannot be read or converted.
bool localNow(LocalTime* out);

// Breaks epoch seconds into local time (localtime_r). False when it cannot.
bool localTimeOf(int64_t epoch, LocalTime* out);

// Parses exactly "YYYY-MM-DD HH:MM:SS" as a local time (mktime with
// tm_isdst = -1) and fills every field. False for any other text or for a
// date or time out of range (month 13, 31 April, hour 24, ...).
bool parseLocalTime(const char* text, LocalTime* out);

}  // namespace rsf
