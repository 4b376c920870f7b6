#pragma once
// How the search service's answers name the zone the time value converts in: the zone is the one
// the time value loads (TZ when it is set and not empty, otherwise the host's configured zone), and
// its name is read the same way. Plain C++; reads at most two small files.

#include <filesystem>
#include <string>

// tz: the value of TZ, or null when it is unset. localtime: the host's zone file (a link into the
// tz database, whose path after "zoneinfo/" is the name).
// zoneNameFile: the file that holds the name where that file is a copy. An unknown name is said as the zone
// file's path; no zone file at all means UTC, as for the C library.
[[nodiscard]] std::string ZoneName(
    const char* tz, const std::filesystem::path& localtime, const std::filesystem::path& zoneNameFile);

// ZoneName for this process and host: TZ, /etc/localtime, /etc/timezone.
[[nodiscard]] std::string HostZoneName();
