#pragma once
// What differs on a Wayland compositor: a client cannot place its windows, where the compositor
// draws no title bars Qt's own would offer a maximise button to every window, and the program's
// exit must let the compositor answer first. Inside the Qt backend only (and its tests).

#include <QPoint>

class QWidget;

// True when the windows are Wayland surfaces (Qt's "wayland" or "wayland-egl" platform).
bool IsWaylandPlatform();

// On Wayland, waits (a few seconds at most) until the compositor has answered everything the
// program sent. Call it last before the application object is destroyed, once every window is
// gone, and run no events after it: Qt 6.4 can otherwise hang in that destructor.
void WaitForCompositorBeforeExit();

// True on a Wayland compositor that leaves title bars to its clients (no xdg-decoration, or it
// answers "client side" when asked to draw them), unless the user turned client-side title bars off
// (QT_WAYLAND_DISABLE_WINDOWDECORATION).
bool NeedsOwnTitleBar();

// Where the window has no title bar from the compositor, gives it ours (TitleBar.h) in place of
// Qt's: the window becomes frameless and its contents margins make room at the top. Call before the
// window is shown. Returns where its client area starts, (0, 0) when nothing was added.
QPoint AddOwnTitleBar(QWidget& window);
