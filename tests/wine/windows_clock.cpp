#include "windows_clock.h"

#include "time/Calendar.h"

#include <windows.h>

#include <map>
#include <time.h>
#include <vector>

namespace windows_clock {
namespace {

using std::int64_t;

constexpr int64_t kFileTimeEpoch = 11644473600; // seconds from 1601-01-01 to 1970-01-01
constexpr int64_t kHour = 3600;

struct Reference {
    DYNAMIC_TIME_ZONE_INFORMATION zone {};
    std::map<int, TIME_ZONE_INFORMATION> rules;
    std::map<int, std::optional<int64_t>> yearStarts;
};

Reference& Current()
{
    static Reference reference = [] {
        Reference r;
        GetDynamicTimeZoneInformation(&r.zone);
        return r;
    }();
    return reference;
}

const TIME_ZONE_INFORMATION& RuleForYear(int year)
{
    auto [at, added] = Current().rules.try_emplace(year);
    if (added)
        GetTimeZoneInformationForYear(static_cast<USHORT>(year), &Current().zone, &at->second);
    return at->second;
}

SYSTEMTIME SystemTimeOf(int64_t t)
{
    const auto ticks = static_cast<ULONGLONG>((t + kFileTimeEpoch) * 10000000);
    const FILETIME fileTime {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME st {};
    FileTimeToSystemTime(&fileTime, &st);
    return st;
}

int64_t CountOf(const SYSTEMTIME& st)
{
    return calendar::DaysFromCivil(st.wYear, st.wMonth, st.wDay) * calendar::kSecondsPerDay + st.wHour * 3600
        + st.wMinute * 60 + st.wSecond;
}

int YearOf(int64_t count)
{
    return static_cast<int>(
        calendar::CivilFromDays(calendar::FloorDiv(count, calendar::kSecondsPerDay)).year);
}

// The wall-clock count Windows shows at an instant by one year's rule.
std::optional<int64_t> WallByRule(int year, int64_t t)
{
    const SYSTEMTIME utc = SystemTimeOf(t);
    SYSTEMTIME local {};
    if (SystemTimeToTzSpecificLocalTime(&RuleForYear(year), &utc, &local) == 0)
        return std::nullopt;
    return CountOf(local);
}

// The first instant at which year-1's rule shows `year`-01-01 00:00 or later. Offsets stay within
// UTC-12 and UTC+14, summer time an hour or two beyond: the instant lies within 16 hours of the
// year's first UTC instant. Searched hour by hour, then to the second.
std::optional<int64_t> FindYearStart(int year)
{
    const int64_t newYear = calendar::YearStart(year);
    const auto reached = [&](int64_t t) -> std::optional<bool> {
        const std::optional<int64_t> wall = WallByRule(year - 1, t);
        if (!wall)
            return std::nullopt;
        return *wall >= newYear;
    };
    int64_t before = newYear - 16 * kHour;
    for (int64_t t = before + kHour; t <= newYear + 16 * kHour; before = t, t += kHour) {
        const std::optional<bool> now = reached(t);
        if (!now)
            return std::nullopt;
        if (!*now)
            continue;
        int64_t lo = before; // not reached
        int64_t hi = t; // reached
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            const std::optional<bool> at = reached(mid);
            if (!at)
                return std::nullopt;
            (*at ? hi : lo) = mid;
        }
        return hi;
    }
    return std::nullopt;
}

} // namespace

std::wstring ZoneKey()
{
    return Current().zone.TimeZoneKeyName;
}

// Every zone Windows lists, asked for once: each entry costs Windows a registry walk.
const std::vector<DYNAMIC_TIME_ZONE_INFORMATION>& ListedZones()
{
    static const std::vector<DYNAMIC_TIME_ZONE_INFORMATION> zones = [] {
        std::vector<DYNAMIC_TIME_ZONE_INFORMATION> listed;
        DYNAMIC_TIME_ZONE_INFORMATION zone {};
        for (DWORD i = 0; EnumDynamicTimeZoneInformation(i, &zone) == ERROR_SUCCESS; ++i)
            listed.push_back(zone);
        return listed;
    }();
    return zones;
}

std::vector<std::wstring> ZoneKeys()
{
    std::vector<std::wstring> keys;
    for (const DYNAMIC_TIME_ZONE_INFORMATION& zone : ListedZones())
        keys.emplace_back(zone.TimeZoneKeyName);
    return keys;
}

bool UseZone(const std::wstring& keyName)
{
    for (const DYNAMIC_TIME_ZONE_INFORMATION& zone : ListedZones()) {
        if (keyName == zone.TimeZoneKeyName) {
            Current() = Reference {zone, {}, {}};
            return true;
        }
    }
    return false;
}

std::optional<int64_t> OffsetByRuleOf(int year, int64_t instant)
{
    const std::optional<int64_t> wall = WallByRule(year, instant);
    if (!wall)
        return std::nullopt;
    return *wall - instant;
}

bool RuleChangesAt(int year)
{
    const TIME_ZONE_INFORMATION before = RuleForYear(year - 1);
    const TIME_ZONE_INFORMATION& after = RuleForYear(year);
    const auto same = [](const SYSTEMTIME& a, const SYSTEMTIME& b) {
        return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay
            && a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond
            && a.wMilliseconds == b.wMilliseconds;
    };
    return before.Bias != after.Bias || before.StandardBias != after.StandardBias
        || before.DaylightBias != after.DaylightBias || !same(before.StandardDate, after.StandardDate)
        || !same(before.DaylightDate, after.DaylightDate);
}

std::optional<int64_t> LocalYearStart(int year)
{
    auto [at, added] = Current().yearStarts.try_emplace(year);
    if (added)
        at->second = FindYearStart(year);
    return at->second;
}

std::optional<int64_t> ZoneOffsetAt(int64_t instant)
{
    int year = YearOf(instant);
    const std::optional<int64_t> start = LocalYearStart(year);
    const std::optional<int64_t> next = LocalYearStart(year + 1);
    if (!start || !next)
        return std::nullopt;
    if (instant >= *next)
        ++year;
    else if (instant < *start)
        --year;
    const std::optional<int64_t> wall = WallByRule(year, instant);
    if (!wall)
        return std::nullopt;
    if (YearOf(*wall) == year)
        return *wall - instant;
    // The year's rule gives this instant of its own year a local time of the year before. The year
    // begins in the offset Windows reads its first local time in (1 January 00:00, by the same
    // rule), where that keeps the instant in its year: São Paulo's 2019 rule and Moscow's 2014 one
    // start summer time on 1 January 00:00, and the clock kept the offset it had. Otherwise the
    // clock goes back at the New Year (Samoa's bias from UTC+13 to UTC-11 in Windows' rules for
    // 1999 and 2000) and the rule's answer stands.
    const SYSTEMTIME firstLocal = SystemTimeOf(calendar::YearStart(year));
    SYSTEMTIME firstUtc {};
    if (TzSpecificLocalTimeToSystemTime(&RuleForYear(year), &firstLocal, &firstUtc) == 0)
        return std::nullopt;
    const int64_t firstOffset = calendar::YearStart(year) - CountOf(firstUtc);
    if (YearOf(instant + firstOffset) == year)
        return firstOffset;
    return *wall - instant;
}

std::optional<int64_t> ZoneInstantOf(int64_t wall)
{
    const SYSTEMTIME local = SystemTimeOf(wall);
    SYSTEMTIME utc {};
    if (TzSpecificLocalTimeToSystemTime(&RuleForYear(local.wYear), &local, &utc) == 0)
        return std::nullopt;
    return CountOf(utc);
}

std::optional<int64_t> RuntimeOffsetAt(int64_t instant)
{
    const __time64_t t = instant;
    tm fields {};
    if (_localtime64_s(&fields, &t) != 0)
        return std::nullopt;
    return calendar::DaysFromCivil(fields.tm_year + int64_t {1900}, fields.tm_mon + 1, fields.tm_mday)
        * calendar::kSecondsPerDay
        + fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec - instant;
}

} // namespace windows_clock
