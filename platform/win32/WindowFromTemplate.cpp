// The Win32 backend's dialog window made from its template: what platform/Backend.h declares of it,
// on the system half in NativeDialog.h and DialogTemplateEx.h. No system header here.

#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/win32/DialogTemplateEx.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/NativeDialog.h"

#include <memory>
#include <vector>

DialogWindow* backend::CreateDialogWindow(CDialog& dialog, HWND owner)
{
    auto window = std::make_unique<DialogWindow>(dialog);
    const DialogTemplate& t = dialog.GetTemplate();
    // A value the program writes is made a read-only edit box dressed as a static (no border, the
    // dialog's background, no tab stop), so that a user can select and copy it as on Linux.
    std::vector<ControlTemplate> controls(t.controls.begin(), t.controls.end());
    std::vector<int> valueBoxes;
    for (ControlTemplate& c : controls) {
        if (!ShowsAValue(c))
            continue;
        c.kind = ControlKind::Edit;
        c.style = (c.style & (WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_GROUP)) | ES_LEFT | ES_AUTOHSCROLL
            | ES_READONLY;
        valueBoxes.push_back(c.id);
    }
    DialogTemplate made = t;
    made.controls = controls;
    window->m_window
        = win32::MakeDialog(BuildDialogTemplateEx(made), Native(owner), *window, std::move(valueBoxes));
    if (!window->m_window)
        return nullptr;
    // Template order puts the edit boxes before their labels; screen readers want each label next.
    win32::PutLabelsBefore(window->m_window, NamingLabels(t.controls));
    return window.release();
}
