// Run when the search service is built, never by it: writes the table of zone names the service
// looks queries up in (search/ZoneNameTable.h), from the system's ICU and its tz database, so that
// the service itself opens neither ICU's zone names (1.5 to 32 ms and some 3 MB at each start) nor
// the tz database's list.
//
//   ZoneNameTableMaker <tzdata.zi> <output .cpp>
//
// The names: every zone and link of the tz database by its id (but for the abbreviations among
// them); and for each zone ICU knows, the
// city CLDR names it by (its exemplar city) in English and in Chinese, looked up by ICU's canonical
// id (CLDR keeps the older ids: Asia/Calcutta for Asia/Kolkata). The English names are kept folded
// as queries are (lower case, accents and other marks dropped as ICU's Latin-ASCII transliteration
// drops them); the fold of every letter they use, and of the Latin letters with marks, goes into
// the table too, in both cases. A name
// two zones share (that do not link to each other) is left out: it answers nothing.

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/translit.h>
#include <unicode/tznames.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

struct Database {
    std::vector<std::string> zones; // Z lines
    std::map<std::string, std::string> links; // link -> its zone
    std::vector<std::string> All() const
    {
        std::vector<std::string> all = zones;
        for (const auto& [link, zone] : links)
            all.push_back(link);
        return all;
    }
    std::string Target(const std::string& name) const
    {
        const auto link = links.find(name);
        return link == links.end() ? name : link->second;
    }
};

Database ReadDatabase(const char* path)
{
    Database database;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, first, second;
        fields >> kind >> first;
        if (kind == "Z")
            database.zones.push_back(first);
        else if (kind == "L" && fields >> second)
            database.links[second] = first;
    }
    return database;
}

// ICU's canonical id of a tz name, empty when ICU does not know it.
std::string CanonicalId(const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool isSystem = false;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(name), canonical, isSystem, status);
    if (U_FAILURE(status) || !isSystem)
        return {};
    return Utf8(canonical);
}

// A string literal's body: printable ASCII as it is, every other byte escaped.
std::string Literal(const std::string& bytes)
{
    std::string out;
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        }
    }
    return out;
}

class Text {
public:
    // Offset of the bytes in the table's one text, added once.
    std::size_t Add(const std::string& bytes)
    {
        const auto known = m_offsets.find(bytes);
        if (known != m_offsets.end())
            return known->second;
        const std::size_t at = m_text.size();
        m_text += bytes;
        m_offsets.emplace(bytes, at);
        return at;
    }
    [[nodiscard]] const std::string& Bytes() const { return m_text; }

private:
    std::string m_text;
    std::map<std::string, std::size_t> m_offsets;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tzdata.zi> <output .cpp>\n", argv[0]);
        return 2;
    }
    const Database database = ReadDatabase(argv[1]);
    if (database.zones.size() < 300) {
        std::fprintf(
            stderr, "%s holds %zu zones: install the tzdata package\n", argv[1], database.zones.size());
        return 1;
    }

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::TimeZoneNames> english(
        icu::TimeZoneNames::createInstance(icu::Locale("en"), status));
    const std::unique_ptr<icu::TimeZoneNames> chinese(
        icu::TimeZoneNames::createInstance(icu::Locale("zh_Hans"), status));
    const std::unique_ptr<icu::Transliterator> fold(icu::Transliterator::createInstance(
        "NFD; Latin-ASCII; [:Nonspacing Mark:] Remove; Lower", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU's zone names: %s\n", u_errorName(status));
        return 1;
    }
    const auto folded = [&](icu::UnicodeString text) {
        fold->transliterate(text);
        return text;
    };

    // The tz name that answers for each of ICU's canonical ids: the tz database's own zone of that
    // id, else another of its zones ICU counts as the same, else a link of that name.
    const std::vector<std::string> names = database.All();
    std::map<std::string, std::string> answer; // ICU's id -> tz name
    for (const std::string& name : names) {
        const std::string canonical = CanonicalId(name);
        if (canonical.empty())
            continue;
        const auto rank = [&](const std::string& n) {
            const bool zone = database.links.count(n) == 0;
            return (zone ? 0 : 2) + (n == canonical ? 0 : 1);
        };
        const auto known = answer.find(canonical);
        if (known == answer.end() || rank(name) < rank(known->second)
            || (rank(name) == rank(known->second) && name < known->second))
            answer[canonical] = name;
    }

    // Names -> the zones they name (by the zone their answer links to, for ambiguity).
    std::map<std::string, std::set<std::string>> englishNames; // folded
    std::map<std::string, std::set<std::string>> chineseNames;
    std::map<std::string, std::string> shownInChinese; // tz name -> its Chinese city
    std::set<UChar32> letters; // of the English names, as ICU writes them
    for (const auto& [canonical, name] : answer) {
        icu::UnicodeString city;
        english->getExemplarLocationName(icu::UnicodeString::fromUTF8(canonical), city);
        if (!city.isEmpty()) {
            englishNames[Utf8(folded(city))].insert(name);
            for (int32_t i = 0; i < city.length(); i = city.moveIndex32(i, 1))
                letters.insert(city.char32At(i));
        }
        city.remove();
        chinese->getExemplarLocationName(icu::UnicodeString::fromUTF8(canonical), city);
        if (!city.isEmpty()) {
            chineseNames[Utf8(city)].insert(name);
            shownInChinese[name] = Utf8(city);
        }
    }
    // China's clock is called Beijing time, though its zone is named after Shanghai.
    chineseNames["北京"].insert("Asia/Shanghai");

    // Every tz name shows the Chinese city of the zone ICU counts it as.
    for (const std::string& name : names) {
        const auto zone = answer.find(CanonicalId(name));
        if (zone != answer.end() && shownInChinese.count(zone->second) != 0)
            shownInChinese[name] = shownInChinese[zone->second];
    }

    Text text;
    std::map<std::string, std::size_t> zoneIndex;
    std::vector<std::string> zones(names.begin(), names.end());
    std::sort(zones.begin(), zones.end());
    std::string out;
    out += "// Made by ZoneNameTableMaker from ICU " U_ICU_VERSION " and " + std::string(argv[1])
        + " when the search service was built.\n";
    out += "#include \"search/ZoneNameTable.h\"\n\nnamespace zone_name_table {\n\n";
    std::string zoneRows;
    for (const std::string& zone : zones) {
        zoneIndex[zone] = zoneIndex.size();
        const std::string& shown = shownInChinese.count(zone) != 0 ? shownInChinese[zone] : std::string();
        const std::size_t at = text.Add(zone);
        const std::size_t shownAt = text.Add(shown);
        zoneRows += "    {" + std::to_string(at) + ", " + std::to_string(zone.size()) + ", "
            + std::to_string(shownAt) + ", " + std::to_string(shown.size()) + "},\n";
    }

    std::map<std::string, std::size_t> keys; // key -> zone index, sorted by key bytes
    std::map<std::string, std::size_t> ids;
    for (const std::string& zone : zones) {
        // The tz names that are abbreviations (EST, CST6CDT, PRC, NZ) are left out: people write
        // them for other zones than the tz database's (CST is China's as well as America's Central
        // time, and EST is often meant with summer time), as the date-time reader refuses them.
        // UTC and GMT mean one thing everywhere.
        const bool abbreviation = zone.find('/') == std::string::npos
            && std::none_of(zone.begin(), zone.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (abbreviation && zone != "UTC" && zone != "GMT")
            continue;
        std::string key = zone;
        for (char& c : key)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (!ids.emplace(key, zoneIndex[zone]).second)
            std::fprintf(stderr, "two tz names differ only in case: %s\n", zone.c_str());
    }
    std::map<std::string, std::set<std::string>> named = englishNames; // key -> tz names
    for (const auto& [key, zonesNamed] : chineseNames)
        named[key].insert(zonesNamed.begin(), zonesNamed.end());
    int ambiguous = 0;
    for (const auto& [key, zonesNamed] : named) {
        std::set<std::string> targets;
        for (const std::string& n : zonesNamed)
            targets.insert(database.Target(n));
        if (targets.size() > 1) {
            std::fprintf(stderr, "left out, as %zu zones share it: %s\n", targets.size(), key.c_str());
            ++ambiguous;
            continue;
        }
        keys[key] = zoneIndex[*zonesNamed.begin()];
    }

    const auto rows = [&](const std::map<std::string, std::size_t>& table) {
        std::string body;
        for (const auto& [key, zone] : table) {
            body += "    {" + std::to_string(text.Add(key)) + ", " + std::to_string(key.size()) + ", "
                + std::to_string(zone) + "},\n";
        }
        return body;
    };
    const std::string idRows = rows(ids);
    const std::string nameRows = rows(keys);

    // The fold of each letter of the English names, upper case too, and of every Latin letter with
    // a mark (a query may write one where CLDR does not: "Bogotá"): what a query's letter counts as.
    for (UChar32 c = 0xC0; c <= 0x24F; ++c) {
        if (u_isalpha(c))
            letters.insert(c);
    }
    std::map<UChar32, std::string> folds;
    for (const UChar32 c : letters) {
        for (const UChar32 form : {c, u_toupper(c), u_tolower(c)}) {
            if (form < 0x80)
                continue;
            const std::string f = Utf8(folded(icu::UnicodeString(form)));
            if (f.size() <= 3)
                folds[form] = f;
        }
    }
    std::string foldRows;
    for (const auto& [c, f] : folds)
        foldRows += "    {" + std::to_string(c) + ", \"" + Literal(f) + "\"},\n";

    out += "extern const char kText[] = \"" + Literal(text.Bytes()) + "\";\n\n";
    out += "extern const Zone kZones[] = {\n" + zoneRows + "};\n";
    out += "extern const std::size_t kZoneCount = " + std::to_string(zones.size()) + ";\n\n";
    out += "extern const Key kIds[] = {\n" + idRows + "};\n";
    out += "extern const std::size_t kIdCount = " + std::to_string(ids.size()) + ";\n\n";
    out += "extern const Key kNames[] = {\n" + nameRows + "};\n";
    out += "extern const std::size_t kNameCount = " + std::to_string(keys.size()) + ";\n\n";
    out += "extern const Fold kFolds[] = {\n" + foldRows + "};\n";
    out += "extern const std::size_t kFoldCount = " + std::to_string(folds.size()) + ";\n\n";
    out += "} // namespace zone_name_table\n";

    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("zone names: %zu tz names, %zu city names (%d shared by two zones, left out), %zu letters "
                "folded, from ICU %s\n",
        ids.size(), keys.size(), ambiguous, folds.size(), U_ICU_VERSION);
    return 0;
}
