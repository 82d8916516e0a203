#pragma once
// cWQDate: a calendar date as a Julian day number, with the conversions
// from time values and the daylight-saving rule they need.

#include <cstdint>

#include "foundation/text/string_object.h"

// Seconds since 1 January 1901, 00:00 UTC. Held in 64 bits: the count
// passes 32 bits in February 2037.
using WQTimeValue = int64_t;

// The day number of 1 January 1901, the time values' epoch.
inline constexpr uint32_t kWQEpochDayNumber = 2415386;

class cWQDate {
public:
    // The local date of a UTC time value; 0 gives no date.
    explicit cWQDate(const WQTimeValue* time);
    explicit cWQDate(const uint32_t* time);
    // Today, by the C library's local time.
    cWQDate();
    cWQDate(const cWQDate& other) : mDayNumber(other.mDayNumber) {}
    cWQDate(uint32_t dayOfYear, uint32_t year);
    // No date (day number 0) when the date is not valid.
    cWQDate(uint32_t month, uint32_t day, uint32_t year);
    cWQDate& operator=(const cWQDate& other)
    {
        mDayNumber = other.mDayNumber;
        return *this;
    }

    virtual void ReservedA(uint32_t, uint32_t) {}
    virtual void ReservedB(uint32_t, uint32_t) {}
    // Writes the day, month and year modulo 100, each "%2u", in the order
    // and with the separator of the style (a language id); returns string.
    virtual cWQString& Format(cWQString& string, uint32_t style) const;

    // 1 is 1 January; year 0 counts the day from the epoch instead.
    void SetDayOfYear(uint32_t dayOfYear, uint32_t year);
    void SetFromTime(const WQTimeValue* time);
    // A time value kept in 32 bits (up to February 2037).
    void SetFromTime(const uint32_t* time);

    // Seconds to add to local standard time to get UTC: the C library's
    // time-zone global.
    static int64_t TimeZoneOffset();
    // Daylight saving by the C library's time-zone globals and this
    // library's own rule; the bounds are UTC time values.
    static bool IsDaylightSaving(const WQTimeValue* time);
    static bool IsDaylightSaving(const uint32_t* time);
    static WQTimeValue DaylightSavingStart(uint32_t year);
    static WQTimeValue DaylightSavingStop(uint32_t year);

    static bool IsValidDate(uint32_t month, uint32_t day, uint32_t year);
    // 0 when the date is not valid, or lies before 1 March of year 0 or
    // beyond what 32 bits hold.
    static uint32_t DayNumber(uint32_t month, uint32_t day, uint32_t year);
    static bool IsLeapYear(uint32_t year);

    // No date, and days before 1 March of year 0, give 0, 0, 0.
    void GetMonthDayYear(uint32_t& month, uint32_t& day, uint32_t& year) const;
    uint32_t GetDay() const;
    uint32_t GetMonth() const;
    uint32_t GetYear() const;
    // 1 Monday to 7 Sunday; 0 for no date.
    uint32_t GetDayOfWeek() const;
    // The last date on or before this one that falls on the week day (1 to
    // 7); no date when this is no date or the week day is out of range.
    void PreviousWeekday(cWQDate& out, uint32_t weekday) const;

    // The day number as it stands (0: no date).
    static cWQDate FromDayNumber(uint32_t dayNumber);
    uint32_t GetDayNumber() const { return mDayNumber; }

private:
    struct NoDate {};
    explicit cWQDate(NoDate) {}

    uint32_t mDayNumber = 0;
};
