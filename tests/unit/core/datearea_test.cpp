/*
 * Checks the date area, which holds one moment as text, packed decimal and binary numbers at fixed
 * offsets, and the clock routines that supply the local time. Most area tests hand a made-up
 * LocalTime to dateareaFrom, so neither the clock nor the zone matters. The FixedNow tests set
 * RSF_NOW in the environment and go through datearea and localNow instead. The Clock tests cover
 * parsing of the override's text form and the conversion between epoch and local time.
 */
#include "core/datearea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace rsf {
namespace {

using Bytes = std::vector<unsigned char>;

// A local time written out by hand, independent of the machine's zone.
LocalTime at(int y, int mo, int d, int h, int mi, int s, int wday, int yday, int64_t epoch = 0) {
  LocalTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.weekday = wday;
  t.yearday = yday;
  t.epoch = epoch;
  return t;
}

// Both ends are inclusive, hence the + 1: text(area, 16, 23) gives eight characters.
std::string text(const unsigned char* area, int from, int to) {
  return std::string(reinterpret_cast<const char*>(area) + from,
                     static_cast<size_t>(to - from + 1));
}

TEST(DateArea, AllFormsOfOneMoment) {
  // Wednesday 3 January 2024, 14:05:09; 19725 days after 1970-01-01.
  unsigned char area[kDateAreaSize + 4];
  // The fill makes a byte that was never written show up as '#', and the four extra bytes catch a
  // write past the end.
  std::memset(area, '#', sizeof area);
  const int64_t epoch = 19725LL * 86400 + 14 * 3600 + 5 * 60 + 9;
  EXPECT_EQ(2024, dateareaFrom(area, at(2024, 1, 3, 14, 5, 9, 3, 2, epoch)));
  EXPECT_EQ("++++++++", text(area, 0, 7));
  // Packed year and day of the year with sign F: 2024003. The yearday passed in counts from 0, so
  // 2 becomes 003.
  EXPECT_EQ((Bytes{0x20, 0x24, 0x00, 0x3F}), Bytes(area + 8, area + 12));
  // Packed time, 0140509, with 0 in the sign nibble.
  EXPECT_EQ((Bytes{0x01, 0x40, 0x50, 0x90}), Bytes(area + 12, area + 16));
  EXPECT_EQ("01/03/24 03/01/24 2024/01/03 14:05:09.0 Wednesday  3rd January   2024/003 Wk:01 ",
            text(area, 16, 95));
  // Binary fields are big-endian whatever the host. This one is the epoch's day number plus 25568:
  // 19725 + 25568 = 45293.
  EXPECT_EQ((Bytes{0x00, 0x00, 0xB0, 0xED}), Bytes(area + 96, area + 100));   // 45293
  EXPECT_EQ((Bytes{0x00, 0x00, 0xC6, 0x15}), Bytes(area + 100, area + 104));  // 50709
  EXPECT_EQ("++++++++", text(area, 104, 111));
  EXPECT_EQ("####", text(area, 112, 115));  // nothing beyond the 112 bytes
}

TEST(DateArea, OrdinalSuffixes) {
  struct Case {
    int day;
    const char* shown;
  };
  const Case cases[] = {{1, " 1st"},  {2, " 2nd"},  {3, " 3rd"},  {4, " 4th"},
                        {10, "10th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
                        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {31, "31st"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    unsigned char area[kDateAreaSize];
    // The yearday is zero-based, so 1 March 2023 is 31 + 28 = 59, which is 58 + 1. The weekday is
    // a dummy, as only the four ordinal columns are compared.
    dateareaFrom(area, at(2023, 3, c.day, 0, 0, 0, 0, 58 + c.day));
    EXPECT_EQ(c.shown, text(area, 66, 69));
  }
}

TEST(DateArea, WeekNumbersStartOnSunday) {
  struct Case {
    int day, wday;
    const char* week;
  };
  // Days of January: Saturday 1st and 8th (as in 2022), Sunday 1st and 8th
  // (as in 2023). Only the day of the year and of the week count.
  const Case cases[] = {{1, 6, "Wk:00"}, {8, 6, "Wk:01"}, {1, 0, "Wk:01"}, {8, 0, "Wk:02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.week);
    unsigned char area[kDateAreaSize];
    dateareaFrom(area, at(2022, 1, c.day, 0, 0, 0, c.wday, c.day - 1));
    EXPECT_EQ(c.week, text(area, 90, 94));
  }
  unsigned char area[kDateAreaSize];
  dateareaFrom(area, at(2022, 12, 31, 0, 0, 0, 6, 364));
  EXPECT_EQ("Wk:52", text(area, 90, 94));
}

TEST(DateArea, SecondsSinceMidnightAndTwoDigitYears) {
  unsigned char area[kDateAreaSize];
  dateareaFrom(area, at(1999, 12, 31, 23, 59, 59, 5, 364));
  EXPECT_EQ((Bytes{0x00, 0x01, 0x51, 0x7F}), Bytes(area + 100, area + 104));  // 86399
  EXPECT_EQ("12/31/99", text(area, 16, 23));
  EXPECT_EQ((Bytes{0x02, 0x35, 0x95, 0x90}), Bytes(area + 12, area + 16));  // 235959, sign 0
  // The area is reused without clearing, so this call must overwrite what the 1999 moment left,
  // including the nonzero seconds.
  dateareaFrom(area, at(2000, 1, 1, 0, 0, 0, 6, 0));
  EXPECT_EQ((Bytes{0, 0, 0, 0}), Bytes(area + 100, area + 104));
  EXPECT_EQ("01/01/00", text(area, 16, 23));
  EXPECT_EQ("Saturday   1st January  ", text(area, 56, 79));
  // The day number comes from the epoch alone: at() defaults it to 0, so the area shows 25568 even
  // though the calendar fields say 2000.
  EXPECT_EQ((Bytes{0x00, 0x00, 0x63, 0xE0}), Bytes(area + 96, area + 100));  // epoch 0 is day 25568
}

// Sets RSF_NOW for one test and puts the old value back.
class FixedNow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("RSF_NOW");
    // Kept apart from the value, so that a variable set to an empty string is not confused with
    // one that was not set.
    hadOld_ = old != nullptr;
    // Copied at once, because a later setenv may invalidate the pointer getenv returned.
    if (hadOld_) old_ = old;
  }
  void TearDown() override {
    if (hadOld_) {
      setenv("RSF_NOW", old_.c_str(), 1);
    } else {
      unsetenv("RSF_NOW");
    }
  }
  bool hadOld_ = false;
  std::string old_;
};

TEST_F(FixedNow, DateAreaReadsTheOverride) {
  setenv("RSF_NOW", "2024-01-03 14:05:09", 1);
  unsigned char area[kDateAreaSize];
  EXPECT_EQ(2024, datearea(area));
  EXPECT_EQ("2024/01/03 14:05:09.0 Wednesday  3rd January   2024/003 Wk:01", text(area, 34, 94));
}

TEST_F(FixedNow, MalformedOverrideFallsBackToTheClock) {
  setenv("RSF_NOW", "yesterday", 1);
  LocalTime t;
  ASSERT_TRUE(localNow(&t));
  // Lower bounds only, as the real clock is read here; they hold on any machine whose clock is set
  // to 2024 or later.
  EXPECT_GE(t.year, 2024);
  EXPECT_GT(t.epoch, 1700000000);
}

TEST(Clock, ParseLocalTime) {
  struct Case {
    const char* text;
    bool ok;
    int wday, yday;
  };
  // Impossible dates are refused, not rolled over into the next month, and the layout must match
  // to the character: a 'T', a trailing blank or missing seconds fail. Yeardays count from 0, so
  // 29 February is 31 + 28 = 59.
  const Case cases[] = {
      {"2024-01-03 14:05:09", true, 3, 2},   {"2024-02-29 23:59:59", true, 4, 59},
      {"2026-12-22 10:30:00", true, 2, 355}, {"2023-02-29 00:00:00", false, 0, 0},
      {"2024-04-31 00:00:00", false, 0, 0},  {"2024-13-01 00:00:00", false, 0, 0},
      {"2024-00-10 00:00:00", false, 0, 0},  {"2024-01-01 24:00:00", false, 0, 0},
      {"2024-01-01 00:60:00", false, 0, 0},  {"2024-01-01 00:00", false, 0, 0},
      {"2024-01-01T00:00:00", false, 0, 0},  {"2024-01-01 00:00:00 ", false, 0, 0},
      {"24-01-01 00:00:00", false, 0, 0},    {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LocalTime t;
    ASSERT_EQ(c.ok, parseLocalTime(c.text, &t));
    if (!c.ok) continue;
    EXPECT_EQ(c.wday, t.weekday);
    EXPECT_EQ(c.yday, t.yearday);
  }
  LocalTime t;
  ASSERT_TRUE(parseLocalTime("2026-12-22 10:30:00", &t));
  EXPECT_EQ(2026, t.year);
  EXPECT_EQ(12, t.month);
  EXPECT_EQ(22, t.day);
  EXPECT_EQ(10, t.hour);
  EXPECT_EQ(30, t.minute);
  EXPECT_EQ(0, t.second);
  // The epoch is local: it differs from the UTC reading by at most a day.
  const int64_t utc = 20809LL * 86400 + 10 * 3600 + 30 * 60;
  EXPECT_LE(std::llabs(t.epoch - utc), 86400);
}

TEST(Clock, EpochBreaksIntoLocalTime) {
  LocalTime t;
  ASSERT_TRUE(localTimeOf(20809LL * 86400 + 12 * 3600, &t));  // noon UTC, 2026-12-22
  EXPECT_EQ(2026, t.year);
  EXPECT_EQ(12, t.month);
  // The zone decides the day: at UTC+14, noon UTC is already 02:00 on the 23rd.
  EXPECT_GE(t.day, 21);
  EXPECT_LE(t.day, 23);
  LocalTime back;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  ASSERT_TRUE(parseLocalTime(text, &back));
  EXPECT_EQ(t.epoch, back.epoch);  // local time round-trips through mktime
}

}  // namespace
}  // namespace rsf
