#pragma once
// A test whose prerequisite did not arrive: the zone its process was meant to start in, or a
// variable the harness sets. CTest sets them, so a missing one is the harness's fault and fails the
// test, with the reason. Run by hand (another TZ, no filter), ZOV_ALLOW_SKIP=1 makes such tests
// skip themselves instead, saying what they need.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace prerequisite {

inline bool SkipAllowed()
{
    const char* value = std::getenv("ZOV_ALLOW_SKIP");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

inline bool StartedWithTz(std::string_view zone)
{
    const char* tz = std::getenv("TZ");
    return tz != nullptr && tz == zone;
}

} // namespace prerequisite

// Ends the current function: a fatal failure, or a skip where ZOV_ALLOW_SKIP=1 asks for one. `what`
// streams as in GTEST_SKIP(), and says what the test needs.
#define ZOV_MISSING_PREREQUISITE(what)                                                                       \
    if (!prerequisite::SkipAllowed())                                                                        \
        GTEST_FAIL() << "a prerequisite is missing (ZOV_ALLOW_SKIP=1 skips instead): this test " << what;    \
    else                                                                                                     \
        GTEST_SKIP() << what

// Ends the current function unless the process was started with TZ `zone`.
#define ZOV_REQUIRE_TZ(zone)                                                                                 \
    if (prerequisite::StartedWithTz(zone)) {                                                                 \
    } else                                                                                                   \
        ZOV_MISSING_PREREQUISITE("needs a process started with TZ " << (zone) << " (ctest runs it so)")
