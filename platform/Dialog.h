#pragma once
// CDialog: a dialog built from a template, run modally (or created modeless for tests), with its
// message map, its data exchange and the framework's catch-and-report of escaped exceptions. The
// window and its controls are the backend's (platform/Backend.h); this header names no toolkit.

#include "platform/DialogTemplate.h"
#include "platform/DialogUnits.h"
#include "platform/MessageMap.h"

#include <memory>
#include <string>
#include <string_view>

class CDialog;
class CSystemMenu;
class DialogWindow;

inline constexpr WPARAM MakeCommandParam(int id, UINT code)
{
    return (static_cast<WPARAM>(code) << 16) | (static_cast<WPARAM>(id) & 0xFFFF);
}

// One whole data exchange of a dialog, in one direction (Exchange.h has its steps).
class ExchangeContext {
public:
    ExchangeContext(CDialog& dialog, bool save)
        : m_bSave(save)
        , m_pDialog(&dialog)
    {
    }

    // Records the control now exchanged, so that a failure can put the focus back on it.
    void PrepareEditCtrl(int id);
    // Moves the focus to the recorded control (whole text selected) and ends the exchange.
    [[noreturn]] void Fail();

    const bool m_bSave;
    CDialog* const m_pDialog;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

class CDialog : public CCmdTarget {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, CDialog* parent = nullptr);
    ~CDialog() override;

    // Creates the window, initialises it, shows it and runs its modal loop until EndDialog.
    // Returns the end code, or -1 when the window could not be created.
    INT_PTR DoModal();
    // Creates, initialises and shows the window without a loop of its own (tests drive it).
    bool Create();
    void DestroyWindow();
    void EndDialog(int result);
    [[nodiscard]] bool HasWindow() const { return m_window != nullptr; }
    // The end code given to EndDialog since the window was created, or 0.
    [[nodiscard]] int GetEndCode() const { return m_endCode; }
    // Whether EndDialog was called since the window was created: its modal run is ending.
    [[nodiscard]] bool HasEnded() const { return m_ended; }

    // Boxes to fields (save) or fields to boxes; false when a read stopped or a failure was reported.
    bool ExchangeData(bool save);

    // Sends a message through this dialog's window procedure: map lookup, else default handling,
    // with whatever escapes a handler caught and reported.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, UINT keyState = 0);
    // Reports memory running out in a backend's own work around a message (outside any handler),
    // as the window procedure reports it from a handler.
    void ReportOutOfMemory();

    [[nodiscard]] const DialogTemplate& GetTemplate() const { return m_template; }
    [[nodiscard]] CDialog* GetParent() const { return m_parent; }

    // Controls, addressed by id.
    [[nodiscard]] bool HasDlgItem(int id) const;
    [[nodiscard]] bool IsEditControl(int id) const;
    [[nodiscard]] std::u16string GetDlgItemText(int id, int maxChars = -1) const;
    void SetDlgItemText(int id, std::u16string_view text);
    void GotoDlgCtrl(int id); // focus, and the whole text selected for an edit box
    int MessageBox(std::u16string_view text, std::u16string_view caption, UINT type);

    // Window state.
    [[nodiscard]] bool IsIconic() const;
    [[nodiscard]] ClientRect GetClientRect() const;
    void SetIcon(HICON icon, bool bigIcon);
    [[nodiscard]] HICON GetIcon(bool bigIcon) const;
    // The window's own system menu, or null when the window has none (no WS_SYSMENU, no window).
    CSystemMenu* GetSystemMenu();

    // The backend's window of this dialog, or null (for the framework, the backend and its tests).
    [[nodiscard]] DialogWindow* Window() const { return m_window.get(); }

    // Offered every key press meant for the dialog or its controls before any control sees it;
    // true consumes it. The base gives the standard dialog keyboard interface and F1 for help.
    virtual bool FilterDialogMessage(const Message& message);

protected:
    virtual void FieldExchange(ExchangeContext& context);
    // Runs the exchange towards the boxes. True: the framework focuses the first tab stop.
    virtual bool OnDialogInit();
    virtual void OnOK();
    virtual void OnCancel();
    void OnClose();
    void OnPaint();
    // The host's handling of the message now being dispatched.
    LRESULT Default();

    static const MessageMap* GetThisMessageMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    struct WindowDeleter {
        void operator()(DialogWindow* window) const;
    };

    bool CreateWindowFromTemplate();
    LRESULT DefaultHandling(const Message& message);

    const DialogTemplate& m_template;
    CDialog* m_parent;
    std::unique_ptr<DialogWindow, WindowDeleter> m_window;
    std::unique_ptr<CSystemMenu> m_systemMenu;
    HICON m_icons[2] = {nullptr, nullptr};
    const Message* m_current = nullptr;
    int m_endCode = 0;
    bool m_ended = false;
};
