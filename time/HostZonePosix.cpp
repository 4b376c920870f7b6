// Local time on POSIX systems: the C library's tzset and localtime_r, whatever zone data it reads
// (zone files, right/ zones that count leap seconds, TZ rule strings).

#include "time/HostZone.h"

#include <cstdlib>
#include <ctime>

namespace host_zone {

void LoadSettings(const std::string& tz)
{
    // The C library alone reads an empty TZ as UTC, so an empty TZ is removed before tzset loads
    // the settings; tzset (not the _r functions, which load only once) also makes the C library
    // forget any zone it may have loaded earlier from the empty variable. Safe only while no other
    // thread reads the environment, which ZoneSetting.h asks of its callers.
    if (tz.empty())
        ::unsetenv("TZ");
    ::tzset();
}

std::optional<LocalTime> LocalTimeAt(std::int64_t instant)
{
    const std::time_t t = static_cast<std::time_t>(instant);
    LocalTime local {};
    if (::localtime_r(&t, &local.fields) == nullptr)
        return std::nullopt;
    local.utcOffset = local.fields.tm_gmtoff;
    return local;
}

} // namespace host_zone
