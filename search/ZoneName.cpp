#include "search/ZoneName.h"

#include "search/Ascii.h"

#include "time/ZoneSetting.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace {

// Longer TZ values are cut where a description shows them.
constexpr std::size_t kShownLength = 40;

// "Asia/Shanghai" from "/usr/share/zoneinfo/Asia/Shanghai" or "../usr/share/zoneinfo/Asia/Shanghai";
// empty when the path is not in the tz database.
std::string NameInDatabase(std::string_view path)
{
    constexpr std::string_view kDatabase = "zoneinfo/";
    const std::size_t at = path.rfind(kDatabase);
    if (at == std::string_view::npos)
        return {};
    return std::string(path.substr(at + kDatabase.size()));
}

// A TZ as a description shows it: cut after kShownLength bytes, not inside a UTF-8 sequence.
std::string Shown(std::string_view tz)
{
    if (tz.size() <= kShownLength)
        return std::string(tz);
    std::size_t end = kShownLength;
    while (end > 0 && (static_cast<unsigned char>(tz[end]) & 0xC0) == 0x80)
        --end;
    return std::string(tz.substr(0, end)) + "…";
}

// What the C library loads: a file that starts as zone files do.
bool IsZoneFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && std::string_view(magic, sizeof magic) == "TZif";
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A rule the C library converts by: an abbreviation of three or more letters (or of three or more
// letters, digits and signs between < and >), then an offset. glibc takes anything else that is
// not a zone file as UTC, keeping a leading abbreviation as the zone's name ("Foo/Bar" is "Foo",
// offset zero).
bool IsPosixRule(std::string_view value)
{
    std::size_t at = 0;
    if (!value.empty() && value.front() == '<') {
        const std::size_t end = value.find('>');
        if (end == std::string_view::npos || end < 4)
            return false;
        for (const char c : value.substr(1, end - 1)) {
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-')
                return false;
        }
        at = end + 1;
    } else {
        while (at < value.size() && IsAsciiLetter(value[at]))
            ++at;
        if (at < 3)
            return false;
    }
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        ++at;
    return at < value.size() && IsAsciiDigit(value[at]);
}

} // namespace

std::string ZoneName(std::string_view tz, const std::filesystem::path& database,
    const std::filesystem::path& localtime, const std::filesystem::path& zoneNameFile)
{
    // ":Asia/Shanghai" and ":/usr/share/zoneinfo/Asia/Shanghai" name a zone file too; ":" alone
    // is the host's zone, as unset.
    std::string_view value = tz;
    if (!value.empty() && value.front() == ':')
        value.remove_prefix(1);
    if (!value.empty()) {
        // An absolute path stays as it is.
        if (IsZoneFile(database / value)) {
            const std::string name = NameInDatabase(value);
            return name.empty() ? std::string(value) : name;
        }
        if (IsPosixRule(value))
            return std::string(value);
        return "TZ=" + Shown(tz) + " 不是时区，按 UTC 计";
    }

    std::error_code error;
    if (!std::filesystem::exists(localtime, error))
        return "UTC";
    const std::filesystem::path target = std::filesystem::read_symlink(localtime, error);
    if (!error) {
        std::string name = NameInDatabase(target.string());
        if (!name.empty())
            return name;
    }
    std::ifstream file(zoneNameFile);
    std::string name;
    if (std::getline(file, name)) {
        const std::size_t end = name.find_last_not_of(" \t\r");
        name.erase(end == std::string::npos ? 0 : end + 1);
        if (!name.empty())
            return name;
    }
    return localtime.string();
}

std::string HostZoneName()
{
    const char* tzdir = std::getenv("TZDIR");
    const std::filesystem::path database = tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo";
    return ZoneName(zone_setting::Variable(), database, "/etc/localtime", "/etc/timezone");
}
