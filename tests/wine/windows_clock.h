#pragma once
// What Windows itself says about local time, for the tests that judge the time value by it. Kept
// apart from the time value's headers, whose failure codes (S_OK, E_FAIL) windows.h defines as
// macros.

#include <cstdint>
#include <optional>
#include <string>

namespace windows_clock {

// The Windows zone's key name ("Eastern Standard Time"), empty when it has none.
[[nodiscard]] std::wstring ZoneKey();

// The UTC offset (seconds east) at an instant by the Windows zone's rule for its year:
// GetTimeZoneInformationForYear, SystemTimeToTzSpecificLocalTime.
[[nodiscard]] std::optional<std::int64_t> ZoneOffsetAt(std::int64_t instant);

// The instant of a local wall-clock count (local time read as if it were UTC) by the same rule:
// TzSpecificLocalTimeToSystemTime.
[[nodiscard]] std::optional<std::int64_t> ZoneInstantOf(std::int64_t wall);

// The UTC offset at an instant as the C runtime's localtime gives it, from TZ (1971 to 2998).
[[nodiscard]] std::optional<std::int64_t> RuntimeOffsetAt(std::int64_t instant);

} // namespace windows_clock
