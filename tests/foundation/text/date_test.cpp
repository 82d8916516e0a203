/*
 * Checks the day arithmetic, time conversion, daylight-saving bounds and text output of cWQDate
 * against fixed dates and the standard library's calendar. Two scales meet here: a day number,
 * where 0 stands for no date, and a WQTimeValue, which counts seconds from 1 January 1901. TimeOf
 * and DayNumberOf build expected values with std::chrono, so they share no arithmetic with the
 * class under test. Tests that need a given time zone hold a ZoneScope, because cWQDate takes its
 * offset and daylight flag from the C library's globals; two such tests must not run at once in
 * one process.
 */
#include "foundation/text/date.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>

namespace {

namespace chr = std::chrono;

// Seconds from 1 January 1901 to 1 January 1970.
constexpr int64_t kUnixEpoch = 2177452800;

// The time value of a UTC date and time, by the standard library's calendar.
WQTimeValue TimeOf(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0)
{
    const chr::sys_days days{chr::year{year} / chr::month{month} / chr::day{day}};
    // sys_days counts from 1970, and kUnixEpoch, which is 25202 days of 86400 seconds, moves that
    // count to 1901. The cast to 64 bits comes before the multiplication, so years past 2037 do
    // not overflow.
    return static_cast<int64_t>(days.time_since_epoch().count()) * 86400 + kUnixEpoch + hour * 3600 + minute * 60 +
           second;
}

uint32_t DayNumberOf(int year, unsigned month, unsigned day)
{
    const chr::sys_days days{chr::year{year} / chr::month{month} / chr::day{day}};
    // Day 0 of sys_days, 1 January 1970, is day number 2440588.
    return static_cast<uint32_t>(days.time_since_epoch().count() + 2440588);
}

// Sets the C library's time-zone globals for one test and puts them back.
class ZoneScope {
public:
    // The initializers save both globals before the body overwrites them. The offset is in seconds
    // west of UTC, as in the C library's own variable, so zones to the east are negative.
    ZoneScope(long offset, int daylightFlag) : mOffset(::timezone), mDaylight(::daylight)
    {
        ::timezone = offset;
        ::daylight = daylightFlag;
    }
    // Runs as well when a failed ASSERT leaves the test early, so a changed zone does not leak
    // into later tests.
    ~ZoneScope()
    {
        ::timezone = mOffset;
        ::daylight = mDaylight;
    }

private:
    long mOffset;
    int mDaylight;
};

constexpr long kEastern = 5 * 3600;     // five hours west of UTC
constexpr long kFarEast = -10 * 3600;  // ten hours east of UTC

TEST(WQDate, DayNumbers)
{
    // An impossible date is expected to give day number 0. 1 March of year 0 is the first day with
    // a number, 1721120, and 1 January of year 1 follows 306 days later as 1721426. 7 February
    // 2037 is the first day that begins after the largest 32-bit time value, which falls on the
    // 6th.
    struct Case {
        uint32_t month, day, year;
        bool valid;
        uint32_t dayNumber;
    } cases[] = {
        {1, 1, 1970, true, 2440588},   {1, 1, 1901, true, 2415386},   {2, 29, 1900, false, 0},
        {2, 29, 2000, true, 2451604},  {13, 1, 1999, false, 0},       {4, 31, 1999, false, 0},
        {0, 1, 1999, false, 0},        {1, 0, 1999, false, 0},        {1, 1, 2000, true, 2451545},
        {12, 31, 1999, true, 2451544}, {2, 7, 2037, true, 2465097},   {1, 1, 2100, true, 2488070},
        {12, 31, 9999, true, 5373484}, {1, 1, 1, true, 1721426},      {3, 1, 0, true, 1721120},
        // Valid, but before the first day the arithmetic holds.
        {2, 28, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
        EXPECT_EQ(cWQDate::IsValidDate(c.month, c.day, c.year), c.valid);
        EXPECT_EQ(cWQDate::DayNumber(c.month, c.day, c.year), c.dayNumber);
        // The constructor has to agree with the static function, also for dates that are not
        // valid.
        EXPECT_EQ(cWQDate(c.month, c.day, c.year).GetDayNumber(), c.dayNumber);
    }
}

TEST(WQDate, EveryDayAgreesWithTheStandardCalendar)
{
    const uint32_t first = cWQDate::DayNumber(3, 1, 0);
    const uint32_t last = cWQDate::DayNumber(12, 31, 9999);
    const chr::sys_days firstDay{chr::year{0} / 3 / 1};
    // Ties the two scales together at the first day; the loop below derives its dates from the
    // offset n - first and would be wrong throughout if this did not hold.
    ASSERT_EQ(first, DayNumberOf(0, 3, 1));
    for (uint32_t n = first; n <= last; ++n) {
        const chr::sys_days day = firstDay + chr::days{n - first};
        const chr::year_month_day ymd{day};
        const cWQDate date = cWQDate::FromDayNumber(n);
        uint32_t month = 0, dayOfMonth = 0, year = 0;
        date.GetMonthDayYear(month, dayOfMonth, year);
        // ISO week days run from 1 for Monday to 7 for Sunday, the numbering GetDayOfWeek is held
        // to.
        const uint32_t weekday = chr::weekday{day}.iso_encoding();
        if (month != static_cast<unsigned>(ymd.month()) || dayOfMonth != static_cast<unsigned>(ymd.day()) ||
            year != static_cast<uint32_t>(static_cast<int>(ymd.year())) ||
            cWQDate::DayNumber(month, dayOfMonth, year) != n || date.GetDayOfWeek() != weekday) {
            ADD_FAILURE() << "day number " << n << " gives " << month << "/" << dayOfMonth << "/" << year
                          << " week day " << date.GetDayOfWeek();
            // The loop covers about 3.65 million days, so it stops at the first mismatch instead
            // of reporting each one.
            break;
        }
    }
}

TEST(WQDate, PartsAndWeekDays)
{
    const cWQDate date = cWQDate::FromDayNumber(2440588);
    uint32_t month = 0, day = 0, year = 0;
    date.GetMonthDayYear(month, day, year);
    EXPECT_EQ(month, 1u);
    EXPECT_EQ(day, 1u);
    EXPECT_EQ(year, 1970u);
    EXPECT_EQ(date.GetMonth(), 1u);
    EXPECT_EQ(date.GetDay(), 1u);
    EXPECT_EQ(date.GetYear(), 1970u);
    // The numbers agree with n % 7 + 1: 2440588 leaves 3, which gives 4.
    EXPECT_EQ(date.GetDayOfWeek(), 4u) << "a Thursday";
    EXPECT_EQ(cWQDate::FromDayNumber(2451545).GetDayOfWeek(), 6u) << "1 January 2000, a Saturday";

    // Day number 0 is no date: its parts are all 0, and its week day is 0 too, a value no real day
    // has.
    const cWQDate none = cWQDate::FromDayNumber(0);
    none.GetMonthDayYear(month, day, year);
    EXPECT_EQ(month, 0u);
    EXPECT_EQ(day, 0u);
    EXPECT_EQ(year, 0u);
    EXPECT_EQ(none.GetDayOfWeek(), 0u);
}

TEST(WQDate, LeapYears)
{
    // Years divisible by 100 are leap years only when 400 divides them as well, hence 2000 but not
    // 1900.
    for (uint32_t year : {1600u, 2000u, 2004u, 1996u, 2400u})
        EXPECT_TRUE(cWQDate::IsLeapYear(year)) << year;
    for (uint32_t year : {1700u, 1900u, 2100u, 1999u, 2001u})
        EXPECT_FALSE(cWQDate::IsLeapYear(year)) << year;
}

TEST(WQDate, PreviousWeekday)
{
    // From Wednesday 5 January 2000.
    const cWQDate wednesday(1, 5, 2000);
    ASSERT_EQ(wednesday.GetDayOfWeek(), 3u);
    // The result lies 0 to 6 days back, and the start day itself counts. From Wednesday (3),
    // asking for Thursday (4) goes back six days, over the year's end to 30 December 1999.
    struct Case {
        uint32_t weekday;
        uint32_t month, day, year;
    } cases[] = {
        {1, 1, 3, 2000}, {2, 1, 4, 2000}, {3, 1, 5, 2000}, {4, 12, 30, 1999},
        {5, 12, 31, 1999}, {6, 1, 1, 2000}, {7, 1, 2, 2000},
    };
    for (const Case& c : cases) {
        // The 1990 date is a marker: if PreviousWeekday left its output alone, the comparison
        // would fail.
        cWQDate out(1, 1, 1990);
        wednesday.PreviousWeekday(out, c.weekday);
        EXPECT_EQ(out.GetDayNumber(), cWQDate::DayNumber(c.month, c.day, c.year)) << "week day " << c.weekday;
    }
    const cWQDate sunday(1, 2, 2000);
    const cWQDate monday(1, 3, 2000);
    cWQDate out(1, 1, 1990);
    sunday.PreviousWeekday(out, 7);
    EXPECT_EQ(out.GetDayNumber(), sunday.GetDayNumber()) << "on a Sunday: the same date";
    monday.PreviousWeekday(out, 7);
    EXPECT_EQ(out.GetDayNumber(), sunday.GetDayNumber()) << "on a Monday: the day before";
    // A week day outside 1 to 7 overwrites the output with no date instead of leaving the old one.
    for (uint32_t invalid : {0u, 8u, 0xFFFFFFFFu}) {
        cWQDate result(1, 1, 1990);
        wednesday.PreviousWeekday(result, invalid);
        EXPECT_EQ(result.GetDayNumber(), 0u) << invalid;
    }
    cWQDate result(1, 1, 1990);
    cWQDate::FromDayNumber(0).PreviousWeekday(result, 7);
    EXPECT_EQ(result.GetDayNumber(), 0u);
}

TEST(WQDate, DayOfYear)
{
    // With a year given, the day counts from 1: day 60 is 29 February in 2000 but 1 March in 1999.
    // With year 0, the first argument is a count of days from 1 January 1901 that starts at 0, so
    // 25202 gives 2415386 + 25202 = 2440588.
    struct Case {
        uint32_t dayOfYear, year, dayNumber;
    } cases[] = {
        {1, 1970, 2440588},
        {60, 2000, cWQDate::DayNumber(2, 29, 2000)},
        {366, 2000, cWQDate::DayNumber(12, 31, 2000)},
        {60, 1999, cWQDate::DayNumber(3, 1, 1999)},
        {0, 0, 2415386},
        {25202, 0, 2440588},
        {1, 1, cWQDate::DayNumber(1, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cWQDate(c.dayOfYear, c.year).GetDayNumber(), c.dayNumber) << c.dayOfYear << " of " << c.year;
        cWQDate date(1, 1, 1990);
        date.SetDayOfYear(c.dayOfYear, c.year);
        EXPECT_EQ(date.GetDayNumber(), c.dayNumber);
    }
}

TEST(WQDate, DaylightSavingBounds)
{
    ZoneScope zone(kEastern, 1);
    // 1974 and 1975 have starts of their own in January and February. The other starts are April
    // Sundays; in 1990 and 2040, where 1 April is itself a Sunday, the 8th is expected. Each stop
    // is the last Sunday of October.
    struct Case {
        uint32_t year;
        unsigned startMonth, startDay, stopMonth, stopDay;
    } cases[] = {
        {1974, 1, 6, 10, 27}, {1975, 2, 23, 10, 26}, {1990, 4, 8, 10, 28},
        {1991, 4, 7, 10, 27}, {2040, 4, 8, 10, 28},  {2100, 4, 4, 10, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const int year = static_cast<int>(c.year);
        // 02:00 local standard time, and 01:00 local standard time (02:00 daylight time).
        const WQTimeValue start = TimeOf(year, c.startMonth, c.startDay, 7);
        // The stop is 01:00 standard time plus five hours, so 06:00 UTC, while the start is 02:00
        // plus five.
        const WQTimeValue stop = TimeOf(year, c.stopMonth, c.stopDay, 6);
        EXPECT_EQ(cWQDate::DaylightSavingStart(c.year), start);
        EXPECT_EQ(cWQDate::DaylightSavingStop(c.year), stop);
        // The period includes its first second and excludes its stop; the values one second before
        // each bound pin both edges.
        const WQTimeValue justBeforeStart = start - 1;
        const WQTimeValue justBeforeStop = stop - 1;
        EXPECT_FALSE(cWQDate::IsDaylightSaving(&justBeforeStart));
        EXPECT_TRUE(cWQDate::IsDaylightSaving(&start));
        EXPECT_TRUE(cWQDate::IsDaylightSaving(&justBeforeStop));
        EXPECT_FALSE(cWQDate::IsDaylightSaving(&stop));
    }
    // Past February 2037 the bounds no longer fit 32 bits.
    EXPECT_GT(cWQDate::DaylightSavingStart(2040), int64_t{0xFFFFFFFF});
}

TEST(WQDate, NoDaylightSavingWithoutTheZonesFlag)
{
    ZoneScope zone(kEastern, 0);
    for (int year : {1974, 1990, 2040}) {
        const WQTimeValue summer = TimeOf(year, 7, 1, 12);
        EXPECT_FALSE(cWQDate::IsDaylightSaving(&summer)) << year;
    }
    // The 32-bit overload has to obey the zone's flag as well.
    const uint32_t summer32 = static_cast<uint32_t>(TimeOf(1990, 7, 1, 12));
    EXPECT_FALSE(cWQDate::IsDaylightSaving(&summer32));
}

TEST(WQDate, LocalDateOfATimeValue)
{
    // Traced for a summer night: 04:30 UTC less five hours is 23:30 on 1 July, and the daylight
    // hour makes it 00:30 on 2 July. With the flag at 0 the date stays 1 July.
    struct Case {
        const char* name;
        long offset;
        int daylight;
        WQTimeValue time;
        uint32_t month, day, year;
    } cases[] = {
        {"epoch of 1970 in UTC", 0, 0, kUnixEpoch, 1, 1, 1970},
        {"a day before 1901", 0, 0, -86400, 12, 31, 1900},
        {"winter evening west", kEastern, 1, TimeOf(1990, 1, 2, 4, 30), 1, 1, 1990},
        {"winter night west", kEastern, 1, TimeOf(1990, 1, 2, 5, 30), 1, 2, 1990},
        {"summer evening west", kEastern, 1, TimeOf(1990, 7, 2, 3, 30), 7, 1, 1990},
        {"summer night west: the daylight hour turns the date", kEastern, 1, TimeOf(1990, 7, 2, 4, 30), 7, 2, 1990},
        {"summer without daylight saving", kEastern, 0, TimeOf(1990, 7, 2, 4, 30), 7, 1, 1990},
        {"after 2037, summer evening", kEastern, 1, TimeOf(2040, 7, 2, 3, 30), 7, 1, 2040},
        {"after 2037, summer night", kEastern, 1, TimeOf(2040, 7, 2, 4, 30), 7, 2, 2040},
        {"far ahead", kEastern, 1, TimeOf(2500, 12, 31, 12), 12, 31, 2500},
        // 23:30 local standard time on the Saturday before daylight saving
        // starts (02:00 on Sunday 8 April local, 16:00 on Saturday UTC).
        {"the evening before the change, far east", kFarEast, 1, TimeOf(1990, 4, 7, 13, 30), 4, 7, 1990},
        {"after the change, far east", kFarEast, 1, TimeOf(1990, 4, 7, 16, 30), 4, 8, 1990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneScope zone(c.offset, c.daylight);
        EXPECT_EQ(cWQDate(&c.time).GetDayNumber(), cWQDate::DayNumber(c.month, c.day, c.year));
        // Only times that fit 32 bits can go through the narrow overload; the cases in 1900, 2040
        // and 2500 are left out.
        if (c.time > 0 && c.time <= 0xFFFFFFFF) {
            const uint32_t narrow = static_cast<uint32_t>(c.time);
            cWQDate date(1, 1, 1990);
            date.SetFromTime(&narrow);
            EXPECT_EQ(date.GetDayNumber(), cWQDate::DayNumber(c.month, c.day, c.year)) << "from 32 bits";
        }
    }
    // 0 would otherwise be midnight on 1 January 1901. Negative values are still dates, as the
    // case of -86400 shows.
    const WQTimeValue zero = 0;
    EXPECT_EQ(cWQDate(&zero).GetDayNumber(), 0u) << "time value 0 is no date";
    const uint32_t zero32 = 0;
    EXPECT_EQ(cWQDate(&zero32).GetDayNumber(), 0u);
}

TEST(WQDate, TimeZoneOffsetIsTheCLibrarys)
{
    ZoneScope zone(-3600, 1);
    // The daylight flag is set but adds nothing to the offset.
    EXPECT_EQ(cWQDate::TimeZoneOffset(), -3600);
}

TEST(WQDate, Today)
{
    auto localToday = [] {
        const time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        return cWQDate::DayNumber(static_cast<uint32_t>(local.tm_mon + 1), static_cast<uint32_t>(local.tm_mday),
                                  static_cast<uint32_t>(local.tm_year + 1900));
    };
    // Taken before and after the object is built, so the test also passes when midnight falls
    // between the calls.
    const uint32_t before = localToday();
    const cWQDate today;
    const uint32_t after = localToday();
    EXPECT_TRUE(today.GetDayNumber() == before || today.GetDayNumber() == after);
    EXPECT_GE(today.GetYear(), 2024u);
}

TEST(WQDate, FormatStyles)
{
    const cWQDate march5(3, 5, 2004);
    // Numbers are padded with a space to two places and the year is taken modulo 100, so 2004
    // prints as " 4". Styles without a layout of their own, such as 99, give day/month/year, but 0
    // and 0xFFFFFFFF give the month-first layout of style 1.
    struct Case {
        uint32_t style;
        const char* text;
    } cases[] = {
        {1, " 3/ 5/ 4"},  {0, " 3/ 5/ 4"},  {0xFFFFFFFF, " 3/ 5/ 4"},
        {3, " 5. 3. 4"},  {4, " 5. 3. 4"},  {10, " 5. 3. 4"},  {11, " 5. 3. 4"},
        {7, " 5- 3- 4"},  {8, " 5- 3- 4"},  {14, " 5- 3- 4"},
        {9, " 4. 3. 5"},  {15, " 4/ 3/ 5"},
        {2, " 5/ 3/ 4"},  {5, " 5/ 3/ 4"},  {6, " 5/ 3/ 4"},  {12, " 5/ 3/ 4"},
        {13, " 5/ 3/ 4"}, {16, " 5/ 3/ 4"}, {99, " 5/ 3/ 4"},
    };
    for (const Case& c : cases) {
        // The old text must be replaced, not appended to, and the returned reference must be the
        // caller's own string.
        cWQString text("old");
        cWQString& result = march5.Format(text, c.style);
        EXPECT_EQ(&result, &text);
        EXPECT_EQ(text.Std(), c.text) << "style " << c.style;
    }
    cWQString text;
    EXPECT_EQ(cWQDate(12, 25, 1999).Format(text, 1).Std(), "12/25/99");
    EXPECT_EQ(cWQDate(1, 1, 2000).Format(text, 4).Std(), " 1. 1. 0");
    EXPECT_EQ(cWQDate::FromDayNumber(0).Format(text, 1).Std(), " 0/ 0/ 0");
}

}  // namespace
