#pragma once
// What the time value and the zone cache beneath it share: the span of instants a value may hold,
// and the rules by which a local time is read. Knows neither of them.

#include <cstdint>

namespace span {

// Instants 0 .. kMaxSeconds (1970-01-01 00:00:00 UTC through 3001-01-01 07:59:59 UTC) whose local
// time is no later than 3001-01-01 07:59:59, i.e. whose local wall-clock count (instant plus UTC
// offset) is at most kMaxLocalSeconds.
inline constexpr std::int64_t kMinSeconds = 0;
inline constexpr std::int64_t kMaxSeconds = 32535244799;
inline constexpr std::int64_t kMaxLocalSeconds = 32535244799;

} // namespace span

// Which of the three rules read a local time: shown once, shown twice (the later instant),
// or skipped (one change earlier).
enum class LocalTimeRule { Once, Repeated, Skipped };
