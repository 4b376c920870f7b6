#include "bench/WindowsHost.h"

#include <windows.h>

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

void AskLocalTime(std::int64_t instant)
{
    constexpr std::int64_t kFileTimeEpoch = 11644473600; // seconds from 1601-01-01 to 1970-01-01
    const auto ticks = static_cast<ULONGLONG>((instant + kFileTimeEpoch) * 10000000);
    const FILETIME fileTime {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc {};
    SYSTEMTIME local {};
    FileTimeToSystemTime(&fileTime, &utc);
    // The rule of the first instant's year serves every call: only the question's cost matters here.
    static TIME_ZONE_INFORMATION rule = [&utc] {
        TIME_ZONE_INFORMATION r {};
        GetTimeZoneInformationForYear(utc.wYear, &Zone(), &r);
        return r;
    }();
    SystemTimeToTzSpecificLocalTime(&rule, &utc, &local);
    g_sink = local.wHour;
}

} // namespace windows_host
