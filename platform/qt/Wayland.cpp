#include "platform/qt/Wayland.h"

#include "platform/qt/TitleBar.h"
#include "platform/qt/WaylandDecoration.h"

#include <QGuiApplication>
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <qpa/qplatformnativeinterface.h>
#endif

namespace {

// Qt's own connection, or null. The compositor is asked on it: a second one could reach another
// compositor, or none when Qt was handed its socket.
wl_display* QtConnection()
{
    if (!IsWaylandPlatform())
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland ? wayland->display() : nullptr;
#else
    // Qt 6.4 hands its connection out only through its private platform interface.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
#endif
}

bool CompositorDrawsTitleBars()
{
    wl_display* display = QtConnection();
    if (display == nullptr)
        return true; // nothing to ask: leave the title bars to Qt
    return AskWhoDrawsTitleBars(display) == TitleBarDrawer::Compositor;
}

} // namespace

bool IsWaylandPlatform()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WaitForCompositorBeforeExit()
{
    // Qt 6.4 stops its two Wayland event threads one after the other. A read that the main thread
    // has just handed the first, and that it has not begun yet, is then neither made nor cancelled;
    // the second, reading whatever the compositor sends next, waits for it for ever. Closing the
    // last window sent requests whose answers are still coming. This round trip takes them in, and
    // cannot end before the first thread has made the read it holds; with no events run after it,
    // the main thread hands it no other.
    if (wl_display* display = QtConnection())
        WaitForCompositor(display);
}

bool NeedsOwnTitleBar()
{
    static const bool needed = IsWaylandPlatform()
        && qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION") == 0
        && !CompositorDrawsTitleBars();
    return needed;
}

QPoint AddOwnTitleBar(QWidget& window)
{
    if (!NeedsOwnTitleBar() || TitleBar::Of(&window) != nullptr)
        return {};
    const Qt::WindowFlags flags = window.windowFlags();
    auto* bar = new TitleBar(window, flags);
    // Qt drops the frameless hint of a window that customises its title-bar buttons; those are
    // ours now.
    window.setWindowFlags(
        (flags & (Qt::WindowType_Mask | Qt::WindowStaysOnTopHint)) | Qt::FramelessWindowHint);
    window.setContentsMargins(0, bar->height(), 0, 0);
    return {0, bar->height()};
}
