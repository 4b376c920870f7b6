/*
 * Finds the zone a query's name means by binary search in sorted, prebuilt tables. LookUpZone
 * folds the name into two keys, tries the tz ids first, then the city names, and last the city
 * names again without a trailing 时间. The views in a result point into the table's static text, so
 * they need no owner.
 */
#include "search/ZoneLookup.h"

#include "search/ZoneNameTable.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

namespace table = zone_name_table;

// Longer than any name of the table ("America/Argentina/ComodRivadavia" and the like).
constexpr std::size_t kMaxNameLength = 48;

std::string_view TextAt(std::uint32_t at, std::size_t length)
{
    return std::string_view(table::kText + at, length);
}

std::optional<NamedZone> Find(const table::Key* keys, std::size_t count, std::string_view key)
{
    const table::Key* end = keys + count;
    // string_view compares bytes as unsigned, the order the table's keys are sorted in; with any
    // other order the search would miss keys.
    const table::Key* found = std::lower_bound(keys, end, key,
        [](const table::Key& k, std::string_view wanted) { return TextAt(k.key, k.keyLength) < wanted; });
    // lower_bound stops at the first key not below the wanted one, so "tok" can land on a longer
    // key; the equality test turns that into no answer.
    if (found == end || TextAt(found->key, found->keyLength) != key)
        return std::nullopt;
    const table::Zone& zone = table::kZones[found->zone];
    return NamedZone {TextAt(zone.name, zone.nameLength), TextAt(zone.chinese, zone.chineseLength)};
}

void PutUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // 东 (U+4E1C) becomes E4 B8 9C.
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The name as the table keeps tz names (ids: ASCII in lower case) and city names (English folded:
// lower case, '_' as ' ', letters with marks as the table folds them; other scripts as written).
// Empty for a name that cannot be either.
struct Keys {
    std::string id;
    std::string city;
};

Keys KeysOf(std::u16string_view name)
{
    Keys keys;
    bool ascii = true;
    for (const char16_t c : name) {
        // PutUtf8 encodes one UTF-16 unit at a time, so half of a surrogate pair can't go through
        // it.
        if (c >= 0xD800 && c <= 0xDFFF)
            return {};
        if (c < 0x80) {
            const char lower
                = c >= u'A' && c <= u'Z' ? static_cast<char>(c - u'A' + u'a') : static_cast<char>(c);
            keys.id.push_back(lower);
            keys.city.push_back(lower == '_' ? ' ' : lower);
            continue;
        }
        ascii = false;
        const table::Fold* end = table::kFolds + table::kFoldCount;
        const table::Fold* fold = std::lower_bound(
            table::kFolds, end, c, [](const table::Fold& f, char32_t letter) { return f.letter < letter; });
        if (fold != end && fold->letter == c)
            keys.city += fold->ascii;
        else
            PutUtf8(keys.city, c);
    }
    // The id skipped the letters beyond ASCII: without this, "Asia/Tokyoé" would match as
    // "asia/tokyo".
    if (!ascii)
        keys.id.clear();
    return keys;
}

} // namespace

std::optional<NamedZone> LookUpZone(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return std::nullopt;
    const Keys keys = KeysOf(name);
    if (!keys.id.empty()) {
        if (std::optional<NamedZone> zone = Find(table::kIds, table::kIdCount, keys.id))
            return zone;
    }
    if (std::optional<NamedZone> zone = Find(table::kNames, table::kNameCount, keys.city))
        return zone;
    constexpr std::u16string_view kTime = u"时间";
    // "东京时间" is cut to "东京"; 时间 alone isn't longer than the suffix and finds nothing here. The tz
    // ids aren't tried again.
    if (name.size() > kTime.size() && name.substr(name.size() - kTime.size()) == kTime) {
        const Keys city = KeysOf(name.substr(0, name.size() - kTime.size()));
        return Find(table::kNames, table::kNameCount, city.city);
    }
    return std::nullopt;
}
