// What the program asks of a compositor that this test plays itself: a small server on a socket
// pair, offering the toplevel and decoration protocols and answering as each row says. Real
// compositors cover two answers only (weston offers no decoration manager, KWin answers "server
// side"); the "client side" answer, and one that comes later than the commit, need this one.

#include "platform/qt/WaylandDecoration.h"

#include <wayland-client-core.h>
#include <wayland-client-protocol.h>
#include <wayland-server.h>
#include <xdg-decoration-unstable-v1-server-protocol.h>
#include <xdg-shell-server-protocol.h>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

enum class Offer {
    NoManager, // xdg-shell only
    ClientSide,
    ServerSide,
    NoMode, // configures the toplevel, says nothing of the decoration
    ClientSideLater, // answers 100 ms after the commit, not while reading it
};

class FakeCompositor {
public:
    explicit FakeCompositor(Offer offer)
        : m_offer(offer)
    {
        m_server = wl_display_create();
        wl_global_create(m_server, &wl_compositor_interface, 1, this, BindCompositor);
        wl_global_create(m_server, &xdg_wm_base_interface, 1, this, BindWmBase);
        if (offer != Offer::NoManager)
            wl_global_create(m_server, &zxdg_decoration_manager_v1_interface, 1, this, BindDecorationManager);
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            wl_client_create(m_server, fds[0]);
            m_client = wl_display_connect_to_fd(fds[1]);
        }
        m_thread = std::thread([this] { wl_display_run(m_server); });
        // An end asked for before the loop starts is lost: let the loop answer once first.
        if (m_client)
            wl_display_roundtrip(m_client);
    }
    ~FakeCompositor()
    {
        wl_display_terminate(m_server);
        m_thread.join();
        if (m_timer)
            wl_event_source_remove(m_timer);
        if (m_client)
            wl_display_disconnect(m_client);
        wl_display_destroy_clients(m_server); // not done by wl_display_destroy
        wl_display_destroy(m_server);
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    [[nodiscard]] wl_display* Client() const { return m_client; }
    // Objects the client made and has not destroyed (the compositor global has no destroy request).
    [[nodiscard]] int Alive() const { return m_alive; }
    // The mode the client asked for, 0 for none.
    [[nodiscard]] uint32_t RequestedMode() const { return m_requestedMode; }

private:
    static FakeCompositor* Of(wl_resource* resource)
    {
        return static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
    }

    // A resource of `client` that counts as alive until destroyed.
    wl_resource* Create(
        wl_client* client, const wl_interface& interface, uint32_t id, const void* implementation)
    {
        wl_resource* resource = wl_resource_create(client, &interface, 1, id);
        ++m_alive;
        wl_resource_set_implementation(
            resource, implementation, this, [](wl_resource* r) { --Of(r)->m_alive; });
        return resource;
    }

    static void Destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

    // The requests the question uses; any other would find no handler and end the test.
    static void CreateSurface(wl_client* client, wl_resource* resource, uint32_t id)
    {
        static const auto implementation = [] {
            struct wl_surface_interface handlers { };
            handlers.destroy = Destroy;
            handlers.commit = [](wl_client*, wl_resource* surface) { Of(surface)->Commit(); };
            return handlers;
        }();
        Of(resource)->Create(client, wl_surface_interface, id, &implementation);
    }

    static void GetToplevel(wl_client* client, wl_resource* resource, uint32_t id)
    {
        static const auto implementation = [] {
            struct xdg_toplevel_interface handlers { };
            handlers.destroy = Destroy;
            return handlers;
        }();
        Of(resource)->m_toplevel = Of(resource)->Create(client, xdg_toplevel_interface, id, &implementation);
    }

    static void GetXdgSurface(wl_client* client, wl_resource* resource, uint32_t id, wl_resource*)
    {
        static const auto implementation = [] {
            struct xdg_surface_interface handlers { };
            handlers.destroy = Destroy;
            handlers.get_toplevel = GetToplevel;
            return handlers;
        }();
        Of(resource)->m_xdgSurface = Of(resource)->Create(client, xdg_surface_interface, id, &implementation);
    }

    static void GetDecoration(wl_client* client, wl_resource* resource, uint32_t id, wl_resource*)
    {
        static const auto implementation = [] {
            struct zxdg_toplevel_decoration_v1_interface handlers { };
            handlers.destroy = Destroy;
            handlers.set_mode
                = [](wl_client*, wl_resource* r, uint32_t mode) { Of(r)->m_requestedMode = mode; };
            return handlers;
        }();
        Of(resource)->m_decoration
            = Of(resource)->Create(client, zxdg_toplevel_decoration_v1_interface, id, &implementation);
    }

    static void BindCompositor(wl_client* client, void* data, uint32_t, uint32_t id)
    {
        static const auto implementation = [] {
            struct wl_compositor_interface handlers { };
            handlers.create_surface = CreateSurface;
            return handlers;
        }();
        wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, 1, id);
        wl_resource_set_implementation(resource, &implementation, data, nullptr);
    }

    static void BindWmBase(wl_client* client, void* data, uint32_t, uint32_t id)
    {
        static const auto implementation = [] {
            struct xdg_wm_base_interface handlers { };
            handlers.destroy = Destroy;
            handlers.get_xdg_surface = GetXdgSurface;
            return handlers;
        }();
        static_cast<FakeCompositor*>(data)->Create(client, xdg_wm_base_interface, id, &implementation);
    }

    static void BindDecorationManager(wl_client* client, void* data, uint32_t, uint32_t id)
    {
        static const auto implementation = [] {
            struct zxdg_decoration_manager_v1_interface handlers { };
            handlers.destroy = Destroy;
            handlers.get_toplevel_decoration = GetDecoration;
            return handlers;
        }();
        static_cast<FakeCompositor*>(data)->Create(
            client, zxdg_decoration_manager_v1_interface, id, &implementation);
    }

    void Commit()
    {
        if (m_offer != Offer::ClientSideLater) {
            Configure();
            return;
        }
        m_timer = wl_event_loop_add_timer(
            wl_display_get_event_loop(m_server),
            [](void* data) {
                static_cast<FakeCompositor*>(data)->Configure();
                return 0;
            },
            this);
        wl_event_source_timer_update(m_timer, 100);
    }

    void Configure()
    {
        if (m_decoration && m_offer != Offer::NoMode)
            zxdg_toplevel_decoration_v1_send_configure(m_decoration,
                m_offer == Offer::ServerSide ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                             : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        wl_array states;
        wl_array_init(&states);
        xdg_toplevel_send_configure(m_toplevel, 0, 0, &states);
        wl_array_release(&states);
        xdg_surface_send_configure(m_xdgSurface, wl_display_next_serial(m_server));
    }

    Offer m_offer;
    wl_display* m_server = nullptr;
    wl_display* m_client = nullptr;
    std::thread m_thread;
    wl_event_source* m_timer = nullptr;
    // Touched on the server's thread only, but for the two counters read once the client's last
    // round trip has come back.
    wl_resource* m_xdgSurface = nullptr;
    wl_resource* m_toplevel = nullptr;
    wl_resource* m_decoration = nullptr;
    std::atomic<int> m_alive = 0;
    std::atomic<uint32_t> m_requestedMode = 0;
};

struct Row {
    const char* name;
    Offer offer;
    TitleBarDrawer expected;
};

const Row kRows[] = {
    {"no decoration manager: ours", Offer::NoManager, TitleBarDrawer::Client},
    {"the manager answers client side: ours", Offer::ClientSide, TitleBarDrawer::Client},
    {"the manager answers server side: the compositor's", Offer::ServerSide, TitleBarDrawer::Compositor},
    {"the manager names no mode: the compositor's, as Qt takes it", Offer::NoMode,
        TitleBarDrawer::Compositor},
    {"the client side answer comes after the commit was read: ours", Offer::ClientSideLater,
        TitleBarDrawer::Client},
};

TEST(WaylandDecoration, TheCompositorsAnswerDecidesAndNothingOfTheQuestionIsLeft)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        FakeCompositor compositor(row.offer);
        ASSERT_NE(compositor.Client(), nullptr);
        EXPECT_EQ(AskWhoDrawsTitleBars(compositor.Client()), row.expected);
        wl_display_roundtrip(compositor.Client()); // the compositor has read all the client sent
        EXPECT_EQ(compositor.Alive(), 0) << "objects of the question left on the compositor";
        if (row.offer != Offer::NoManager) {
            EXPECT_EQ(compositor.RequestedMode(), ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE)
                << "not asked as Qt's windows ask";
        }
    }
}

// Qt's answers come in on its own queue, which only Qt dispatches: here the connection's default
// queue plays Qt's, with a round trip of its own still on the way when the wait begins.
TEST(WaylandDecoration, WaitForCompositorReadsEveryAnswerDueAndDispatchesNoneOfTheOwners)
{
    FakeCompositor compositor(Offer::NoManager);
    ASSERT_NE(compositor.Client(), nullptr);
    bool ownersAnswer = false;
    static const wl_callback_listener kListener = {
        [](void* data, wl_callback* callback, uint32_t) {
            *static_cast<bool*>(data) = true;
            wl_callback_destroy(callback);
        },
    };
    wl_callback_add_listener(wl_display_sync(compositor.Client()), &kListener, &ownersAnswer);

    EXPECT_TRUE(WaitForCompositor(compositor.Client()));
    EXPECT_FALSE(ownersAnswer) << "the owner's queue was dispatched";
    EXPECT_EQ(wl_display_dispatch_pending(compositor.Client()), 1) << "the owner's answer was not read";
    EXPECT_TRUE(ownersAnswer);
}

} // namespace
