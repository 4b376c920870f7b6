#pragma once
// Calendar arithmetic on the proleptic Gregorian calendar, in seconds and days since
// 1970-01-01 (every day 86400 seconds). Shared by the time value and its zone cache.

#include <cstdint>

namespace calendar {

constexpr std::int64_t kSecondsPerDay = 86400;

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil). The day may exceed the month's length: it then lands in the following month.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yoe = year - era * 400; // [0, 399]
    const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5; // [0, 365]
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy; // [0, 146096]
    return era * 146097 + doe - 719468 + (day - 1);
}

// The number of days in a month of the proleptic Gregorian calendar (28 to 31).
constexpr int DaysInMonth(std::int64_t year, int month)
{
    return static_cast<int>(DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1)
        - DaysFromCivil(year, month, 1));
}

struct CivilDate {
    std::int64_t year;
    int month; // 1..12
    int day; // 1..31
};

// The inverse (H. Hinnant's civil_from_days).
constexpr CivilDate CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097; // [0, 146096]
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100); // [0, 365]
    const std::int64_t mp = (5 * doy + 2) / 153; // [0, 11]
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 for a Sunday through 6 for a Saturday, of a day counted from 1970-01-01 (a Thursday).
constexpr int Weekday(std::int64_t days)
{
    return static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7);
}

constexpr std::int64_t YearStart(std::int64_t year)
{
    return DaysFromCivil(year, 1, 1) * kSecondsPerDay;
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2011, 2, 29) == DaysFromCivil(2011, 3, 1));
static_assert(DaysInMonth(2000, 2) == 29 && DaysInMonth(1900, 2) == 28 && DaysInMonth(2011, 12) == 31);
static_assert(YearStart(2011) == 1293840000);
static_assert(CivilFromDays(DaysFromCivil(2000, 2, 29)).day == 29);
static_assert(Weekday(DaysFromCivil(2011, 1, 1)) == 6 && Weekday(DaysFromCivil(1969, 12, 28)) == 0);

} // namespace calendar
