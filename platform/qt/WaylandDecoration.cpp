#include "platform/qt/WaylandDecoration.h"

#include <wayland-client.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

struct Globals {
    uint32_t compositor = 0, wmBase = 0, decorationManager = 0;
};

struct Answer {
    bool configured = false; // the xdg_surface's configure, which ends the compositor's answer
    bool modeGiven = false;
    uint32_t mode = 0;
};

void OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        globals->compositor = name;
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        globals->wmBase = name;
    else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
        globals->decorationManager = name;
}

void OnGlobalRemove(void*, wl_registry*, uint32_t)
{
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_surface_listener kSurfaceListener = {
    [](void* data, xdg_surface*, uint32_t) { static_cast<Answer*>(data)->configured = true; },
};

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {
    [](void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
        auto* answer = static_cast<Answer*>(data);
        answer->modeGiven = true;
        answer->mode = mode;
    },
};

// Dispatches `queue` until `done`. The compositor owes the answer; the cap only keeps a broken
// one from holding the program for ever. Other readers of the connection (Qt's) may read
// events meant for this queue: they are queued here all the same, and dispatched on the next turn.
void WaitFor(wl_display* display, wl_event_queue* queue, const bool& done)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (wl_display_dispatch_queue_pending(display, queue) < 0 || done)
            return;
        if (wl_display_prepare_read_queue(display, queue) != 0)
            continue; // events came in since: dispatch them first
        wl_display_flush(display);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd {wl_display_get_fd(display), POLLIN, 0};
        const int ready = left > 0 ? poll(&fd, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR)
                continue;
            return;
        }
        if (wl_display_read_events(display) < 0)
            return;
    }
}

const wl_callback_listener kDoneListener = {
    [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
};

// A wrapper of `display` whose requests make objects on `queue`.
wl_display* OnQueue(wl_display* display, wl_event_queue* queue)
{
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    return wrapper;
}

template <typename T> T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, 1));
}

} // namespace

TitleBarDrawer AskWhoDrawsTitleBars(wl_display* display)
{
    // Everything below is ours alone: a queue that the owner of the connection never dispatches,
    // reached through a wrapper so that no event of ours lands on the owner's queue.
    wl_event_queue* queue = wl_display_create_queue(display);
    wl_display* wrapper = OnQueue(display, queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    Globals globals;
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip_queue(display, queue);

    TitleBarDrawer drawer = TitleBarDrawer::Client;
    if (globals.decorationManager != 0 && globals.compositor != 0 && globals.wmBase != 0) {
        auto* compositor = Bind<wl_compositor>(registry, globals.compositor, wl_compositor_interface);
        auto* wmBase = Bind<xdg_wm_base>(registry, globals.wmBase, xdg_wm_base_interface);
        xdg_wm_base_add_listener(wmBase, &kWmBaseListener, nullptr);
        auto* manager = Bind<zxdg_decoration_manager_v1>(
            registry, globals.decorationManager, zxdg_decoration_manager_v1_interface);

        // A toplevel that gets no buffer is never shown; its first commit asks for its configure.
        wl_surface* surface = wl_compositor_create_surface(compositor);
        xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
        zxdg_toplevel_decoration_v1* decoration
            = zxdg_decoration_manager_v1_get_toplevel_decoration(manager, toplevel);
        Answer answer;
        xdg_surface_add_listener(xdgSurface, &kSurfaceListener, &answer);
        zxdg_toplevel_decoration_v1_add_listener(decoration, &kDecorationListener, &answer);
        zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        wl_surface_commit(surface);
        WaitFor(display, queue, answer.configured);
        // No word on the mode: Qt then leaves the title bar to the compositor, and so do we.
        drawer = answer.modeGiven && answer.mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE
            ? TitleBarDrawer::Client
            : TitleBarDrawer::Compositor;

        zxdg_toplevel_decoration_v1_destroy(decoration);
        xdg_toplevel_destroy(toplevel);
        xdg_surface_destroy(xdgSurface);
        wl_surface_destroy(surface);
        zxdg_decoration_manager_v1_destroy(manager);
        xdg_wm_base_destroy(wmBase);
        wl_compositor_destroy(compositor);
    }
    // Events still on their way to these objects are dropped on arrival, as for any destroyed one.
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    wl_display_flush(display);
    return drawer;
}

bool WaitForCompositor(wl_display* display)
{
    wl_event_queue* queue = wl_display_create_queue(display);
    wl_display* wrapper = OnQueue(display, queue);
    // The compositor handles requests in order: its answer to this one comes after all the others.
    wl_callback* sync = wl_display_sync(wrapper);
    bool answered = false;
    wl_callback_add_listener(sync, &kDoneListener, &answered);
    WaitFor(display, queue, answered);
    wl_callback_destroy(sync);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    return answered;
}
