#pragma once
// What Windows itself says about local time, for the tests that judge the time value by it. Kept
// apart from the time value's headers, whose failure codes (S_OK, E_FAIL) windows.h defines as
// macros.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace windows_clock {

// The Windows zone's key name ("Eastern Standard Time"), empty when it has none.
[[nodiscard]] std::wstring ZoneKey();

// The key names of every zone Windows lists (EnumDynamicTimeZoneInformation).
[[nodiscard]] std::vector<std::wstring> ZoneKeys();

// Answers for the listed zone of this key name from now on, in place of the host's; false when
// Windows lists none.
bool UseZone(const std::wstring& keyName);

// The UTC offset (seconds east) at an instant, by the zone's rule for the local year the instant
// lies in. Found by asking Windows alone: each year's rule (GetTimeZoneInformationForYear), the
// local time it gives an instant (SystemTimeToTzSpecificLocalTime), and the first instant of each
// local year, searched for as the one at which the previous year's rule reaches 1 January 00:00.
[[nodiscard]] std::optional<std::int64_t> ZoneOffsetAt(std::int64_t instant);

// The UTC offset Windows gives an instant by the zone's rule for `year`, whatever year the instant
// lies in (SystemTimeToTzSpecificLocalTime alone).
[[nodiscard]] std::optional<std::int64_t> OffsetByRuleOf(int year, std::int64_t instant);

// True when the zone's rule for `year` differs from the one for the year before.
[[nodiscard]] bool RuleChangesAt(int year);

// The first instant of a local year, as ZoneOffsetAt finds it.
[[nodiscard]] std::optional<std::int64_t> LocalYearStart(int year);

// The instant of a local wall-clock count (local time read as if it were UTC) by the rule of the
// count's own year: TzSpecificLocalTimeToSystemTime.
[[nodiscard]] std::optional<std::int64_t> ZoneInstantOf(std::int64_t wall);

// The UTC offset at an instant as the C runtime's localtime gives it, from TZ (1971 to 2998).
[[nodiscard]] std::optional<std::int64_t> RuntimeOffsetAt(std::int64_t instant);

} // namespace windows_clock
