#pragma once
// How the search service's answers name the zone the time value converts in (time/ZoneSetting.h:
// TZ when it is set and not empty, otherwise the host's configured zone), read as the C library
// reads it. Plain C++; reads at most three small files.

#include <filesystem>
#include <string>
#include <string_view>

// tz: TZ when it is set and not empty, otherwise empty. database: the tz database's folder, where
// the C library looks up a TZ that is not an absolute path. localtime: the host's zone file (a
// link into the tz database, whose path after "zoneinfo/" is the name). zoneNameFile: the file
// that holds the name where that file is a copy.
//
// A TZ that names a zone file gives its name in the database ("Asia/Shanghai"); one in POSIX's
// rule form ("CST-8") is said as written. Any other TZ names no zone, and the C library then
// converts in UTC: the name says so, and which TZ it was. An unknown host file is said as its
// path; no zone file at all means UTC, as for the C library.
[[nodiscard]] std::string ZoneName(std::string_view tz, const std::filesystem::path& database,
    const std::filesystem::path& localtime, const std::filesystem::path& zoneNameFile);

// ZoneName for this process and host: the time value's TZ, TZDIR or /usr/share/zoneinfo,
// /etc/localtime, /etc/timezone.
[[nodiscard]] std::string HostZoneName();
