#include "bench/WindowsHost.h"

#include <windows.h>

#include <map>
#include <vector>

namespace windows_host {
namespace {

DYNAMIC_TIME_ZONE_INFORMATION& Zone()
{
    static DYNAMIC_TIME_ZONE_INFORMATION zone = [] {
        DYNAMIC_TIME_ZONE_INFORMATION z {};
        GetDynamicTimeZoneInformation(&z);
        return z;
    }();
    return zone;
}

volatile WORD g_sink; // keeps the answers observable

// Each year's rule, asked once, as the time value asks it.
const TIME_ZONE_INFORMATION& RuleOf(int year)
{
    static std::map<int, TIME_ZONE_INFORMATION> rules;
    auto [at, added] = rules.try_emplace(year);
    if (added)
        GetTimeZoneInformationForYear(static_cast<USHORT>(year), &Zone(), &at->second);
    return at->second;
}

SYSTEMTIME SystemTimeOf(std::int64_t instant)
{
    constexpr std::int64_t kFileTimeEpoch = 11644473600; // seconds from 1601-01-01 to 1970-01-01
    const auto ticks = static_cast<ULONGLONG>((instant + kFileTimeEpoch) * 10000000);
    const FILETIME fileTime {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc {};
    FileTimeToSystemTime(&fileTime, &utc);
    return utc;
}

// The calendar year the clock shows at an instant by one year's rule.
int YearShownBy(int ruleYear, const SYSTEMTIME& utc)
{
    SYSTEMTIME local {};
    SystemTimeToTzSpecificLocalTime(&RuleOf(ruleYear), &utc, &local);
    return local.wYear;
}

// Windows keys its rules by the local calendar year, as the time value reads them
// (time/HostZoneWin32.cpp): year Y's rule holds from the instant at which, under year Y-1's rule,
// the clock reaches Y-01-01 00:00. Near a New Year the UTC year is another.
int LocalYear(const SYSTEMTIME& utc)
{
    const int year = utc.wYear;
    if (YearShownBy(year, utc) > year)
        return year + 1;
    if (YearShownBy(year - 1, utc) < year)
        return year - 1;
    return year;
}

struct Question {
    SYSTEMTIME utc;
    const TIME_ZONE_INFORMATION* rule;
};

std::vector<Question>& Prepared()
{
    static std::vector<Question> questions;
    return questions;
}

} // namespace

double NowNanoseconds()
{
    static const double nsPerCount = [] {
        LARGE_INTEGER frequency {};
        QueryPerformanceFrequency(&frequency);
        return 1e9 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER count {};
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * nsPerCount;
}

std::wstring ZoneKey()
{
    return Zone().TimeZoneKeyName;
}

void AskRuleForYear(int year)
{
    TIME_ZONE_INFORMATION rule {};
    GetTimeZoneInformationForYear(static_cast<USHORT>(year), &Zone(), &rule);
    g_sink = rule.DaylightDate.wMonth;
}

void PrepareLocalTimes(std::int64_t first, int count, std::int64_t step)
{
    Prepared().clear();
    for (int i = 0; i < count; ++i) {
        const SYSTEMTIME utc = SystemTimeOf(first + i * step);
        Prepared().push_back({utc, &RuleOf(LocalYear(utc))});
    }
}

void AskPreparedLocalTimes()
{
    for (const Question& question : Prepared()) {
        SYSTEMTIME local {};
        SystemTimeToTzSpecificLocalTime(question.rule, &question.utc, &local);
        g_sink = local.wHour;
    }
}

} // namespace windows_host
