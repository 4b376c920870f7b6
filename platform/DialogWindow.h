#pragma once
// The widget side of a CDialog: a QDialog whose controls were built from the template, which turns
// Qt's signals and events into the dialog's messages. Inside platform/ only (and tests).

#include "platform/WinTypes.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <unordered_map>

class CDialog;


class DialogWindow final : public QDialog {
    Q_OBJECT
public:
    DialogWindow(CDialog& owner, QWidget* parentWidget, Qt::WindowFlags flags);
    ~DialogWindow() override;

    [[nodiscard]] CDialog& Owner() const { return m_owner; }
    [[nodiscard]] QWidget* Control(int id) const;
    void AddControl(int id, QWidget* widget) { m_controls.emplace(id, widget); }

    // Opens the dialog's system menu at `globalPos`; returns when it closes.
    void ShowSystemMenu(const QPoint& globalPos);
    // The open system menu, while it is open (tests).
    [[nodiscard]] QMenu* OpenSystemMenu() const { return m_openMenu; }

    // The dialog that a widget belongs to, or null.
    static DialogWindow* Of(const QWidget* widget);

    // The host's own painting, for the paint message's default handling.
    void PaintDefault();

protected:
    void reject() override;
    void accept() override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDialog& m_owner;
    std::unordered_map<int, QWidget*> m_controls;
    QPaintEvent* m_paintEvent = nullptr;
    QPointer<QMenu> m_openMenu;
};
