/*
 * Turns each res/ template into the bytes Windows is given and, read from the same template, the
 * plain values its windows are compared with.
 */
#include "dialog_templates.h"

#include "platform/win32/DialogTemplateEx.h"
#include "res/Templates.h"

namespace {

ExpectedDialog Expect(const DialogTemplate& dialog)
{
    ExpectedDialog expected {BuildDialogTemplateEx(dialog), dialog.caption, dialog.fontName, dialog.x, dialog.y,
        dialog.cx, dialog.cy, {}};
    // Template order is kept: the test pairs entry i with the i-th child window.
    for (const ControlTemplate& control : dialog.controls) {
        // Any kind but Edit and Static is expected as a Button.
        const char16_t* className = control.kind == ControlKind::Edit ? u"Edit"
            : control.kind == ControlKind::Static                      ? u"Static"
                                                                        : u"Button";
        expected.controls.push_back(
            {control.id, className, control.text, control.x, control.y, control.cx, control.cy, control.style});
    }
    return expected;
}

} // namespace

ExpectedDialog MainDialog()
{
    return Expect(kMainDialogTemplate);
}

ExpectedDialog AboutDialog()
{
    return Expect(kAboutDialogTemplate);
}
