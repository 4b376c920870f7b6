#pragma once
// A test whose prerequisite did not arrive: the zone its process was meant to start in, or a
// variable the harness sets. CTest sets them, and ZOV_UNDER_CTEST=1 beside them: there a missing
// one is the harness's fault and fails the test, with the reason. Run by hand (another TZ, a filter
// of one's own), the test skips itself and says what it needs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace prerequisite {

inline bool UnderCtest()
{
    const char* value = std::getenv("ZOV_UNDER_CTEST");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace prerequisite

// Ends the current function: a fatal failure under CTest, a skip otherwise. `what` streams as in
// GTEST_SKIP(), and says what the test needs.
#define ZOV_MISSING_PREREQUISITE(what)                                                                       \
    if (prerequisite::UnderCtest())                                                                          \
        GTEST_FAIL() << "under ctest, which sets what this test needs, the process lacks it: it " << what;   \
    else                                                                                                     \
        GTEST_SKIP() << what
