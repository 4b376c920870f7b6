#include "search/ZoneName.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

namespace {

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

} // namespace

std::string ZoneName(
    const char* tz, const std::filesystem::path& localtime, const std::filesystem::path& zoneNameFile)
{
    if (tz != nullptr && *tz != '\0') {
        // ":Asia/Shanghai" and ":/usr/share/zoneinfo/Asia/Shanghai" name a zone file.
        std::string_view value = tz;
        if (value.front() == ':')
            value.remove_prefix(1);
        const std::string name = NameInDatabase(value);
        return name.empty() ? std::string(value) : name;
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
    return ZoneName(std::getenv("TZ"), "/etc/localtime", "/etc/timezone");
}
