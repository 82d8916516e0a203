/*
 * Converts between calendar dates, day numbers and time values, and decides when daylight saving
 * applies. Month, day and year enter through DayNumber and come back out through GetMonthDayYear,
 * while the object keeps nothing but the day number, with 0 for no date. A time value is shifted
 * to local time, cut to whole days and counted on from the epoch's day number. That shift asks for
 * the daylight-saving bounds, which are built from dates again, so the test works on UTC days to
 * keep the two from calling each other endlessly. The C library's time-zone globals are shared by
 * all of this.
 */
#include "foundation/text/date.h"

#include <time.h>

#include <cstdint>
#include <limits>

namespace {
constexpr int64_t kSecondsPerDay = 86400;
// The day number of 1 March of year 0, the first day the arithmetic holds.
constexpr uint32_t kFirstDayNumber = 1721120;

// The C library's time-zone globals are valid from program start on.
[[maybe_unused]] const bool gTimeZoneRead = (tzset(), true);

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    // C++ division drops the fraction toward zero, which would put times before the epoch on the
    // wrong day. With a divisor of 86400, -1 gives quotient 0 and remainder -1, so the result
    // becomes -1, the day before. The correction holds for positive divisors.
    int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0)
        --quotient;
    return quotient;
}

// The day number a value of days since the epoch stands for; 0 outside.
uint32_t DayNumberOfEpochDays(int64_t days)
{
    // The sum stays in 64 bits so that a result below 1 or above 32 bits is caught before it is
    // narrowed.
    const int64_t dayNumber = days + kWQEpochDayNumber;
    if (dayNumber <= 0 || dayNumber > std::numeric_limits<uint32_t>::max())
        return 0;
    return static_cast<uint32_t>(dayNumber);
}

// The time value of 00:00 UTC of a day.
WQTimeValue TimeOfDay(uint32_t dayNumber)
{
    // Widening before the subtraction lets days before the epoch come out negative instead of
    // wrapping.
    return (static_cast<int64_t>(dayNumber) - kWQEpochDayNumber) * kSecondsPerDay;
}

// The value of a time value kept in 32 bits; null stays null.
const WQTimeValue* Widen(const uint32_t* time, WQTimeValue& wide)
{
    if (time == nullptr)
        return nullptr;
    // The returned pointer refers to the caller's variable, which must live as long as the pointer
    // is used.
    wide = *time;
    return &wide;
}
}  // namespace

int64_t cWQDate::TimeZoneOffset()
{
    return static_cast<int64_t>(::timezone);
}

cWQDate::cWQDate(const WQTimeValue* time)
{
    SetFromTime(time);
}

cWQDate::cWQDate(const uint32_t* time)
{
    SetFromTime(time);
}

cWQDate::cWQDate()
{
    const time_t now = ::time(nullptr);
    struct tm local {};
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections. If the call fails,
    // the day number keeps its initial 0.
    if (::localtime_r(&now, &local) != nullptr)
        mDayNumber = DayNumber(static_cast<uint32_t>(local.tm_mon + 1), static_cast<uint32_t>(local.tm_mday),
                               static_cast<uint32_t>(local.tm_year + 1900));
}

cWQDate::cWQDate(uint32_t dayOfYear, uint32_t year)
{
    SetDayOfYear(dayOfYear, year);
}

cWQDate::cWQDate(uint32_t month, uint32_t day, uint32_t year) : mDayNumber(DayNumber(month, day, year)) {}

void cWQDate::SetDayOfYear(uint32_t dayOfYear, uint32_t year)
{
    if (year == 0) {
        // Here dayOfYear 0 is the epoch day itself, while with a real year 1 is the first day.
        const uint64_t sum = static_cast<uint64_t>(dayOfYear) + kWQEpochDayNumber;
        mDayNumber = sum > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(sum);
        return;
    }
    // Counting on from 31 December makes day 1 fall on 1 January. A day past the year's end runs
    // on into the next year.
    const uint32_t lastOfPreviousYear = DayNumber(12, 31, year - 1);
    const uint64_t sum = static_cast<uint64_t>(lastOfPreviousYear) + dayOfYear;
    if (lastOfPreviousYear == 0 || sum > std::numeric_limits<uint32_t>::max())
        mDayNumber = 0;
    else
        mDayNumber = static_cast<uint32_t>(sum);
}

void cWQDate::SetFromTime(const WQTimeValue* time)
{
    // A time value of 0 means "not set", so the first second of the epoch cannot be turned into a
    // date.
    if (time == nullptr || *time == 0) {
        mDayNumber = 0;
        return;
    }
    int64_t local = *time - TimeZoneOffset();
    // The bounds of daylight saving are UTC, so the UTC value is tested.
    if (IsDaylightSaving(time))
        local += 3600;
    mDayNumber = DayNumberOfEpochDays(FloorDiv(local, kSecondsPerDay));
}

void cWQDate::SetFromTime(const uint32_t* time)
{
    WQTimeValue wide = 0;
    SetFromTime(Widen(time, wide));
}

bool cWQDate::IsDaylightSaving(const uint32_t* time)
{
    WQTimeValue wide = 0;
    return IsDaylightSaving(Widen(time, wide));
}

bool cWQDate::IsDaylightSaving(const WQTimeValue* time)
{
    if (time == nullptr || ::daylight == 0)
        return false;
    // Built from the day number, because the constructor taking a time value calls SetFromTime,
    // which calls this method again.
    const cWQDate date = FromDayNumber(DayNumberOfEpochDays(FloorDiv(*time, kSecondsPerDay)));
    if (date.mDayNumber == 0)
        return false;
    const uint32_t year = date.GetYear();
    // The start belongs to daylight saving and the stop does not.
    return DaylightSavingStart(year) <= *time && *time < DaylightSavingStop(year);
}

WQTimeValue cWQDate::DaylightSavingStart(uint32_t year)
{
    uint32_t startDay = 0;
    // These two years have fixed start days; other years search for a Sunday.
    if (year == 1974) {
        startDay = DayNumber(1, 6, 1974);
    } else if (year == 1975) {
        startDay = DayNumber(2, 23, 1975);
    } else {
        cWQDate sunday{NoDate{}};
        cWQDate(4, 8, year).PreviousWeekday(sunday, 7);
        startDay = sunday.mDayNumber;
    }
    // 02:00 local standard time.
    return TimeOfDay(startDay) + TimeZoneOffset() + 7200;
}

WQTimeValue cWQDate::DaylightSavingStop(uint32_t year)
{
    cWQDate sunday{NoDate{}};
    // Going back from the 31st finds the last Sunday of October. In 2023 the 31st is a Tuesday, so
    // the result is the 29th.
    cWQDate(10, 31, year).PreviousWeekday(sunday, 7);
    // 01:00 local standard time, which is 02:00 daylight time.
    return TimeOfDay(sunday.mDayNumber) + TimeZoneOffset() + 3600;
}

bool cWQDate::IsValidDate(uint32_t month, uint32_t day, uint32_t year)
{
    static constexpr uint32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // The month check above must come first, as it keeps this index within 0 to 11.
    uint32_t length = kMonthLengths[month - 1];
    if (month == 2 && IsLeapYear(year))
        length = 29;
    return day <= length;
}

cWQDate cWQDate::FromDayNumber(uint32_t dayNumber)
{
    cWQDate date{NoDate{}};
    date.mDayNumber = dayNumber;
    return date;
}

uint32_t cWQDate::DayNumber(uint32_t month, uint32_t day, uint32_t year)
{
    if (!IsValidDate(month, day, year))
        return 0;
    uint64_t m = 0;
    uint64_t y = 0;
    // The year is counted from March, so that a leap day falls at its end. January and February
    // become months 10 and 11 of the previous year, which year 0 does not have.
    if (month < 3) {
        if (year == 0)
            return 0;
        m = month + 9;
        y = year - 1;
    } else {
        m = month - 3;
        y = year;
    }
    const uint64_t c = y / 100;
    const uint64_t a = y - 100 * c;
    // The terms are the days of whole centuries, of years within the century and of months since
    // March. For 1 January 2000, c is 19, a is 99 and m is 10: 693960 + 36159 + 306 + 1 + 1721119
    // = 2451545.
    const uint64_t dayNumber = (146097 * c) / 4 + (1461 * a) / 4 + (153 * m + 2) / 5 + day + 1721119;
    if (dayNumber > std::numeric_limits<uint32_t>::max())
        return 0;
    return static_cast<uint32_t>(dayNumber);
}

bool cWQDate::IsLeapYear(uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void cWQDate::GetMonthDayYear(uint32_t& month, uint32_t& day, uint32_t& year) const
{
    // Smaller day numbers would make the unsigned j - 1 below wrap around.
    if (mDayNumber < kFirstDayNumber) {
        month = 0;
        day = 0;
        year = 0;
        return;
    }
    // Undoes DayNumber step by step. For 2451545, j is 2921704, c is 19, y is 99, e is 1535 and m
    // is 10, which gives day 1, month 1 and, after the carry, year 2000.
    const uint64_t j = 4 * (static_cast<uint64_t>(mDayNumber) - 1721119);
    const uint64_t c = (j - 1) / 146097;
    const uint64_t d = 4 * ((j - 1 - 146097 * c) / 4);
    const uint64_t y = (d + 3) / 1461;
    const uint64_t e = 5 * ((d + 7 - 1461 * y) / 4);
    const uint64_t m = (e - 3) / 153;
    day = static_cast<uint32_t>((e - 153 * m + 2) / 5);
    uint64_t fullYear = 100 * c + y;
    if (m >= 10) {
        month = static_cast<uint32_t>(m - 9);
        ++fullYear;
    } else {
        month = static_cast<uint32_t>(m + 3);
    }
    year = static_cast<uint32_t>(fullYear);
}

uint32_t cWQDate::GetDay() const
{
    uint32_t month = 0, day = 0, year = 0;
    GetMonthDayYear(month, day, year);
    return day;
}

uint32_t cWQDate::GetMonth() const
{
    uint32_t month = 0, day = 0, year = 0;
    GetMonthDayYear(month, day, year);
    return month;
}

uint32_t cWQDate::GetYear() const
{
    uint32_t month = 0, day = 0, year = 0;
    GetMonthDayYear(month, day, year);
    return year;
}

uint32_t cWQDate::GetDayOfWeek() const
{
    if (mDayNumber == 0)
        return 0;
    // Day numbers divisible by 7 are Mondays. 2451545 leaves 5, so the result is 6, Saturday.
    return static_cast<uint32_t>(((static_cast<uint64_t>(mDayNumber) + 1) % 7 + 6) % 7 + 1);
}

void cWQDate::PreviousWeekday(cWQDate& out, uint32_t weekday) const
{
    if (mDayNumber == 0 || weekday < 1 || weekday > 7) {
        out.mDayNumber = 0;
        return;
    }
    const uint32_t k = GetDayOfWeek() - 1;  // 0 Monday to 6 Sunday
    // From a Wednesday (k = 2), Sunday is 2 + 8 - 7 = 3 days back and Monday 2 + 1 - 1 = 2. The
    // same week day gives 0.
    const uint32_t back = weekday - 1 > k ? k + 8 - weekday : k + 1 - weekday;
    out.mDayNumber = back < mDayNumber ? mDayNumber - back : 0;
}

cWQString& cWQDate::Format(cWQString& string, uint32_t style) const
{
    uint32_t month = 0, day = 0, year = 0;
    GetMonthDayYear(month, day, year);
    // The fields are padded with spaces, not zeros: 5 March 2007 in style 0 reads " 3/ 5/ 7".
    year %= 100;
    switch (style) {
    case 0:
    case 1:
    case 0xFFFFFFFF:
        return string.Sprintf("%2u/%2u/%2u", month, day, year);
    case 3:
    case 4:
    case 10:
    case 11:
        return string.Sprintf("%2u.%2u.%2u", day, month, year);
    case 7:
    case 8:
    case 14:
        return string.Sprintf("%2u-%2u-%2u", day, month, year);
    case 9:
        return string.Sprintf("%2u.%2u.%2u", year, month, day);
    case 15:
        return string.Sprintf("%2u/%2u/%2u", year, month, day);
    default:
        return string.Sprintf("%2u/%2u/%2u", day, month, year);
    }
}
