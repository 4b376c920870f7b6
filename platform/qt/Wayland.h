#pragma once
// What differs on a Wayland compositor: a client cannot place its windows, where the compositor
// draws no title bars Qt's own would offer a maximise button to every window, and the program's
// exit must let the compositor answer first. Inside the Qt backend only (and its tests).

#include <QWidget>

#include <optional>
#include <vector>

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

// Where the window has no title bar from the compositor, gives it ours in place of Qt's: the window
// becomes frameless and its contents margins make room at the top. Call before the window is shown.
// Returns where its client area starts, (0, 0) when nothing was added.
QPoint AddOwnTitleBar(QWidget& window);

// The title bar that AddOwnTitleBar gives a window: its icon and caption, and only the buttons the
// window's flags asked for. A drag moves the window (the compositor does it), a right click asks for
// a dialog's system menu.
class TitleBar final : public QWidget {
    Q_OBJECT
public:
    enum class Button { Minimise, Close };

    TitleBar(QWidget& window, Qt::WindowFlags flags);

    // The buttons shown, from left to right.
    [[nodiscard]] std::vector<Button> Buttons() const;
    [[nodiscard]] QRect ButtonRect(Button button) const;
    // The title bar of `window`, or null.
    static TitleBar* Of(const QWidget* window);

signals:
    // A right click on the bar: a dialog opens its system menu there.
    void MenuRequested(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] std::optional<Button> ButtonAt(QPoint pos) const;
    void Press(Button button);

    Qt::WindowFlags m_flags; // the window's, before it became frameless
    std::optional<Button> m_pressed;
};
