#pragma once
// Shared by the dialog suites: a QApplication on the offscreen platform with the application object
// in place, and a watcher that answers message boxes while a test acts.

#include "platform/Dialog.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtBridge.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <functional>
#include <vector>

struct ShownMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // the buttons' texts, as shown
    QWidget* parent = nullptr; // the owner window
    Qt::WindowModality modality = Qt::NonModal;
    bool onTop = false; // kept above every window: system-modal
    QWidget* focusWhenShown = nullptr;
    QSize size; // the box's own, without the window manager's frame
};

// Runs `action`; every message box it opens is recorded and answered with `answer` (the default:
// the box's escape or default button). Boxes are answered from the box's own event loop.
std::vector<ShownMessageBox> WithMessageBoxes(
    const std::function<void()>& action, QMessageBox::StandardButton answer = QMessageBox::NoButton);

// The control `id` of a dialog's window, as its widget type.
template <class Widget> Widget* ControlOf(const CDialog& dialog, int id)
{
    return dialog.Window() ? qobject_cast<Widget*>(dialog.Window()->Control(id)) : nullptr;
}

inline QLineEdit* EditOf(const CDialog& dialog, int id)
{
    return ControlOf<QLineEdit>(dialog, id);
}
inline QLabel* LabelOf(const CDialog& dialog, int id)
{
    return ControlOf<QLabel>(dialog, id);
}

// A control's rectangle in its dialog window; controls inside a group box are placed in the group.
inline QRect InWindow(const QWidget& control)
{
    return {control.mapTo(control.window(), QPoint(0, 0)), control.size()};
}

// Lets queued events run.
void ProcessEvents();

// How long a test waits for an event before it gives up: long enough for a sanitizer build on a
// loaded two-core machine. A wait ends as soon as its event comes; this only ends a test that
// would otherwise hang.
constexpr int kEventCapMs = 60000;

// Runs `dialog` modally as start-up does (recorded as the main window) and calls `end` once its
// window is exposed. Should the dialog ignore the way out, a watchdog ends the run after kEventCapMs
// with -99, a code no test expects. Returns the run's end code.
INT_PTR RunAsMainWindowUntil(CDialog& dialog, const std::function<void()>& end);
