#pragma once
// Week-day and month names of languages 1 to 20, as bytes in the Windows
// code page of each language (1252, 1250 for Polish, 1251 for Russian, 1255
// for Hebrew in visual order, 932 for Japanese, 936 for Simplified Chinese,
// 874 for Thai).

#include <cstdint>

enum class eWQCalendarTable : uint8_t { DayNames, ShortDayNames, MonthNames, ShortMonthNames };

// The number of entries of each table: 7 days or 12 months.
uint32_t WQCalendarTableSize(eWQCalendarTable table);

// The names of one language, index 0 for Monday or January; null when the
// language is outside 1 to 20 or has no such table.
const char* const* WQCalendarNames(eWQCalendarTable table, uint32_t language);
