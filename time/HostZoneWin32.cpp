// Local time on Windows.
//
// With TZ unset or empty: the Windows zone, with the rule Windows holds for each local calendar
// year (GetDynamicTimeZoneInformation, then GetTimeZoneInformationForYear). The C runtime's
// localtime would apply the current year's rule to every year: with the host in New York,
// 2006-03-20 12:00 UTC would show 08:00 summer time, where it was 07:00 standard time (the rule
// changed in 2007). Nor is the UTC year the key: in São Paulo the last hours of 2018 (UTC already
// in 2019) would take 2019's rule and show standard time, where it was summer time.
//
// With TZ set and not empty: TZ as the C runtime reads it, "tzn[+|-]hh[:mm[:ss]][dzn]" (CST-8,
// EST5EDT), summer time by the runtime's own rule. A value of another form, such as a zone name
// (Asia/Shanghai), the runtime reads as offset 0 with summer time on; here it is UTC without
// summer time.

#include "time/HostZone.h"

#include "time/Calendar.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <time.h>

namespace host_zone {
namespace {

using calendar::kSecondsPerDay;
using std::int64_t;

enum class Source { WindowsZone, RuntimeTz, Utc };

// Set once by LoadSettings (or UseWindowsZone), read-only afterwards; g_zone is read under
// g_rulesMutex.
Source g_source = Source::Utc;
DYNAMIC_TIME_ZONE_INFORMATION g_zone {};
bool g_zoneChosen = false; // by UseWindowsZone

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "tzn[+|-]hh[:mm[:ss]][dzn]": three letters, the hours west of UTC (0 to 24), minutes and seconds
// (0 to 59), and an optional three-letter daylight name, after which the runtime reads nothing
// (so "EST5EDT,M3.2.0,M11.1.0" is EST5EDT to it).
bool IsRuntimeZoneRule(const char* p)
{
    const auto name = [&p] {
        for (int i = 0; i < 3; ++i)
            if (!IsAsciiLetter(p[i]))
                return false;
        p += 3;
        return true;
    };
    const auto number = [&p](int max) {
        if (!IsAsciiDigit(*p))
            return false;
        int value = *p++ - '0';
        if (IsAsciiDigit(*p))
            value = value * 10 + (*p++ - '0');
        return value <= max && !IsAsciiDigit(*p);
    };
    if (!name())
        return false;
    if (*p == '+' || *p == '-')
        ++p;
    if (!number(24))
        return false;
    for (int i = 0; i < 2 && *p == ':'; ++i) {
        ++p;
        if (!number(59))
            return false;
    }
    return *p == '\0' || name();
}

std::tm FieldsOf(int64_t wall, bool dst)
{
    const int64_t days = calendar::FloorDiv(wall, kSecondsPerDay);
    const auto secondOfDay = static_cast<int>(wall - days * kSecondsPerDay);
    const calendar::CivilDate date = calendar::CivilFromDays(days);
    std::tm tm {};
    tm.tm_year = static_cast<int>(date.year - 1900);
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = secondOfDay / 3600;
    tm.tm_min = secondOfDay / 60 % 60;
    tm.tm_sec = secondOfDay % 60;
    tm.tm_wday = calendar::Weekday(days);
    tm.tm_yday = static_cast<int>(days - calendar::DaysFromCivil(date.year, 1, 1));
    tm.tm_isdst = dst ? 1 : 0;
    return tm;
}

// The Windows zone's rule for a year. A zone without rules per year (one Windows has no name
// for) keeps its current rule; with automatic daylight-saving time turned off in the system's
// settings, the clock stays on standard time.
TIME_ZONE_INFORMATION WindowsRuleForYear(int year)
{
    TIME_ZONE_INFORMATION rule {};
    if (GetTimeZoneInformationForYear(static_cast<USHORT>(year), &g_zone, &rule) == 0) {
        rule.Bias = g_zone.Bias;
        rule.StandardBias = g_zone.StandardBias;
        rule.StandardDate = g_zone.StandardDate;
        rule.DaylightBias = g_zone.DaylightBias;
        rule.DaylightDate = g_zone.DaylightDate;
    }
    if (g_zone.DynamicDaylightTimeDisabled) {
        rule.StandardDate = {};
        rule.DaylightDate = {};
    }
    return rule;
}

// The local wall-clock count, in milliseconds, of a change date in `year`: a day of the week in
// its week of the month (5: the last), or a fixed day when the date names a year.
int64_t ChangeWallMs(const SYSTEMTIME& date, int year)
{
    int day = date.wDay;
    if (date.wYear == 0) {
        const int64_t first = calendar::DaysFromCivil(year, date.wMonth, 1);
        const int firstWeekday = calendar::Weekday(first);
        day = 1 + (date.wDayOfWeek - firstWeekday + 7) % 7 + 7 * (date.wDay - 1);
        const int nextMonth = date.wMonth % 12 + 1;
        const int64_t monthLength
            = calendar::DaysFromCivil(nextMonth == 1 ? year + 1 : year, nextMonth, 1) - first;
        if (day > monthLength)
            day -= 7;
    }
    const int64_t days = calendar::DaysFromCivil(year, date.wMonth, day);
    return ((days * kSecondsPerDay + date.wHour * 3600 + date.wMinute * 60 + date.wSecond) * 1000)
        + date.wMilliseconds;
}

// Windows keys its rules by the local calendar year: year Y's rule holds from the instant at which,
// under year Y-1's rule, the clock reaches Y-01-01 00:00. Within the year, summer time begins at
// DaylightDate (read in standard time) and ends at StandardDate (read in summer time); a date at
// the year's very first moment means "from the start of the year", whatever offset the clock
// reached it in (Windows' rules for São Paulo 2019 and Moscow 2014 begin summer time on 1 January
// 00:00 to keep the offset of the year before).
struct YearRule {
    int64_t standardOffset = 0; // seconds east
    int64_t daylightOffset = 0;
    bool hasDaylight = false;
    bool daylightDiffers = false; // a summer time with an offset of its own
    bool daylightFirst = false; // summer time begins before it ends, within the year
    int64_t daylightStartMs = 0; // instants (ms) of the two changes; INT64_MIN: from the year's start
    int64_t daylightEndMs = 0;
    int64_t endOffset = 0; // the offset in force when the year ends
};

YearRule MakeYearRule(int year)
{
    const TIME_ZONE_INFORMATION rule = WindowsRuleForYear(year);
    YearRule r;
    // Dates Windows would refuse (ERROR_INVALID_PARAMETER) count as none.
    const auto valid = [](const SYSTEMTIME& date) {
        return date.wMonth >= 1 && date.wMonth <= 12
            && (date.wYear != 0 || (date.wDay >= 1 && date.wDay <= 5));
    };
    r.hasDaylight = rule.DaylightDate.wMonth != 0 && valid(rule.DaylightDate) && valid(rule.StandardDate);
    // Without changes Windows reads the bias alone (TIME_ZONE_ID_UNKNOWN).
    r.standardOffset = -60 * int64_t {rule.Bias + (r.hasDaylight ? rule.StandardBias : 0)};
    r.daylightOffset = -60 * int64_t {rule.Bias + rule.DaylightBias};
    r.endOffset = r.standardOffset;
    if (!r.hasDaylight)
        return r;
    r.daylightDiffers = rule.DaylightBias != rule.StandardBias;
    const int64_t yearStartMs = calendar::YearStart(year) * 1000;
    const int64_t startWall = ChangeWallMs(rule.DaylightDate, year);
    const int64_t endWall = ChangeWallMs(rule.StandardDate, year);
    r.daylightStartMs = startWall == yearStartMs ? INT64_MIN : startWall - r.standardOffset * 1000;
    r.daylightEndMs = endWall == yearStartMs ? INT64_MIN : endWall - r.daylightOffset * 1000;
    r.daylightFirst = startWall == yearStartMs || (endWall != yearStartMs && startWall < endWall);
    r.endOffset = r.daylightFirst ? r.standardOffset : r.daylightOffset;
    return r;
}

std::mutex g_rulesMutex;
std::map<int, YearRule> g_rules; // by local year; guarded by g_rulesMutex

const YearRule& RuleLocked(int year)
{
    if (const auto found = g_rules.find(year); found != g_rules.end())
        return found->second;
    return g_rules.emplace(year, MakeYearRule(year)).first->second;
}

// The first instant of a local year.
int64_t YearStartLocked(int year)
{
    return calendar::YearStart(year) - RuleLocked(year - 1).endOffset;
}

std::optional<LocalTime> WindowsZoneTimeAt(int64_t t)
{
    const int64_t days = calendar::FloorDiv(t, kSecondsPerDay);
    auto year = static_cast<int>(calendar::CivilFromDays(days).year);
    YearRule rule;
    {
        const std::lock_guard<std::mutex> lock(g_rulesMutex);
        if (t >= YearStartLocked(year + 1))
            ++year;
        else if (t < YearStartLocked(year))
            --year;
        rule = RuleLocked(year);
    }
    bool daylight = false;
    if (rule.hasDaylight) {
        const int64_t ms = t * 1000;
        const bool started = ms >= rule.daylightStartMs;
        const bool ended = ms >= rule.daylightEndMs;
        daylight = rule.daylightFirst ? started && !ended : started || !ended;
    }
    const int64_t offset = daylight ? rule.daylightOffset : rule.standardOffset;
    return LocalTime {FieldsOf(t + offset, daylight && rule.daylightDiffers), offset};
}

// The runtime's localtime covers 1970 to 3000 only. Instants outside are asked about in a year
// with the same calendar: 28 years later before 1971 (1901 to 2099 repeat every 28 years), 400
// years earlier from 2999 on (the runtime's rule is the same every year from 2007 on).
constexpr int64_t kRuntimeFirst = calendar::YearStart(1971);
constexpr int64_t kRuntimeLimit = calendar::YearStart(2999);
constexpr int64_t k28Years = calendar::YearStart(1998) - calendar::YearStart(1970);
constexpr int64_t k400Years = 146097 * kSecondsPerDay;

std::optional<LocalTime> RuntimeTimeAt(int64_t t)
{
    __time64_t asked = t;
    while (asked < kRuntimeFirst)
        asked += k28Years;
    while (asked >= kRuntimeLimit)
        asked -= k400Years;
    tm fields {};
    if (_localtime64_s(&fields, &asked) != 0)
        return std::nullopt;
    const int64_t wall
        = calendar::DaysFromCivil(fields.tm_year + int64_t {1900}, fields.tm_mon + 1, fields.tm_mday)
            * kSecondsPerDay
        + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    const int64_t offset = wall - asked;
    return LocalTime {FieldsOf(t + offset, fields.tm_isdst > 0), offset};
}

} // namespace

void LoadSettings(const std::string& tz)
{
    if (tz.empty() && g_zoneChosen)
        return;
    if (!tz.empty()) {
        if (IsRuntimeZoneRule(tz.c_str())) {
            _tzset();
            g_source = Source::RuntimeTz;
        } else {
            g_source = Source::Utc;
        }
        return;
    }
    g_source
        = GetDynamicTimeZoneInformation(&g_zone) == TIME_ZONE_ID_INVALID ? Source::Utc : Source::WindowsZone;
}

bool UseWindowsZone(const std::wstring& keyName)
{
    // Windows finds a zone's rules by its key name alone.
    DYNAMIC_TIME_ZONE_INFORMATION zone {};
    if (keyName.empty() || keyName.size() >= std::size(zone.TimeZoneKeyName))
        return false;
    std::copy(keyName.begin(), keyName.end(), zone.TimeZoneKeyName);
    SYSTEMTIME now {};
    GetSystemTime(&now);
    TIME_ZONE_INFORMATION current {};
    if (GetTimeZoneInformationForYear(now.wYear, &zone, &current) == 0)
        return false;
    zone.Bias = current.Bias;
    zone.StandardBias = current.StandardBias;
    zone.StandardDate = current.StandardDate;
    zone.DaylightBias = current.DaylightBias;
    zone.DaylightDate = current.DaylightDate;
    const std::lock_guard<std::mutex> lock(g_rulesMutex);
    g_zone = zone;
    g_rules.clear();
    g_source = Source::WindowsZone;
    g_zoneChosen = true;
    return true;
}

std::optional<LocalTime> LocalTimeAt(int64_t instant)
{
    switch (g_source) {
    case Source::WindowsZone:
        return WindowsZoneTimeAt(instant);
    case Source::RuntimeTz:
        return RuntimeTimeAt(instant);
    case Source::Utc:
        break;
    }
    return LocalTime {FieldsOf(instant, false), 0};
}

} // namespace host_zone
