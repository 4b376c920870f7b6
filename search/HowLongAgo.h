#pragma once
// How far an instant lies from now, as a search row's description says it ("约 16 年前",
// "3 小时后"). Plain C++: the caller passes the clock's time.

#include <cstdint>
#include <string>

// instant and now in milliseconds since 1970-01-01 00:00:00 UTC. The distance is counted in whole
// seconds (the milliseconds' difference cut towards zero), in the largest unit it reaches: 年 (365
// days), 个月 (30 days), 天, 小时, 分钟 or 秒, the count rounded down; "约 " goes before it when the
// count leaves a rest, and always for months and years, whose lengths vary. Then 前 for the past,
// 后 for the future. Empty for a distance below a second: the current time itself.
[[nodiscard]] std::u16string HowLongAgo(std::int64_t instantMilliseconds, std::int64_t nowMilliseconds);
