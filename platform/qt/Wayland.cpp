#include "platform/qt/Wayland.h"

#include "platform/qt/WaylandDecoration.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <qpa/qplatformnativeinterface.h>
#endif

#include <algorithm>

namespace {

constexpr int kButtonWidth = 28;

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

// --- TitleBar -----------------------------------------------------------------------------------

TitleBar::TitleBar(QWidget& window, Qt::WindowFlags flags)
    : QWidget(&window)
    , m_flags(flags)
{
    setObjectName(QStringLiteral("zovTitleBar"));
    // The desktop's font, not the dialog's.
    setFont(QGuiApplication::font());
    setFixedHeight(std::max(24, fontMetrics().height() + 12));
    setGeometry(0, 0, window.width(), height());
    setFocusPolicy(Qt::NoFocus);
    window.installEventFilter(this);
}

TitleBar* TitleBar::Of(const QWidget* window)
{
    return window ? window->findChild<TitleBar*>(QStringLiteral("zovTitleBar"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

std::vector<TitleBar::Button> TitleBar::Buttons() const
{
    // No maximise: every window of the program has a fixed size.
    std::vector<Button> buttons;
    if (m_flags & Qt::WindowMinimizeButtonHint)
        buttons.push_back(Button::Minimise);
    if (m_flags & Qt::WindowCloseButtonHint)
        buttons.push_back(Button::Close);
    return buttons;
}

QRect TitleBar::ButtonRect(Button button) const
{
    const std::vector<Button> buttons = Buttons();
    const auto it = std::find(buttons.begin(), buttons.end(), button);
    if (it == buttons.end())
        return {};
    const int fromRight = static_cast<int>(buttons.end() - it);
    return {width() - fromRight * kButtonWidth, 0, kButtonWidth, height()};
}

std::optional<TitleBar::Button> TitleBar::ButtonAt(QPoint pos) const
{
    for (Button button : Buttons())
        if (ButtonRect(button).contains(pos))
            return button;
    return std::nullopt;
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window).darker(112));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    int left = 6;
    const QIcon icon = parentWidget()->windowIcon();
    if (!icon.isNull()) {
        const int side = 16;
        icon.paint(&p, QRect(left, (height() - side) / 2, side, side));
        left += side + 6;
    }
    const std::vector<Button> buttons = Buttons();
    const int right = width() - static_cast<int>(buttons.size()) * kButtonWidth - 6;
    p.setPen(pal.color(QPalette::WindowText));
    const QRect titleRect(left, 0, std::max(0, right - left), height());
    p.drawText(titleRect, Qt::AlignCenter,
        fontMetrics().elidedText(parentWidget()->windowTitle(), Qt::ElideRight, titleRect.width()));

    QPen pen(pal.color(QPalette::WindowText));
    pen.setWidthF(1.5);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing);
    for (Button button : buttons) {
        const QRectF glyph = QRectF(ButtonRect(button)).adjusted(9, 0, -9, 0);
        const qreal middle = height() / 2.0;
        const qreal half = glyph.width() / 2;
        switch (button) {
        case Button::Minimise:
            p.drawLine(QPointF(glyph.left(), middle + half), QPointF(glyph.right(), middle + half));
            break;
        case Button::Close:
            p.drawLine(QPointF(glyph.left(), middle - half), QPointF(glyph.right(), middle + half));
            p.drawLine(QPointF(glyph.left(), middle + half), QPointF(glyph.right(), middle - half));
            break;
        }
    }
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = ButtonAt(event->position().toPoint());
    // Only the compositor can move a window, and only from a press it has seen.
    if (!m_pressed && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<Button> pressed = m_pressed;
    m_pressed.reset();
    if (event->button() == Qt::LeftButton && pressed && pressed == ButtonAt(event->position().toPoint()))
        Press(*pressed);
}

void TitleBar::Press(Button button)
{
    QWidget* window = parentWidget();
    switch (button) {
    case Button::Minimise:
        window->showMinimized();
        break;
    case Button::Close:
        window->close(); // as the compositor's close request would
        break;
    }
}

void TitleBar::contextMenuEvent(QContextMenuEvent* event)
{
    emit MenuRequested(event->globalPos());
    event->accept();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(0, 0, parentWidget()->width(), height());
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
