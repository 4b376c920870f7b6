#pragma once
// The zone a name in a query names, from the table made from ICU when the service was built
// (search/ZoneNameTable.h). Plain C++: no ICU, no file, no Qt.

#include <optional>
#include <string_view>

struct NamedZone {
    std::string_view id; // the tz database's name, to load the zone by
    std::string_view chinese; // its city in Chinese (UTF-8), empty where ICU has none
};

// A tz name in any case ("Asia/Tokyo", "asia/tokyo", "UTC"); a city as CLDR names it in English, in
// any case, with spaces or underscores between its words and its accents optional ("new york",
// "New_York", "sao paulo", "São Paulo"); or in Chinese ("东京", "北京" for Asia/Shanghai), optionally
// followed by 时间. Nothing for anything else: a name two zones share, a name cut short ("tok").
[[nodiscard]] std::optional<NamedZone> LookUpZone(std::u16string_view name);
