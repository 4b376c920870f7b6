#pragma once
// The host's zone as its localtime_r shows it, cached for the time value: the UTC offset of every
// instant of the span, the instant a local time reads as, and the standard offset and
// daylight-saving shift that a flag of 0 or more needs. Knows nothing of windows: the host's local
// time through time/HostZone.h only.
//
// The zone settings load at the first question (time/ZoneSetting.h, unless the program settled
// them earlier) and stay for the process. A question may fill a part of the cache
// and then throws std::bad_alloc when memory runs out; nothing else fails.

#include "time/Span.h"

#include <cstdint>

namespace zone_cache {

// Offsets are assumed to be below two days in size (POSIX allows at most 24:59:59, the tz
// database has nothing near that).
inline constexpr std::int64_t kMaxOffset = 2 * 86400;

// The wall-clock counts (local time read as if it were UTC) the cache reads: the span's, and a
// margin on either side that no offset bridges. The time value rejects other counts unasked.
inline constexpr std::int64_t kWallMargin = 4 * 86400;
inline constexpr std::int64_t kFirstWall = span::kMinSeconds - kWallMargin;
inline constexpr std::int64_t kLastWall = span::kMaxLocalSeconds + kWallMargin;

// True once the zone settings have been loaded.
[[nodiscard]] bool SettingsLoaded() noexcept;

// The UTC offset of an instant of the span: its wall-clock count less the instant. Where the
// clock counts leap seconds (the zones under right/), that is the offset less the leap seconds
// counted so far.
[[nodiscard]] std::int32_t OffsetAt(std::int64_t instant);

// The local time of an instant of the span: its wall-clock count, whether the clock shows a
// leap second then (hh:mm:60, whose count is that of the next minute's first second), and the leap
// seconds counted so far where the clock counts them (zero elsewhere). The instant less those is
// its UTC time as a POSIX count, the one right/UTC's clock shows (1483228827 in right/Europe/Berlin
// is 2017-01-01 00:00:00 UTC, 1483228800); the wall-clock count less that is the zone's UTC offset.
struct LocalTime {
    std::int64_t wall;
    bool leapSecond;
    std::int32_t leapSeconds;
};
[[nodiscard]] LocalTime LocalTimeAt(std::int64_t instant);

// The instant whose UTC time is the POSIX count `utc` (kFirstWall .. kLastWall): that count plus
// the leap seconds counted by then, where the clock counts them. Never a leap second itself, which
// shows the count of the second after it.
[[nodiscard]] std::int64_t InstantOfUtc(std::int64_t utc);

// A wall-clock count (kFirstWall .. kLastWall) read with the zone's rules deciding: the instant
// that shows it, the latest of those that do, or for a count the clock skips the instant one
// change earlier; that instant's UTC offset; and which of the three rules decided.
struct WallReading {
    std::int64_t instant;
    std::int32_t offset;
    LocalTimeRule rule;
};
[[nodiscard]] WallReading ReadWall(std::int64_t wall);

// For a flag of 0 or more. The standard offset in force for a wall-clock count, and the
// daylight-saving shift at an instant (zero when the zone has no daylight-saving time within three
// years of it).
[[nodiscard]] std::int32_t StandardOffsetForWall(std::int64_t wall);
[[nodiscard]] std::int32_t ShiftAt(std::int64_t instant);

} // namespace zone_cache
