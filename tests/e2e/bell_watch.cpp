// Hears the X server's bell, which a program rings for its warning sound: prints "ready" once it
// listens, then "bell" each time a client rings the core keyboard's bell (XKB's bell notification,
// sent whether or not the server can make a sound), until it is ended.
//
// Usage: bell_watch

#include <X11/XKBlib.h>

#include <cstdio>

int main(int, char** argv)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    Display* display = XkbOpenDisplay(nullptr, &eventBase, &errorBase, &major, &minor, &reason);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display with XKB (reason %d)\n", argv[0], reason);
        return 1;
    }
    if (!XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        std::fprintf(stderr, "%s: cannot listen for the bell\n", argv[0]);
        return 1;
    }
    // The selection is in force once the server has answered a request sent after it.
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify) {
            std::puts("bell");
            std::fflush(stdout);
        }
    }
}
