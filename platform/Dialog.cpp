#include "platform/Dialog.h"

#include "platform/Accessibility.h"
#include "platform/DialogUnits.h"
#include "platform/DialogWindow.h"
#include "platform/Exception.h"
#include "platform/Exchange.h"
#include "platform/Icon.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"
#include "platform/SystemMenu.h"
#include "platform/ValueText.h"
#include "platform/Wayland.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <new>
#include <optional>

void EraseIconBackground(WPARAM painterHandle); // PaintDC.cpp

namespace {

constexpr char16_t kInternalError[] = u"内部应用程序出错。";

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

// A static text that the template leaves empty and the code addresses by id is where the program
// writes a value (a result): users expect to select and copy it. Labels and captions stay plain.
bool ShowsAValue(const ControlTemplate& c)
{
    return c.kind == ControlKind::Static && c.id != -1 && (c.style & SS_TYPEMASK) != SS_ICON
        && (c.text == nullptr || *c.text == u'\0');
}

bool IsGroupBox(const ControlTemplate& c)
{
    return c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// For each control, the index of the smallest group box whose rectangle encloses the control's, or
// -1. Group boxes themselves stand alone.
std::vector<int> EnclosingGroups(std::span<const ControlTemplate> controls, const std::vector<QRect>& rects)
{
    std::vector<int> groups(controls.size(), -1);
    const auto area = [&rects](std::size_t i) { return rects[i].width() * rects[i].height(); };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (IsGroupBox(controls[i]))
            continue;
        for (std::size_t g = 0; g < controls.size(); ++g) {
            if (IsGroupBox(controls[g]) && rects[g].contains(rects[i])
                && (groups[i] == -1 || area(g) < area(static_cast<std::size_t>(groups[i]))))
                groups[i] = static_cast<int>(g);
        }
    }
    return groups;
}

QWidget* BuildControl(const ControlTemplate& c, QWidget* parent)
{
    const QString text = c.text ? ToQString(c.text) : QString();
    switch (c.kind) {
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame((c.style & WS_BORDER) != 0);
        edit->setReadOnly((c.style & ES_READONLY) != 0);
        edit->setText(text);
        return edit;
    }
    case ControlKind::Static: {
        const bool value = ShowsAValue(c);
        auto* label = value ? new ValueText(parent) : new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        if (value)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if ((c.style & SS_TYPEMASK) == SS_ICON) {
            label->setPixmap(ToQIcon(LoadIcon(c.iconId)).pixmap(kStandardIconSize, kStandardIconSize));
        } else {
            label->setText(text);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
        }
        return label;
    }
    case ControlKind::Button: {
        if ((c.style & BS_TYPEMASK) == BS_GROUPBOX)
            return new QGroupBox(text, parent);
        auto* button = new QPushButton(text, parent);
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

// --- CDialog ------------------------------------------------------------------------------------

CDialog::CDialog(const DialogTemplate& dialogTemplate, CDialog* parent)
    : m_template(dialogTemplate)
    , m_parent(parent)
{
}

CDialog::~CDialog()
{
    DestroyWindow();
}

const MessageMap* CDialog::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnCommandEntry<&CDialog::OnOK>(IDOK),
        OnCommandEntry<&CDialog::OnCancel>(IDCANCEL),
    };
    static constexpr MessageMap map {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

bool CDialog::CreateWindowFromTemplate()
{
    if (m_window)
        return true;
    m_ended = false;
    m_endCode = 0;

    // No parent given: the framework takes the main window as owner, or rather the modal box open
    // over it (its last active pop-up). The main window itself has no owner.
    QWidget* ownerWidget = m_parent && m_parent->m_window ? m_parent->m_window.get() : nullptr;
    CDialog* mainWindow = GetApp() ? GetApp()->m_pMainWnd : nullptr;
    if (ownerWidget == nullptr && mainWindow != this) {
        ownerWidget = QApplication::activeModalWidget();
        if (ownerWidget == nullptr && mainWindow != nullptr)
            ownerWidget = mainWindow->m_window.get();
    }

    InstallAccessibleInterfaces();
    auto window = std::make_unique<DialogWindow>(
        *this, ownerWidget, WindowFlagsFor(m_template, ownerWidget != nullptr));
    window->setWindowTitle(ToQString(m_template.caption ? m_template.caption : u""));
    const QFont font = DialogFont(m_template.fontName, m_template.pointSize);
    window->setFont(font);
    const DialogBaseUnits base = BaseUnitsOf(font);
    const PixelRect client = MapDialogRect(0, 0, m_template.cx, m_template.cy, base);
    const QPoint origin = AddOwnTitleBar(*window);
    window->setFixedSize(origin.x() + client.width, origin.y() + client.height);

    // A control whose rectangle a group box encloses is built inside that group, as the user sees
    // it: a screen reader then finds it there, and says the group's title when the focus enters it.
    std::vector<QRect> rects;
    for (const ControlTemplate& c : m_template.controls) {
        const PixelRect r = MapDialogRect(c.x, c.y, c.cx, c.cy, base);
        if (c.kind == ControlKind::Static && (c.style & SS_TYPEMASK) == SS_ICON)
            rects.emplace_back(origin.x() + r.x, origin.y() + r.y, kStandardIconSize,
                kStandardIconSize); // takes the icon's own size
        else
            rects.emplace_back(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
    }
    const std::vector<int> groups = EnclosingGroups(m_template.controls, rects);
    std::vector<QWidget*> built(m_template.controls.size(), nullptr);
    // Group boxes first: they come after their controls in the template.
    for (std::size_t i = 0; i < built.size(); ++i)
        if (IsGroupBox(m_template.controls[i]))
            built[i] = BuildControl(m_template.controls[i], window.get());

    QWidget* previousTabStop = nullptr;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const ControlTemplate& c = m_template.controls[i];
        const int group = groups[i];
        QWidget* parent = group == -1 ? window.get() : built[static_cast<std::size_t>(group)];
        if (built[i] == nullptr)
            built[i] = BuildControl(c, parent);
        QWidget* widget = built[i];
        widget->setGeometry(
            group == -1 ? rects[i] : rects[i].translated(-rects[static_cast<std::size_t>(group)].topLeft()));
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
            QObject::connect(button, &QPushButton::clicked, window.get(), [this, id] {
                // The values the command changes are told to a screen reader, as a sighted user
                // sees them change wherever the focus is. Out of memory, the command still runs,
                // unannounced, and the shortage is reported as a handler's is: nothing may leave
                // here into Qt's event loop.
                const auto reportShortage = [this] {
                    ReportException(
                        CMemoryException().GetErrorMessage(), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
                };
                std::optional<CommandAnnouncement> announcement;
                try {
                    announcement.emplace(m_window->Controls());
                } catch (const std::bad_alloc&) {
                    reportShortage();
                }
                SendMessage(WM_COMMAND, MakeCommandParam(id, BN_CLICKED));
                if (!announcement || !m_window || !m_window->isVisible())
                    return;
                try {
                    m_window->Announce(announcement->Text());
                } catch (const std::bad_alloc&) {
                    reportShortage();
                }
            });
        }
    }
    NameControlsAfterTheirLabels(built);
    // Template order is z-order with the first control on top; Qt stacks later siblings higher.
    for (auto it = built.rbegin(); it != built.rend(); ++it)
        (*it)->raise();
    window->SetControls(std::move(built));

    m_window = std::move(window);
    if (m_template.style & WS_SYSMENU) {
        m_systemMenu = std::make_unique<CSystemMenu>();
    }

    Message init {WM_INITDIALOG, 0, 0, 0};
    const Message* saved = m_current;
    m_current = &init;
    bool focusFirst = true;
    try {
        focusFirst = OnDialogInit();
    } catch (const CUserException&) {
    } catch (const CException& e) {
        const std::u16string text = e.GetErrorMessage();
        ReportException(text.empty() ? kInternalError : text, MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        ReportException(u"内存不足。", MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    }
    m_current = saved;
    if (!m_window)
        return false;

    if (focusFirst) {
        for (const ControlTemplate& c : m_template.controls) {
            if ((c.style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)
                && c.id != -1) {
                GotoDlgCtrl(c.id);
                break;
            }
        }
    }

    // Centre: over the owner when it is shown normally, else in the work area of its monitor (the
    // primary monitor for an unowned dialog), and keep the window inside that work area. A Wayland
    // client cannot place its windows: there the compositor does.
    QWidget* owner = m_window->parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen && !IsWaylandPlatform()) {
        const QRect area = screen->availableGeometry();
        const QRect around
            = (owner && owner->isVisible() && !owner->isMinimized()) ? owner->frameGeometry() : area;
        QRect placed(QPoint(0, 0), m_window->size());
        placed.moveCenter(around.center());
        placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
        placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
        m_window->move(placed.topLeft());
    }
    return true;
}

INT_PTR CDialog::DoModal()
{
    if (!CreateWindowFromTemplate())
        return -1;
    INT_PTR result = m_endCode;
    if (!m_ended) {
        if (m_window->parentWidget() == nullptr) {
            // An unowned dialog disables no owner, so its run is not marked modal: window managers
            // would treat the program's main window as a dialog of nothing.
            QEventLoop loop;
            QObject::connect(m_window.get(), &QDialog::finished, &loop, &QEventLoop::quit);
            m_window->show();
            m_window->activateWindow(); // as a modal run would: typing goes to the new window
            loop.exec(QEventLoop::DialogExec);
            result = m_ended ? m_endCode : -1; // left without EndDialog: a quit
        } else {
            m_window->setResult(-1); // stays so when the loop is left without EndDialog (a quit)
            const int code = m_window->exec();
            result = m_ended ? m_endCode : code;
        }
    }
    DestroyWindow();
    return result;
}

bool CDialog::Create()
{
    if (!CreateWindowFromTemplate())
        return false;
    if (!m_ended)
        m_window->show();
    return true;
}

void CDialog::DestroyWindow()
{
    if (!m_window)
        return;
    std::unique_ptr<DialogWindow> window = std::move(m_window);
    m_systemMenu.reset();
    window->hide();
    if (GetApp() && GetApp()->m_pMainWnd == this)
        GetApp()->m_pMainWnd = nullptr;
}

void CDialog::EndDialog(int result)
{
    m_ended = true;
    m_endCode = result;
    if (m_window)
        m_window->done(result);
}

LRESULT CDialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT keyState)
{
    const Message m {message, wParam, lParam, keyState};
    const Message* saved = m_current;
    m_current = &m;
    LRESULT result = 0;
    // The window procedure: whatever escapes a handler is reported here and the dialog carries on.
    try {
        if (!DispatchToMap(m, result))
            result = DefaultHandling(m);
    } catch (const CUserException&) {
    } catch (const CMemoryException& e) {
        ReportException(e.GetErrorMessage(), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    } catch (const CException& e) {
        const std::u16string text = e.GetErrorMessage();
        ReportException(text.empty() ? kInternalError : text, MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        ReportException(CMemoryException().GetErrorMessage(), MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    } catch (...) {
        ReportException(kInternalError, MB_ICONERROR);
    }
    m_current = saved;
    return result;
}

void CDialog::ReportException(std::u16string_view text, UINT type)
{
    try {
        AppMessageBox(text, type);
    } catch (...) {
        // Reporting itself failed (memory); there is nobody left to tell.
    }
}

LRESULT CDialog::Default()
{
    return m_current ? DefaultHandling(*m_current) : 0;
}

LRESULT CDialog::DefaultHandling(const Message& m)
{
    switch (m.message) {
    case WM_COMMAND: {
        // Commands nobody in the dialog handles go on to the application (F1's help command).
        LRESULT result = 0;
        if (CWinApp* app = GetApp())
            app->DispatchToMap(m, result);
        return result;
    }
    case WM_SYSCOMMAND:
        switch (static_cast<UINT>(m.wParam) & 0xFFF0) {
        case SC_CLOSE:
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (m_window && (m_template.style & WS_MINIMIZEBOX))
                m_window->showMinimized();
            return 0;
        case SC_RESTORE:
            if (m_window)
                m_window->showNormal();
            return 0;
        case SC_KEYMENU:
            // Alt+Space; a dialog has no menu bar for the other keys to open.
            if (m_window && m.lParam == static_cast<LPARAM>(VK_SPACE))
                m_window->ShowSystemMenu(m_window->mapToGlobal(QPoint(0, 0)));
            return 0;
        case SC_MOVE:
            // The window managers offer only a pointer-driven move, so the keyboard move is ours
            // (not on Wayland, where only the compositor places windows).
            if (m_window)
                m_window->BeginKeyboardMove();
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        return SendMessage(WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED));
    case WM_ICONERASEBKGND:
        EraseIconBackground(m.wParam);
        return 1;
    case WM_PAINT:
        if (m_window)
            m_window->PaintDefault();
        return 0;
    case WM_SETICON: {
        const bool big = m.wParam == ICON_BIG;
        auto icon = reinterpret_cast<HICON>(m.lParam);
        const LRESULT previous = reinterpret_cast<LRESULT>(m_icons[big ? 1 : 0]);
        m_icons[big ? 1 : 0] = icon;
        // Qt keeps one icon per window and picks the size it needs from it.
        if (m_window)
            m_window->setWindowIcon(ToQIcon(m_icons[1] ? m_icons[1] : m_icons[0]));
        return previous;
    }
    default:
        return 0;
    }
}

void CDialog::OnPaint()
{
    Default();
}

void CDialog::OnClose()
{
    Default();
}

void CDialog::OnOK()
{
    if (!ExchangeData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::OnDialogInit()
{
    ExchangeData(false);
    return true;
}

void CDialog::FieldExchange(ExchangeContext&)
{
}

bool CDialog::ExchangeData(bool save)
{
    ExchangeContext context(*this, save);
    try {
        FieldExchange(context);
        return true;
    } catch (const CUserException&) {
        return false;
    } catch (const CException& e) {
        const std::u16string text = e.GetErrorMessage();
        ReportException(text.empty() ? kInternalError : text, MB_ICONEXCLAMATION);
    } catch (const std::bad_alloc&) {
        ReportException(CMemoryException().GetErrorMessage(), MB_ICONEXCLAMATION);
    }
    return false;
}

bool CDialog::FilterDialogMessage(const Message& message)
{
    if (message.message != WM_KEYDOWN || !m_window)
        return false;
    if (message.wParam == VK_F1 && message.keyState == 0) {
        CDialog* main = GetApp() ? GetApp()->m_pMainWnd : nullptr;
        (main ? main : this)->SendMessage(WM_COMMAND, MakeCommandParam(static_cast<int>(ID_HELP), 0));
        return true;
    }
    // A focused button's access key works without Alt, as on the host.
    if (message.keyState == 0 && message.wParam >= 'A' && message.wParam <= 'Z') {
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            button && button->window() == m_window.get()) {
            const QString text = button->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < text.size()
                && text.at(amp + 1).toUpper() == QChar(static_cast<char16_t>(message.wParam))) {
                button->click();
                return true;
            }
        }
    }
    return false;
}

bool CDialog::HasDlgItem(int id) const
{
    return m_window && m_window->Control(id) != nullptr;
}

bool CDialog::IsEditControl(int id) const
{
    return m_window && qobject_cast<QLineEdit*>(m_window->Control(id)) != nullptr;
}

std::u16string CDialog::GetDlgItemText(int id, int maxChars) const
{
    QWidget* control = m_window ? m_window->Control(id) : nullptr;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        text = group->title();
    if (maxChars >= 0 && text.size() > maxChars)
        text.truncate(maxChars);
    return ToU16(text);
}

void CDialog::SetDlgItemText(int id, std::u16string_view text)
{
    QWidget* control = m_window ? m_window->Control(id) : nullptr;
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

void CDialog::GotoDlgCtrl(int id)
{
    QWidget* control = m_window ? m_window->Control(id) : nullptr;
    if (!control)
        return;
    control->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

int CDialog::MessageBox(std::u16string_view text, std::u16string_view caption, UINT type)
{
    return ShowMessageBox(m_window.get(), text, caption, type);
}

bool CDialog::IsIconic() const
{
    return m_window && m_window->isMinimized();
}

ClientRect CDialog::GetClientRect() const
{
    if (!m_window)
        return {};
    const QRect client = m_window->contentsRect(); // below our own title bar, where there is one
    return {client.width(), client.height()};
}

void CDialog::SetIcon(HICON icon, bool bigIcon)
{
    SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

HICON CDialog::GetIcon(bool bigIcon) const
{
    return m_icons[bigIcon ? 1 : 0];
}

CSystemMenu* CDialog::GetSystemMenu()
{
    return m_systemMenu.get();
}
