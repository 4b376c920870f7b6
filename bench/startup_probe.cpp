// Starts a program on the X server of $DISPLAY and reports, in milliseconds from just before its
// exec, when its first top-level window was mapped and when something was first drawn into that
// window; then, after letting it settle, ends it and reports its peak resident memory and the
// processor time it used.
//
//   startup_probe [--settle-ms N] [--unmanaged] [--quiet-ms N] <program> [arguments...]
//   prints one line: <map ms> <first paint ms> <peak resident KiB> <user + system CPU ms>
//
// Needs an X server without a window manager, so that the program's window is a child of the root
// window (bench/startup.sh starts a bare Xvfb). The first drawing is seen through the DAMAGE
// extension; Qt creates its windows without a background, so the server itself draws nothing.
//
// Wine (bench/windows.sh) needs the two options. --unmanaged: its windows bypass the window manager
// (override-redirect) when the prefix says they are not managed. --quiet-ms: it maps the window
// and copies its window surface in at once, with the frame and the background alone, then shows
// each control as it is painted; the window counts as drawn at the last drawing before N ms
// without any (N below the caret's blink of 500 ms, which goes on after).

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

double NowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "startup_probe: %s\n", what);
    return 2;
}

constexpr double kTimeoutMs = 30000;

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    int settleMs = 1000;
    bool unmanaged = false;
    double quietMs = 0;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--unmanaged") == 0) {
            unmanaged = true;
        } else if (first + 1 < argc && std::strcmp(argv[first], "--settle-ms") == 0) {
            settleMs = std::atoi(argv[++first]);
        } else if (first + 1 < argc && std::strcmp(argv[first], "--quiet-ms") == 0) {
            quietMs = std::atof(argv[++first]);
        } else {
            break;
        }
    }
    if (first >= argc || std::strncmp(argv[first], "--", 2) == 0)
        return Fail(
            "usage: startup_probe [--settle-ms N] [--unmanaged] [--quiet-ms N] <program> [arguments...]");

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return Fail("cannot connect to the X server of $DISPLAY");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (damage == nullptr || !damage->present)
        return Fail("the X server has no DAMAGE extension");
    std::free(
        xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so that the selection is in force before the program starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0)
        return Fail("fork failed");
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "startup_probe: cannot start %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }

    xcb_window_t mapped = XCB_NONE;
    double mapMs = -1;
    double paintMs = -1; // the last drawing so far with --quiet-ms
    const auto drawn = [&] { return paintMs >= 0 && NowMs() - start - paintMs >= quietMs; };
    while (!drawn()) {
        const double left = kTimeoutMs - (NowMs() - start);
        int status = 0;
        if (left <= 0 || waitpid(child, &status, WNOHANG) == child) {
            if (left <= 0)
                kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return Fail(
                left <= 0 ? "no window was drawn in time" : "the program ended before its window was drawn");
        }
        pollfd fd {xcb_get_file_descriptor(connection), POLLIN, 0};
        const double quietLeft = paintMs < 0 ? 50 : quietMs - (NowMs() - start - paintMs);
        poll(&fd, 1, static_cast<int>(std::clamp(quietLeft, 1.0, 50.0)));
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            const double now = NowMs();
            const int type = raw->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                // Watch every new top-level window from its birth: we learn which one maps later.
                const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(raw);
                if (e->parent == root && (unmanaged || !e->override_redirect)) {
                    // With --quiet-ms, every drawing; otherwise only the first.
                    xcb_damage_create(connection, xcb_generate_id(connection), e->window,
                        quietMs > 0 ? XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES
                                    : XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(raw);
                if (mapped == XCB_NONE && e->event == root && (unmanaged || !e->override_redirect)) {
                    mapped = e->window;
                    mapMs = now - start;
                }
            } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(raw);
                if (mapped != XCB_NONE && e->drawable == mapped && (paintMs < 0 || quietMs > 0))
                    paintMs = now - start;
            }
        }
        if (xcb_connection_has_error(connection))
            return Fail("lost the X server");
    }

    // Whatever the program allocates just after showing its window belongs to its start as well.
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(connection);
    const auto ms = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    };
    std::printf(
        "%.2f %.2f %ld %.1f\n", mapMs, paintMs, usage.ru_maxrss, ms(usage.ru_utime) + ms(usage.ru_stime));
    return 0;
}
