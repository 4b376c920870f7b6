#pragma once
// What the Windows conversion benchmark asks Windows itself, in a unit of its own: windows.h and
// the time value's headers cannot share one (both define the failure codes).

#include <cstdint>
#include <string>

namespace windows_host {

// QueryPerformanceCounter's count, in nanoseconds.
[[nodiscard]] double NowNanoseconds();

// The Windows zone's key name ("Eastern Standard Time"), empty when it has none.
[[nodiscard]] std::wstring ZoneKey();

// Each of the questions the time value asks the host: the zone's rule for a year
// (GetTimeZoneInformationForYear), which it asks once per year, and the local time of an instant
// by the rule of the instant's local year (SystemTimeToTzSpecificLocalTime), which it asks about
// 680 times to fill a part of its cache. The local time questions are prepared first, each
// instant's local year and rule found then, so that asking them costs the questions alone.
void AskRuleForYear(int year);
void PrepareLocalTimes(std::int64_t first, int count, std::int64_t step);
void AskPreparedLocalTimes();

} // namespace windows_host
