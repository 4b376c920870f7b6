/*
 * Gives a zone its clock and its cache. A name is checked, its file read from the database
 * directory, and the bytes parsed into a clock that answers the cache's questions; a failure at
 * any of these steps gives a null pointer. The process's zone skips all this and borrows the
 * session cache, owning nothing.
 */
#include "time/Zone.h"

#include "time/ZoneFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace {

// A zone file's clock, asked by the zone's cache.
class CFileClock final : public zone_cache::CClockSource {
public:
    explicit CFileClock(CZoneFile file)
        : m_file(std::move(file))
    {
    }
    [[nodiscard]] std::optional<host_zone::LocalTime> LocalTimeAt(std::int64_t instant) const override
    {
        return m_file.LocalTimeAt(instant);
    }

private:
    CZoneFile m_file;
};

// Names as the tz database writes them: letters, digits, '_', '-', '+', and '/' between parts none
// of which starts with a dot.
bool IsZoneName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/')
        return false;
    // Starting as '/' puts the first character under the rule for the start of a part: "../x",
    // "a/../b" and "a//b" fail, "a.b" passes.
    char previous = '/';
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '_' && c != '-' && c != '+' && c != '/' && c != '.')
            return false;
        if (previous == '/' && (c == '.' || c == '/'))
            return false;
        previous = c;
    }
    return true;
}

std::filesystem::path Database()
{
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

} // namespace

struct CZone::Named {
    explicit Named(CZoneFile file)
        : clock(std::move(file))
        , cache(clock, fill)
    {
    }
    // Clock and mutex must stay declared before the cache, which is constructed from them.
    CFileClock clock;
    std::mutex fill;
    zone_cache::CZoneCache cache;
};

CZone::CZone(std::string name, const zone_cache::CZoneCache& cache, std::unique_ptr<Named> named) noexcept
    : m_name(std::move(name))
    , m_cache(&cache)
    , m_named(std::move(named))
{
}

// Defined here because unique_ptr needs Named complete to delete it.
CZone::~CZone() = default;

const CZone& CZone::Session() noexcept
{
    static const CZone session({}, zone_cache::Session(), nullptr);
    return session;
}

std::unique_ptr<CZone> CZone::FromBytes(std::string_view name, std::string_view bytes)
{
    std::optional<CZoneFile> file = CZoneFile::Parse(bytes);
    if (!file)
        return nullptr;
    auto named = std::make_unique<Named>(std::move(*file));
    // Taken before the move below empties the pointer; the heap object itself stays put, so the
    // reference holds.
    const zone_cache::CZoneCache& cache = named->cache;
    return std::unique_ptr<CZone>(new CZone(std::string(name), cache, std::move(named)));
}

std::unique_ptr<CZone> CZone::Load(std::string_view name)
{
    if (!IsZoneName(name))
        return nullptr;
    std::ifstream in(Database() / name, std::ios::binary);
    if (!in)
        return nullptr;
    std::string bytes;
    char buffer[4096];
    // A short last block fails the read but still counts: 5000 bytes come as 4096, then 904, then
    // 0 ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > CZoneFile::kMaxSize)
            return nullptr;
    }
    return FromBytes(name, bytes);
}
