#pragma once
// The program's own title bar, where a Wayland compositor draws none (Wayland.h's AddOwnTitleBar
// decides and adds it). Inside the Qt backend only (and its tests).

#include <QWidget>

#include <optional>
#include <vector>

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
