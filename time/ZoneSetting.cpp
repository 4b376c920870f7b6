/*
 * Copies TZ once per process, loads the zone settings from that copy and serves it afterwards.
 */
#include "time/ZoneSetting.h"

#include "time/HostZone.h"

#include <atomic>
#include <cstdlib>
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
        if (const char* tz = std::getenv("TZ"); tz != nullptr)
            g_variable = tz;
        host_zone::LoadSettings(g_variable);
        // Stored last, so a thread that reads true also sees g_variable filled.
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
    // Needs no lock, since only the call_once body writes it.
    return g_variable;
}

} // namespace zone_setting
