#pragma once
// The table of zone names the search service reads queries by: made when the service is built by
// search/ZoneNameTableMaker.cpp, from the system's ICU and tz database (see there), into the build
// tree. Offsets into one text, so the table needs no relocation when the service starts. Read
// through search/ZoneLookup.h.

#include <cstddef>
#include <cstdint>

namespace zone_name_table {

// A tz name (a zone or a link of the tz database) and the Chinese name of its city, empty where
// ICU has none.
struct Zone {
    std::uint32_t name;
    std::uint8_t nameLength;
    std::uint32_t chinese;
    std::uint8_t chineseLength;
};

// A key and the zone it names (an index into kZones); sorted by the key's bytes.
struct Key {
    std::uint32_t key;
    std::uint8_t keyLength;
    std::uint16_t zone;
};

// A letter of the English city names beyond ASCII, and what a query's letter counts as
// ("ã" and "Ã" count as "a"); sorted by the letter.
struct Fold {
    char32_t letter;
    char ascii[4];
};

extern const char kText[];
extern const Zone kZones[];
extern const std::size_t kZoneCount;
extern const Key kIds[]; // tz names in lower case
extern const std::size_t kIdCount;
extern const Key kNames[]; // English cities folded, Chinese cities as written
extern const std::size_t kNameCount;
extern const Fold kFolds[];
extern const std::size_t kFoldCount;

} // namespace zone_name_table
