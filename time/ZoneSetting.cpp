#include "time/ZoneSetting.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace zone_setting {
namespace {

std::once_flag g_once;
std::atomic<bool> g_settled {false};
std::string g_variable;

} // namespace

void Settle()
{
    std::call_once(g_once, [] {
        const char* tz = std::getenv("TZ");
        if (tz != nullptr && *tz != '\0')
            g_variable = tz;
        // tzset (not the _r functions, which load only once) also makes the C library forget any
        // zone it may have loaded earlier from an empty variable.
        if (tz != nullptr && *tz == '\0')
            ::unsetenv("TZ");
        ::tzset();
        g_settled.store(true, std::memory_order_release);
    });
}

bool Settled() noexcept
{
    return g_settled.load(std::memory_order_acquire);
}

const std::string& Variable()
{
    Settle();
    return g_variable;
}

} // namespace zone_setting
