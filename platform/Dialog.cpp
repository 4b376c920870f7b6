/*
 * Drives a dialog built from a template as a message-driven window, leaving the widgets to the
 * backend. DoModal and Create share one path that makes the window, initialises it and picks the
 * first focus; they part only at running a loop or just showing it. Later events enter through
 * SendMessage, which tries the message map first and DefaultHandling second. m_current points at
 * the message in progress so that Default can pass it on, while m_ended and m_endCode carry the
 * outcome from EndDialog back to DoModal. DestroyWindow must leave m_window null, because the
 * window-dependent members test it.
 */
#include "platform/Dialog.h"

#include "base/Exception.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/SystemMenu.h"
#include "platform/WinApp.h"

#include <new>

namespace {

char16_t AsciiUpper(char16_t c)
{
    // Only ASCII letters change, so u'c' gives u'C' while a digit or a Chinese character comes
    // back as it was.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

HWND HandleOf(const CDialog* dialog)
{
    // Null stands both for no dialog and for a dialog without a window, so callers need no test of
    // their own.
    return dialog && dialog->Window() ? backend::WindowHandle(*dialog->Window()) : nullptr;
}

// The application message box's caption and owner: the application's title, and the window an
// ownerless dialog gets too, the main window's last active pop-up.
AppBoxContext ApplicationBoxContext()
{
    AppBoxContext context;
    // The owner is looked up when a box is about to be shown, not stored, because the active
    // pop-up changes as dialogs open and close.
    context.owner = backend::ActivePopup(HandleOf(GetApp() ? GetApp()->m_pMainWnd : nullptr));
    if (GetApp())
        context.caption = GetApp()->GetTitle();
    return context;
}

} // namespace

// --- ExchangeContext ------------------------------------------------------------------------------

void ExchangeContext::PrepareEditCtrl(int id)
{
    m_idLastControl = id;
    m_bEditLastControl = true;
}

void ExchangeContext::Fail()
{
    // Id 0 means that no control was recorded yet, and then the focus stays where it is.
    if (m_idLastControl != 0)
        m_pDialog->GotoDlgCtrl(m_idLastControl);
    // ExchangeData catches this and returns false, which is what keeps OnOK from closing the
    // dialog.
    throw CUserException();
}

// --- CDialog ------------------------------------------------------------------------------------

CDialog::CDialog(const DialogTemplate& dialogTemplate, CDialog* parent)
    : m_template(dialogTemplate)
    , m_parent(parent)
{
    SetAppBoxContext(&ApplicationBoxContext);
}

CDialog::~CDialog()
{
    // Done here while CDialog's members still exist. Derived parts are already gone, so a message
    // sent during the teardown meets CDialog's own map and virtuals.
    DestroyWindow();
    // A window that was never made leaves the record for DestroyWindow to keep: it must not outlive
    // the dialog.
    if (GetApp() && GetApp()->m_pMainWnd == this)
        GetApp()->m_pMainWnd = nullptr;
}

const MessageMap* CDialog::GetThisMessageMap()
{
    // OnOK and OnCancel are virtual, so a call through these member pointers reaches a derived
    // class's override without a new map entry.
    static constexpr MessageMapEntry entries[] = {
        OnCommandEntry<&CDialog::OnOK>(IDOK),
        OnCommandEntry<&CDialog::OnCancel>(IDCANCEL),
    };
    static constexpr MessageMap map {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

void CDialog::WindowDeleter::operator()(DialogWindow* window) const
{
    backend::DestroyDialogWindow(window);
}

bool CDialog::CreateWindowFromTemplate()
{
    // An existing window is kept as it is and not initialised a second time.
    if (m_window)
        return true;
    // Cleared before the window exists, so that an EndDialog called during initialisation survives
    // and a reopened dialog does not report its previous result.
    m_ended = false;
    m_endCode = 0;

    // No parent given: the framework takes the main window as owner, or rather the modal box open
    // over it (its last active pop-up). The main window itself has no owner.
    HWND owner = HandleOf(m_parent);
    CDialog* mainWindow = GetApp() ? GetApp()->m_pMainWnd : nullptr;
    if (owner == nullptr && mainWindow != this)
        owner = backend::ActivePopup(HandleOf(mainWindow));

    // m_window stays null until the backend returns, so code called back during the build finds no
    // window yet.
    m_window.reset(backend::CreateDialogWindow(*this, owner));
    if (!m_window)
        return false;
    // Made before OnDialogInit runs, so that the initialisation can already change the menu
    // through GetSystemMenu.
    if (m_template.style & WS_SYSMENU) {
        m_systemMenu = std::make_unique<CSystemMenu>();
    }

    // OnDialogInit is called directly because its bool result is needed here; m_current is still
    // set, so Default works inside it as in any handler.
    Message init {WM_INITDIALOG, 0, 0, 0};
    const Message* saved = m_current;
    m_current = &init;
    // Stays true when OnDialogInit throws: the failure is reported, and the dialog opens with its
    // first tab stop focused.
    bool focusFirst = true;
    try {
        focusFirst = OnDialogInit();
    } catch (...) {
        ReportEscapedException(std::current_exception(), FailureBox::WindowProcedure);
    }
    m_current = saved;
    // OnDialogInit may itself have called DestroyWindow.
    if (!m_window)
        return false;

    if (focusFirst) {
        for (const ControlTemplate& c : m_template.controls) {
            // The mask compares three bits at once: tab stop and visible must be set, disabled
            // must be clear. A control with id -1 is passed over because focus is given by id.
            if ((c.style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)
                && c.id != -1) {
                GotoDlgCtrl(c.id);
                break;
            }
        }
    }
    backend::PlaceDialogWindow(*m_window);
    return true;
}

INT_PTR CDialog::DoModal()
{
    if (!CreateWindowFromTemplate())
        return -1;
    INT_PTR result = m_endCode;
    // When initialisation already ended the dialog, the loop is skipped and the code given to
    // EndDialog is returned. The loop's own code counts only if it stopped without EndDialog.
    if (!m_ended) {
        const int code = backend::RunModal(*m_window);
        result = m_ended ? m_endCode : code;
    }
    // After this the controls read as empty, so callers of DoModal must take their values from the
    // dialog's fields.
    DestroyWindow();
    return result;
}

bool CDialog::Create()
{
    if (!CreateWindowFromTemplate())
        return false;
    // A dialog ended during initialisation is not shown, yet its window exists until DestroyWindow
    // and the result is still true.
    if (!m_ended)
        backend::ShowDialogWindow(*m_window);
    return true;
}

void CDialog::DestroyWindow()
{
    if (!m_window)
        return;
    // Ownership moves to a local first: m_window is null while the backend tears the window down
    // at the end of this function, so a nested DestroyWindow returns at once. The menu and the
    // main window record are gone before that.
    const std::unique_ptr<DialogWindow, WindowDeleter> window = std::move(m_window);
    m_systemMenu.reset();
    if (GetApp() && GetApp()->m_pMainWnd == this)
        GetApp()->m_pMainWnd = nullptr;
}

void CDialog::EndDialog(int result)
{
    // The result is stored before the loop is told to stop, as DoModal reads it afterwards. The
    // window itself stays; a second call replaces the code.
    m_ended = true;
    m_endCode = result;
    if (m_window)
        backend::EndModalRun(*m_window, result);
}

LRESULT CDialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT keyState)
{
    const Message m {message, wParam, lParam, keyState};
    // Handlers send messages of their own, so the outer message is put back afterwards. Without
    // that, Default in the outer handler would read a pointer to a finished call's local.
    const Message* saved = m_current;
    m_current = &m;
    LRESULT result = 0;
    // The window procedure: whatever escapes a handler is reported here and the dialog carries on.
    try {
        if (!DispatchToMap(m, result))
            result = DefaultHandling(m);
    } catch (...) {
        ReportEscapedException(std::current_exception(), FailureBox::WindowProcedure);
    }
    m_current = saved;
    return result;
}

void CDialog::ReportOutOfMemory()
{
    ReportEscapedException(std::make_exception_ptr(CMemoryException()), FailureBox::WindowProcedure);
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
        // The low four bits are not part of the command: 0xF063 & 0xFFF0 gives 0xF060, which is
        // SC_CLOSE.
        switch (static_cast<UINT>(m.wParam) & 0xFFF0) {
        case SC_CLOSE:
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (m_window && (m_template.style & WS_MINIMIZEBOX))
                backend::Minimise(*m_window);
            return 0;
        case SC_RESTORE:
            if (m_window)
                backend::Restore(*m_window);
            return 0;
        case SC_KEYMENU:
            // Alt+Space; a dialog has no menu bar for the other keys to open.
            if (m_window && m.lParam == static_cast<LPARAM>(VK_SPACE))
                backend::OpenSystemMenu(*m_window);
            return 0;
        case SC_MOVE:
            // The window managers offer only a pointer-driven move, so the keyboard move is ours
            // (not on Wayland, where only the compositor places windows).
            if (m_window)
                backend::BeginKeyboardMove(*m_window);
            return 0;
        default:
            return 0;
        }
    // Closing goes by SendMessage at each stage, SC_CLOSE to WM_CLOSE to IDCANCEL to OnCancel, so
    // a derived map can step in at any of them.
    case WM_CLOSE:
        return SendMessage(WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED));
    case WM_ICONERASEBKGND:
        if (auto* painter = reinterpret_cast<DialogPainter*>(m.wParam))
            backend::EraseBackground(*painter);
        return 1;
    case WM_PAINT:
        if (m_window)
            backend::PaintDefault(*m_window);
        return 0;
    case WM_SETICON: {
        const bool big = m.wParam == ICON_BIG;
        auto icon = reinterpret_cast<HICON>(m.lParam);
        // Read before the slot is overwritten, since the sender gets the old icon back. Slot 1 is
        // the big icon; setting the small one while a big one exists leaves the window's icon
        // unchanged.
        const LRESULT previous = reinterpret_cast<LRESULT>(m_icons[big ? 1 : 0]);
        m_icons[big ? 1 : 0] = icon;
        // One icon per window, the big one when there is one: the system picks each size from it.
        if (m_window)
            backend::SetWindowIcon(*m_window, m_icons[1] ? m_icons[1] : m_icons[0]);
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
    // Fields are written one by one, so when the third box fails on saving, the first two fields
    // already hold their new values.
    ExchangeContext context(*this, save);
    try {
        FieldExchange(context);
        return true;
    } catch (...) {
        ReportEscapedException(std::current_exception(), FailureBox::Exchange);
    }
    return false;
}

bool CDialog::FilterDialogMessage(const Message& message)
{
    if (message.message != WM_KEYDOWN || !m_window)
        return false;
    // The command goes to the main window's map first and, if unhandled there, through
    // DefaultHandling to the application. F1 with a modifier is not taken.
    if (message.wParam == VK_F1 && message.keyState == 0) {
        CDialog* main = GetApp() ? GetApp()->m_pMainWnd : nullptr;
        (main ? main : this)->SendMessage(WM_COMMAND, MakeCommandParam(static_cast<int>(ID_HELP), 0));
        return true;
    }
    // A focused button's access key works without Alt, as on the host.
    if (message.keyState == 0 && message.wParam >= 'A' && message.wParam <= 'Z') {
        const int focused = backend::FocusedControl(*m_window);
        if (focused != 0 && backend::ClassOf(*m_window, focused) == backend::ControlClass::PushButton) {
            const std::u16string text = backend::ControlText(*m_window, focused);
            // Only the first ampersand counts. For "&Close" it is at 0 and the next character
            // matches key C; an ampersand at the very end has no key.
            const std::size_t amp = text.find(u'&');
            if (amp != std::u16string::npos && amp + 1 < text.size()
                && AsciiUpper(text[amp + 1]) == static_cast<char16_t>(message.wParam)) {
                backend::ClickControl(*m_window, focused);
                return true;
            }
        }
    }
    return false;
}

bool CDialog::HasDlgItem(int id) const
{
    return m_window && backend::ClassOf(*m_window, id) != backend::ControlClass::None;
}

bool CDialog::IsEditControl(int id) const
{
    return m_window && backend::ClassOf(*m_window, id) == backend::ControlClass::Edit;
}

std::u16string CDialog::GetDlgItemText(int id, int maxChars) const
{
    // A negative limit means the whole text, 0 gives an empty one; the count is in char16_t units.
    std::u16string text = m_window ? backend::ControlText(*m_window, id) : std::u16string();
    if (maxChars >= 0 && text.size() > static_cast<std::size_t>(maxChars))
        text.resize(static_cast<std::size_t>(maxChars));
    return text;
}

void CDialog::SetDlgItemText(int id, std::u16string_view text)
{
    if (m_window)
        backend::SetControlText(*m_window, id, text);
}

void CDialog::GotoDlgCtrl(int id)
{
    if (m_window)
        backend::FocusControl(*m_window, id);
}

int CDialog::MessageBox(std::u16string_view text, std::u16string_view caption, UINT type)
{
    return backend::ShowMessageBox(HandleOf(this), text, caption, type);
}

bool CDialog::IsIconic() const
{
    return m_window && backend::IsMinimised(*m_window);
}

ClientRect CDialog::GetClientRect() const
{
    if (!m_window)
        return {};
    return backend::ClientSize(*m_window);
}

void CDialog::SetIcon(HICON icon, bool bigIcon)
{
    // Sent as a message so that a derived map can see the change.
    SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

HICON CDialog::GetIcon(bool bigIcon) const
{
    return m_icons[bigIcon ? 1 : 0];
}

CSystemMenu* CDialog::GetSystemMenu()
{
    // The dialog keeps ownership, and the pointer dies with DestroyWindow.
    return m_systemMenu.get();
}
