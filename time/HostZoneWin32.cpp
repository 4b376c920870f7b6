// Local time on Windows.
//
// With TZ unset or empty: the Windows zone, with the rule Windows holds for each year
// (GetDynamicTimeZoneInformation, then GetTimeZoneInformationForYear), applied with
// SystemTimeToTzSpecificLocalTime. The C runtime's localtime would apply the current year's rule
// to every year: with the host in New York, 2006-03-20 12:00 UTC would show 08:00 summer time,
// where it was 07:00 standard time (the rule changed in 2007).
//
// With TZ set and not empty: TZ as the C runtime reads it, "tzn[+|-]hh[:mm[:ss]][dzn]" (CST-8,
// EST5EDT), summer time by the runtime's own rule. A value of another form, such as a zone name
// (Asia/Shanghai), the runtime reads as offset 0 with summer time on; here it is UTC without
// summer time.

#include "time/HostZone.h"

#include "time/Calendar.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <time.h>

namespace host_zone {
namespace {

using calendar::kSecondsPerDay;
using std::int64_t;

enum class Source { WindowsZone, RuntimeTz, Utc };

// Set once by LoadSettings, read-only afterwards.
Source g_source = Source::Utc;
DYNAMIC_TIME_ZONE_INFORMATION g_zone {};

std::mutex g_rulesMutex;
std::map<int, TIME_ZONE_INFORMATION> g_rules; // by year; guarded by g_rulesMutex

constexpr int64_t kFileTimeEpoch = 11644473600; // seconds from 1601-01-01 to 1970-01-01
constexpr int64_t kTicksPerSecond = 10000000; // FILETIME counts 100 ns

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

int64_t WallOf(const SYSTEMTIME& st)
{
    return calendar::DaysFromCivil(st.wYear, st.wMonth, st.wDay) * kSecondsPerDay + st.wHour * 3600
        + st.wMinute * 60 + st.wSecond;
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
    tm.tm_wday = static_cast<int>(calendar::FloorDiv(days + 4, 7) * -7 + days + 4); // 1970-01-01: Thursday
    tm.tm_yday = static_cast<int>(days - calendar::DaysFromCivil(date.year, 1, 1));
    tm.tm_isdst = dst ? 1 : 0;
    return tm;
}

// The Windows zone's rule for a year. A zone without rules per year (one Windows has no name
// for) keeps its current rule; with automatic daylight-saving time turned off in the system's
// settings, the clock stays on standard time.
TIME_ZONE_INFORMATION RuleForYear(int year)
{
    const std::lock_guard<std::mutex> lock(g_rulesMutex);
    if (const auto found = g_rules.find(year); found != g_rules.end())
        return found->second;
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
    g_rules.emplace(year, rule);
    return rule;
}

std::optional<LocalTime> WindowsZoneTimeAt(int64_t t)
{
    const auto ticks = static_cast<ULONGLONG>((t + kFileTimeEpoch) * kTicksPerSecond);
    FILETIME fileTime;
    fileTime.dwLowDateTime = static_cast<DWORD>(ticks);
    fileTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utc;
    SYSTEMTIME local;
    if (FileTimeToSystemTime(&fileTime, &utc) == 0)
        return std::nullopt;
    const TIME_ZONE_INFORMATION rule = RuleForYear(utc.wYear);
    if (SystemTimeToTzSpecificLocalTime(&rule, &utc, &local) == 0)
        return std::nullopt;
    const int64_t offset = WallOf(local) - t;
    const bool dst = rule.DaylightDate.wMonth != 0 && rule.DaylightBias != rule.StandardBias
        && offset == -60 * int64_t {rule.Bias + rule.DaylightBias};
    return LocalTime {FieldsOf(t + offset, dst), offset};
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
    const int64_t wall = calendar::DaysFromCivil(fields.tm_year + int64_t {1900}, fields.tm_mon + 1, fields.tm_mday)
            * kSecondsPerDay
        + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    const int64_t offset = wall - asked;
    return LocalTime {FieldsOf(t + offset, fields.tm_isdst > 0), offset};
}

} // namespace

void LoadSettings(const std::string& tz)
{
    if (!tz.empty()) {
        if (IsRuntimeZoneRule(tz.c_str())) {
            _tzset();
            g_source = Source::RuntimeTz;
        } else {
            g_source = Source::Utc;
        }
        return;
    }
    g_source = GetDynamicTimeZoneInformation(&g_zone) == TIME_ZONE_ID_INVALID ? Source::Utc : Source::WindowsZone;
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
