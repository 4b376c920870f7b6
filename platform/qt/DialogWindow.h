#pragma once
// The Qt backend's window of a CDialog: a QDialog whose controls were built from the template (in
// WindowFromTemplate.cpp), which turns Qt's signals and events into the dialog's messages. The
// framework sees it only as the opaque DialogWindow of platform/Backend.h; the backend and its tests
// see this.

#include "platform/WinTypes.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <optional>
#include <unordered_map>
#include <vector>

class CDialog;

class DialogWindow final : public QDialog {
    Q_OBJECT
public:
    DialogWindow(CDialog& owner, QWidget* parentWidget, Qt::WindowFlags flags);
    ~DialogWindow() override;

    [[nodiscard]] CDialog& Owner() const { return m_owner; }
    [[nodiscard]] QWidget* Control(int id) const;
    void AddControl(int id, QWidget* widget) { m_controls.emplace(id, widget); }
    [[nodiscard]] const std::unordered_map<int, QWidget*>& ControlsById() const { return m_controls; }
    // Every control built from the template, in template order.
    [[nodiscard]] const std::vector<QWidget*>& Controls() const { return m_built; }
    void SetControls(std::vector<QWidget*> controls) { m_built = std::move(controls); }

    // Tells a screen reader `text` without moving the focus: it becomes the description of the
    // control that has the focus (what Orca reads out of a focused control's changes), until the
    // focus leaves that control.
    void Announce(const QString& text);

    // Opens the dialog's system menu at `globalPos`; returns when it closes.
    void ShowSystemMenu(const QPoint& globalPos);
    // The open system menu, while it is open (tests).
    [[nodiscard]] QMenu* OpenSystemMenu() const { return m_openMenu; }

    // The dialog that a widget belongs to, or null.
    static DialogWindow* Of(const QWidget* widget);

    // The host's own painting, for the paint message's default handling.
    void PaintDefault();

    // The system menu's Move from the keyboard: the arrows move the window, Enter or a click keeps
    // the new place, Esc puts the window back.
    void BeginKeyboardMove();
    [[nodiscard]] bool IsMovingByKeyboard() const { return m_moveStart.has_value(); }

protected:
    void reject() override;
    void accept() override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void EndKeyboardMove(bool keepPlace);
    bool FilterKeyboardMove(QEvent* event);

    void EndAnnouncement();

    CDialog& m_owner;
    std::unordered_map<int, QWidget*> m_controls;
    std::vector<QWidget*> m_built;
    QPointer<QWidget> m_announcedOn;
    QPaintEvent* m_paintEvent = nullptr;
    QPointer<QMenu> m_openMenu;
    std::optional<QPoint> m_moveStart;
};
