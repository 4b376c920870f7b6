#include "windows_clock.h"

#include "time/Calendar.h"

#include <windows.h>

#include <map>
#include <time.h>

namespace windows_clock {
namespace {

using std::int64_t;

constexpr int64_t kFileTimeEpoch = 11644473600; // seconds from 1601-01-01 to 1970-01-01

DYNAMIC_TIME_ZONE_INFORMATION& Zone()
{
    static DYNAMIC_TIME_ZONE_INFORMATION zone = [] {
        DYNAMIC_TIME_ZONE_INFORMATION z {};
        GetDynamicTimeZoneInformation(&z);
        return z;
    }();
    return zone;
}

const TIME_ZONE_INFORMATION& RuleForYear(int year)
{
    static std::map<int, TIME_ZONE_INFORMATION> rules;
    auto [at, added] = rules.try_emplace(year);
    if (added)
        GetTimeZoneInformationForYear(static_cast<USHORT>(year), &Zone(), &at->second);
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

} // namespace

std::wstring ZoneKey()
{
    return Zone().TimeZoneKeyName;
}

std::optional<int64_t> ZoneOffsetAt(int64_t instant)
{
    const SYSTEMTIME utc = SystemTimeOf(instant);
    SYSTEMTIME local {};
    if (SystemTimeToTzSpecificLocalTime(&RuleForYear(utc.wYear), &utc, &local) == 0)
        return std::nullopt;
    return CountOf(local) - instant;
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
