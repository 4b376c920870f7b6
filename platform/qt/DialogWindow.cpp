#include "platform/qt/DialogWindow.h"

#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/SystemMenu.h"
#include "platform/qt/KeyMessage.h"
#include "platform/qt/QtBridge.h"
#include "platform/qt/Wayland.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <new>

DialogWindow::DialogWindow(CDialog& owner, QWidget* parentWidget, Qt::WindowFlags flags)
    : QDialog(parentWidget, flags)
    , m_owner(owner)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old != nullptr && old == m_announcedOn)
            EndAnnouncement();
    });
}

DialogWindow::~DialogWindow()
{
    qApp->removeEventFilter(this);
}

QWidget* DialogWindow::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void DialogWindow::Announce(const QString& text)
{
    if (text.isEmpty())
        return;
    // Cleared first, so that the same words said twice are a change again.
    EndAnnouncement();
    QWidget* target = focusWidget() ? focusWidget() : this;
    target->setAccessibleDescription(text);
    m_announcedOn = target;
}

void DialogWindow::EndAnnouncement()
{
    if (m_announcedOn)
        m_announcedOn->setAccessibleDescription(QString());
    m_announcedOn = nullptr;
}

DialogWindow* DialogWindow::Of(const QWidget* widget)
{
    return widget ? qobject_cast<DialogWindow*>(widget->window()) : nullptr;
}

void DialogWindow::reject()
{
    m_owner.SendMessage(WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED));
}

void DialogWindow::accept()
{
    m_owner.SendMessage(WM_COMMAND, MakeCommandParam(IDOK, BN_CLICKED));
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The close box, Alt+F4 and the window manager's close all arrive here as the close command.
    QPointer<DialogWindow> self(this);
    m_owner.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    if (self && self->isVisible() && !m_owner.HasEnded())
        event->ignore();
    else
        event->accept();
}

void DialogWindow::paintEvent(QPaintEvent* event)
{
    m_paintEvent = event;
    m_owner.SendMessage(WM_PAINT);
    m_paintEvent = nullptr;
}

void DialogWindow::PaintDefault()
{
    if (m_paintEvent)
        QDialog::paintEvent(m_paintEvent);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The desktop's context-menu keys reach the dialog when the focused control has no menu of its
    // own (a button): the own menu opens there, since the window manager may keep Alt+Space. A
    // click counts only on the dialog's own background, which static texts and group frames are
    // drawn on: edit boxes and result texts keep their own menus, and buttons take no right click.
    QWidget* hit = childAt(event->pos());
    if (event->reason() == QContextMenuEvent::Keyboard || hit == nullptr || qobject_cast<QGroupBox*>(hit)
        || qobject_cast<QLabel*>(hit)) {
        ShowSystemMenu(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

void DialogWindow::ShowSystemMenu(const QPoint& globalPos)
{
    CSystemMenu* systemMenu = m_owner.GetSystemMenu();
    if (systemMenu == nullptr || m_openMenu)
        return;
    QMenu menu(this);
    const bool minimised = isMinimized();
    for (const CSystemMenu::Item& item : systemMenu->Items()) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ToQString(item.text));
        action->setData(item.id);
        bool enabled = (item.flags & MF_GRAYED) == 0;
        if (item.id == SC_RESTORE)
            enabled = enabled && minimised;
        else if (item.id == SC_MOVE)
            // A minimised window has no place of its own to move; a Wayland client places none.
            enabled = enabled && !minimised && !IsWaylandPlatform();
        else if (item.id == SC_MINIMIZE)
            enabled = enabled && !minimised && (m_owner.GetTemplate().style & WS_MINIMIZEBOX);
        action->setEnabled(enabled);
    }
    // An item triggered without a click (a screen reader's Press action) leaves the menu open and
    // exec() without a result: the choice is taken from the trigger, and the menu closed.
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&menu, &chosen](QAction* action) {
        chosen = action;
        menu.close();
    });
    m_openMenu = &menu;
    menu.exec(globalPos);
    m_openMenu = nullptr;
    if (chosen != nullptr)
        m_owner.SendMessage(WM_SYSCOMMAND, chosen->data().toUInt());
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: the cheap tests first.
    const bool moving = m_moveStart.has_value();
    if (!moving && event->type() != QEvent::KeyPress)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    if (moving)
        return FilterKeyboardMove(event);
    // A key press travels from the focus widget up through its parents; offer it once, at the
    // first delivery, as the host offers each queued message once. The window's own focus child
    // counts also while the window is not the active one (a key sent to it all the same).
    QWidget* focus = focusWidget();
    if (watched != (focus ? focus : this))
        return false;
    const Message message = ToKeyMessage(*static_cast<QKeyEvent*>(event));
    try {
        if (m_owner.FilterDialogMessage(message))
            return true;
    } catch (const std::bad_alloc&) {
        // Nothing may cross the event loop; the key goes on to the widgets.
        m_owner.ReportOutOfMemory();
        return false;
    } catch (...) {
        return false;
    }
    // Left to the host: Alt+Space opens the keyboard menu, which for a dialog is its system menu.
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_SPACE) {
        m_owner.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(VK_SPACE));
        return true;
    }
    // Shift+F10 is the desktop's other context-menu key, which Qt leaves as a plain key: it asks the
    // focused control for its menu as the Menu key does.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
        QWidget* target = focus ? focus : this;
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), key->modifiers());
        QApplication::sendEvent(target, &menuKey);
        return true;
    }
    return false;
}

void DialogWindow::BeginKeyboardMove()
{
    if (m_moveStart || !isVisible() || isMinimized() || IsWaylandPlatform())
        return;
    m_moveStart = pos();
    grabKeyboard();
}

void DialogWindow::EndKeyboardMove(bool keepPlace)
{
    if (!m_moveStart)
        return;
    const QPoint start = *m_moveStart;
    m_moveStart.reset();
    releaseKeyboard();
    if (!keepPlace)
        move(start);
}

bool DialogWindow::FilterKeyboardMove(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Every key belongs to the move while it lasts; only these mean something.
        constexpr int kStep = 8; // pixels per arrow press
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            move(pos() + QPoint(-kStep, 0));
            break;
        case Qt::Key_Right:
            move(pos() + QPoint(kStep, 0));
            break;
        case Qt::Key_Up:
            move(pos() + QPoint(0, -kStep));
            break;
        case Qt::Key_Down:
            move(pos() + QPoint(0, kStep));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndKeyboardMove(true);
            break;
        case Qt::Key_Escape:
            EndKeyboardMove(false);
            break;
        default:
            break;
        }
        return true;
    }
    case QEvent::ShortcutOverride:
        event->accept(); // no access key fires while the window moves: the key press comes to us
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
        EndKeyboardMove(true);
        return true;
    default:
        return false;
    }
}

void DialogWindow::changeEvent(QEvent* event)
{
    // Leaving the window (another window activated, minimised) ends a move where it stands.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        EndKeyboardMove(true);
    else if (event->type() == QEvent::WindowStateChange && isMinimized())
        EndKeyboardMove(true);
    QDialog::changeEvent(event);
}

// --- The backend's dialog windows ----------------------------------------------------------------

void backend::DestroyDialogWindow(DialogWindow* window)
{
    if (window == nullptr)
        return;
    window->hide();
    delete window;
}

HWND backend::WindowHandle(const DialogWindow& window)
{
    return ToHwnd(const_cast<DialogWindow*>(&window));
}

void backend::PlaceDialogWindow(DialogWindow& window)
{
    // Centre: over the owner when it is shown normally, else in the work area of its monitor (the
    // primary monitor for an unowned dialog), and keep the window inside that work area. A Wayland
    // client cannot place its windows: there the compositor does.
    QWidget* owner = window.parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen && !IsWaylandPlatform()) {
        const QRect area = screen->availableGeometry();
        const QRect around
            = (owner && owner->isVisible() && !owner->isMinimized()) ? owner->frameGeometry() : area;
        QRect placed(QPoint(0, 0), window.size());
        placed.moveCenter(around.center());
        placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
        placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
        window.move(placed.topLeft());
    }
}

void backend::ShowDialogWindow(DialogWindow& window)
{
    window.show();
}

bool backend::IsMinimised(const DialogWindow& window)
{
    return window.isMinimized();
}

void backend::Minimise(DialogWindow& window)
{
    window.showMinimized();
}

void backend::Restore(DialogWindow& window)
{
    window.showNormal();
}

void backend::OpenSystemMenu(DialogWindow& window)
{
    window.ShowSystemMenu(window.mapToGlobal(QPoint(0, 0)));
}

void backend::BeginKeyboardMove(DialogWindow& window)
{
    window.BeginKeyboardMove();
}

void backend::PaintDefault(DialogWindow& window)
{
    window.PaintDefault();
}

void backend::SetWindowIcon(DialogWindow& window, HICON icon)
{
    // Qt keeps one icon per window and picks the size it needs from it.
    window.setWindowIcon(ToQIcon(icon));
}

ClientRect backend::ClientSize(const DialogWindow& window)
{
    const QRect client = window.contentsRect(); // below our own title bar, where there is one
    return {client.width(), client.height()};
}
