#pragma once
// Which zone the time value converts in: the one TZ names when it is set and not empty, otherwise
// the host's configured zone. The only place that reads TZ. Plain C++ and the C library's tzset.

#include <string>

namespace zone_setting {

// Reads TZ and loads the C library's zone settings from it, once per process; later calls do
// nothing. The time value calls it at its first conversion. An empty TZ is removed from the
// environment on the way (the C library alone would read it as UTC), which is safe only while no
// other thread may read the environment: a program with threads of its own (the search service's
// D-Bus connection) calls this first, before they start.
void Settle();

// True once Settle has run.
[[nodiscard]] bool Settled() noexcept;

// TZ as Settle read it when it was set and not empty; empty for the host's configured zone.
// Settles first.
[[nodiscard]] const std::string& Variable();

} // namespace zone_setting
