#pragma once
// What the program asks of a Wayland compositor itself: who draws a window's title bar, and whether
// it has answered everything sent so far. No Qt here: it speaks libwayland-client on an event queue
// of its own, so that it can share a connection with Qt's Wayland platform (whose connection may
// have come from WAYLAND_SOCKET, which nobody can open a second time).

struct wl_display;

enum class TitleBarDrawer { Client, Compositor };

// Without xdg-decoration the client draws. With it, the answer to a toplevel that asks the
// compositor to draw (as Qt's windows ask), on a window that is never shown; a compositor that
// answers nothing keeps the title bars, as Qt then leaves them to it.
[[nodiscard]] TitleBarDrawer AskWhoDrawsTitleBars(wl_display* display);

// Returns once the compositor has answered every request sent on `display` before the call; false
// when it has not within a few seconds. Answers to the connection's other users are read into their
// queues, never dispatched here.
bool WaitForCompositor(wl_display* display);
