#include "platform/qt/DialogWindow.h"

#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/DialogUnits.h"
#include "platform/Icon.h"
#include "platform/SystemMenu.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/QtBridge.h"
#include "platform/qt/ValueText.h"
#include "platform/qt/Wayland.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <new>
#include <optional>

namespace {

WPARAM VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WPARAM>(qtKey);
    return 0xFF; // a key the system's code never asks about
}

Message ToKeyMessage(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    UINT keyState = 0;
    if (modifiers & Qt::ShiftModifier)
        keyState |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keyState |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        keyState |= MK_ALT;
    Message message;
    // With Alt held the host reports a system key, which dialog filters treat apart (Alt+Enter).
    message.message = (keyState & MK_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    message.wParam = VirtualKey(event.key());
    message.lParam = event.isAutoRepeat() ? KF_REPEAT_BIT : 0;
    message.keyState = keyState;
    return message;
}

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& t, bool owned)
{
    Qt::WindowFlags flags = (t.exStyle & WS_EX_APPWINDOW) || !owned ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if (t.style & WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (t.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {AverageCharWidth(alphabet), metrics.height()};
}

bool IsGroupBox(const ControlTemplate& c)
{
    return c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// For each control, the index of the smallest group box whose rectangle encloses the control's, or
// -1. Group boxes and push buttons stand alone: a screen reader gets a button from Qt's own
// interface, which knows nothing of groups.
std::vector<int> EnclosingGroups(std::span<const ControlTemplate> controls, const std::vector<QRect>& rects)
{
    std::vector<int> groups(controls.size(), -1);
    const auto area = [&rects](std::size_t i) { return rects[i].width() * rects[i].height(); };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind == ControlKind::Button)
            continue;
        for (std::size_t g = 0; g < controls.size(); ++g) {
            if (IsGroupBox(controls[g]) && rects[g].contains(rects[i])
                && (groups[i] == -1 || area(g) < area(static_cast<std::size_t>(groups[i]))))
                groups[i] = static_cast<int>(g);
        }
    }
    return groups;
}

// A control of the window; `group` is the group box that encloses it, or null. Its group is known
// before it shows any text, so that a screen reader's first look finds it in its group.
QWidget* BuildControl(const ControlTemplate& c, QWidget* window, QWidget* group)
{
    const QString text = c.text ? ToQString(c.text) : QString();
    const auto grouped = [group](auto* control) {
        if (group != nullptr)
            PlaceInGroup(*control, *group);
        return control;
    };
    switch (c.kind) {
    case ControlKind::Edit: {
        auto* edit = grouped(new QLineEdit(window));
        edit->setFrame((c.style & WS_BORDER) != 0);
        edit->setReadOnly((c.style & ES_READONLY) != 0);
        edit->setText(text);
        return edit;
    }
    case ControlKind::Static: {
        // Users expect to select and copy a value the program writes; labels stay plain.
        const bool value = ShowsAValue(c);
        auto* label = grouped(value ? new ValueText(window) : new QLabel(window));
        label->setTextFormat(Qt::PlainText);
        if (value)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if ((c.style & SS_TYPEMASK) == SS_ICON) {
            label->setPixmap(ToQIcon(backend::LoadIconResource(c.iconId)).pixmap(kStandardIconSize, kStandardIconSize));
        } else {
            label->setText(text);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
        }
        return label;
    }
    case ControlKind::Button: {
        if ((c.style & BS_TYPEMASK) == BS_GROUPBOX)
            return new QGroupBox(text, window);
        auto* button = new QPushButton(text, window);
        const bool isDefault = (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        // Plain push buttons must not become default on focus: Enter would click them.
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        return button;
    }
    }
    return nullptr;
}

} // namespace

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

DialogWindow* backend::CreateDialogWindow(CDialog& dialog, HWND owner)
{
    const DialogTemplate& t = dialog.GetTemplate();
    QWidget* ownerWidget = ToQWidget(owner);
    InstallAccessibleInterfaces();
    auto* window = new DialogWindow(dialog, ownerWidget, WindowFlagsFor(t, ownerWidget != nullptr));
    window->setWindowTitle(ToQString(t.caption ? t.caption : u""));
    const QFont font = DialogFont(t.fontName, t.pointSize);
    window->setFont(font);
    const DialogBaseUnits base = BaseUnitsOf(font);
    const PixelRect client = MapDialogRect(0, 0, t.cx, t.cy, base);
    const QPoint origin = AddOwnTitleBar(*window);
    if (const TitleBar* bar = TitleBar::Of(window))
        QObject::connect(bar, &TitleBar::MenuRequested, window, &DialogWindow::ShowSystemMenu);
    window->setFixedSize(origin.x() + client.width, origin.y() + client.height);

    // Every control is a child of the window, as the template has it (a user's style file matches
    // "QDialog > QLabel", a hidden group box hides nothing else); a screen reader finds a control
    // whose rectangle a group box encloses inside that group, through the accessible interfaces,
    // and says the group's title when the focus enters it.
    std::vector<QRect> rects;
    for (const ControlTemplate& c : t.controls) {
        const PixelRect r = MapDialogRect(c.x, c.y, c.cx, c.cy, base);
        if (c.kind == ControlKind::Static && (c.style & SS_TYPEMASK) == SS_ICON)
            rects.emplace_back(origin.x() + r.x, origin.y() + r.y, kStandardIconSize,
                kStandardIconSize); // takes the icon's own size
        else
            rects.emplace_back(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
    }
    const std::vector<int> groups = EnclosingGroups(t.controls, rects);
    std::vector<QWidget*> built(t.controls.size(), nullptr);
    // Group boxes first: they come after their controls in the template.
    for (std::size_t i = 0; i < built.size(); ++i)
        if (IsGroupBox(t.controls[i]))
            built[i] = BuildControl(t.controls[i], window, nullptr);

    QWidget* previousTabStop = nullptr;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        const int group = groups[i];
        if (built[i] == nullptr)
            built[i] = BuildControl(c, window, group == -1 ? nullptr : built[static_cast<std::size_t>(group)]);
        QWidget* widget = built[i];
        widget->setGeometry(rects[i]);
        if (c.name)
            widget->setObjectName(QString::fromLatin1(c.name));
        const bool tabStop = (c.style & WS_TABSTOP) != 0;
        if (c.kind == ControlKind::Edit || ShowsAValue(c))
            widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        else if (c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) != BS_GROUPBOX)
            widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
        else
            widget->setFocusPolicy(Qt::NoFocus);
        widget->setEnabled((c.style & WS_DISABLED) == 0);
        widget->setVisible((c.style & WS_VISIBLE) != 0);
        if (tabStop) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        if (c.id != -1)
            window->AddControl(c.id, widget);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int id = c.id;
            QObject::connect(button, &QPushButton::clicked, window, [window, id] {
                // The values the command changes are told to a screen reader, as a sighted user
                // sees them change wherever the focus is. Out of memory, the command still runs,
                // unannounced, and the shortage is reported as a handler's is: nothing may leave
                // here into Qt's event loop.
                const QPointer<DialogWindow> self(window);
                std::optional<CommandAnnouncement> announcement;
                try {
                    announcement.emplace(window->Controls());
                } catch (const std::bad_alloc&) {
                    window->Owner().ReportOutOfMemory();
                }
                window->Owner().SendMessage(WM_COMMAND, MakeCommandParam(id, BN_CLICKED));
                if (!announcement || !self || !self->isVisible())
                    return;
                try {
                    self->Announce(announcement->Text());
                } catch (const std::bad_alloc&) {
                    self->Owner().ReportOutOfMemory();
                }
            });
        }
    }
    SetAccessibleTree(*window, built);
    NameControlsAfterTheirLabels(built, NamingLabels(t.controls));
    // Template order is z-order with the first control on top; Qt stacks later siblings higher.
    for (auto it = built.rbegin(); it != built.rend(); ++it)
        (*it)->raise();
    window->SetControls(std::move(built));
    return window;
}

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

HWND backend::ActivePopup(HWND mainWindow)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? ToHwnd(modal) : mainWindow;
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

int backend::RunModal(DialogWindow& window)
{
    if (window.parentWidget() == nullptr) {
        // An unowned dialog disables no owner, so its run is not marked modal: window managers
        // would treat the program's main window as a dialog of nothing.
        QEventLoop loop;
        QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
        window.show();
        window.activateWindow(); // as a modal run would: typing goes to the new window
        loop.exec(QEventLoop::DialogExec);
        return -1; // the framework knows whether EndDialog ended it; else a quit
    }
    window.setResult(-1); // stays so when the loop is left without EndDialog (a quit)
    return window.exec();
}

void backend::EndModalRun(DialogWindow& window, int code)
{
    window.done(code);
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

// --- Controls ------------------------------------------------------------------------------------

backend::ControlClass backend::ClassOf(const DialogWindow& window, int id)
{
    QWidget* control = window.Control(id);
    if (control == nullptr)
        return ControlClass::None;
    if (qobject_cast<QLineEdit*>(control))
        return ControlClass::Edit;
    if (qobject_cast<QLabel*>(control))
        return ControlClass::Static;
    if (qobject_cast<QPushButton*>(control))
        return ControlClass::PushButton;
    return ControlClass::GroupBox;
}

int backend::FocusedControl(const DialogWindow& window)
{
    // The application's focus, which a key sent to a window that is not the active one follows.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &window)
        return 0;
    for (const auto& [id, control] : window.ControlsById())
        if (control == focus)
            return id;
    return 0;
}

std::u16string backend::ControlText(const DialogWindow& window, int id)
{
    QWidget* control = window.Control(id);
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        text = group->title();
    return ToU16(text);
}

void backend::SetControlText(DialogWindow& window, int id, std::u16string_view text)
{
    QWidget* control = window.Control(id);
    const QString value = ToQString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* result = dynamic_cast<ValueText*>(control))
        result->SetValue(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(value);
}

void backend::FocusControl(DialogWindow& window, int id)
{
    QWidget* control = window.Control(id);
    if (!control)
        return;
    control->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

void backend::ClickControl(DialogWindow& window, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(window.Control(id)))
        button->click();
}
