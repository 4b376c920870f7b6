#pragma once
// A zone to convert in: the process's own (time/ZoneSetting.h: TZ, or the host's configured zone),
// or one of the tz database's named by the caller ("Asia/Tokyo", "right/Europe/Berlin"), read from
// its zone file without touching TZ. Both convert by the same cache and the same three rules
// (time/ZoneCache.h); a named zone gives what the C library gives with TZ set to its name.
// Plain C++: reads one file per zone named; knows nothing of windows.

#include "time/ZoneCache.h"

#include <memory>
#include <string>
#include <string_view>

class CZoneFile;

class CZone {
public:
    // The process's zone.
    [[nodiscard]] static const CZone& Session() noexcept;

    // The zone of that name in the tz database (TZDIR when set and not empty, else
    // /usr/share/zoneinfo). Nothing for a name that is no zone file there, and for one that could
    // reach outside the database (an absolute path, "..", characters no zone name uses).
    [[nodiscard]] static std::unique_ptr<CZone> Load(std::string_view name);
    // The zone of a zone file's bytes, under the name given; nothing when they are not a zone file.
    [[nodiscard]] static std::unique_ptr<CZone> FromBytes(std::string_view name, std::string_view bytes);

    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;
    ~CZone();

    // The name it was loaded by; empty for the process's zone.
    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] const zone_cache::CZoneCache& Cache() const noexcept { return *m_cache; }

private:
    struct Named;
    CZone(std::string name, const zone_cache::CZoneCache& cache, std::unique_ptr<Named> named) noexcept;

    std::string m_name;
    const zone_cache::CZoneCache* m_cache;
    std::unique_ptr<Named> m_named;
};
