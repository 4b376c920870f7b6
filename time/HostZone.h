#pragma once
// The one question the time value asks the host: what its clock shows at an instant. The only
// per-system part of time/: HostZonePosix.cpp asks the C library's tzset and localtime_r,
// HostZoneWin32.cpp Windows' own zone rules for each year (or TZ as the C runtime reads it).
// Knows nothing of windows or dialogs.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace host_zone {

// Loads the zone settings: from `tz`, TZ's value, when it is not empty, otherwise the host's
// configured zone. Called once, before the first question, by time/ZoneSetting.cpp, the one
// reader of TZ.
void LoadSettings(const std::string& tz);

// The local time at an instant: its broken-down fields as the host's localtime_r gives them
// (tm_isdst positive in daylight-saving time), and its UTC offset in seconds east. Empty when the
// host cannot say.
struct LocalTime {
    std::tm fields;
    std::int64_t utcOffset;
};
[[nodiscard]] std::optional<LocalTime> LocalTimeAt(std::int64_t instant);

#ifdef _WIN32
// For tests, which judge every zone Windows lists in one process: the Windows zone with this key
// name ("E. South America Standard Time") in place of the host's, from now on and for a later
// LoadSettings with TZ empty. False when Windows has no such zone. The time value's cache keeps
// what it has read already: call it before the first conversion, or ask LocalTimeAt directly.
bool UseWindowsZone(const std::wstring& keyName);
#endif

} // namespace host_zone
