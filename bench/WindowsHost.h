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

// Each of the questions the time value asks the host, once: the zone's rule for a year
// (GetTimeZoneInformationForYear), which it asks once per year, and the local time of an instant
// by that rule (SystemTimeToTzSpecificLocalTime), which it asks about 680 times to fill a part of
// its cache.
void AskRuleForYear(int year);
void AskLocalTime(std::int64_t instant);

} // namespace windows_host
