// res/'s dialog templates built as extended dialog templates and created by Windows itself: each
// control is there in template order (the tab and z-order), of its class, with its id, text and
// style, where its dialog units put it in the template's font. Needs a display (an X server).

#include "dialog_templates.h"

#include <windows.h>

#include "narrow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string WindowText(HWND window)
{
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return std::u16string(text, text + lstrlenW(text));
}

std::u16string ClassName(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return std::u16string(name, name + lstrlenW(name));
}

INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

void CheckCreated(const ExpectedDialog& expected)
{
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
        reinterpret_cast<LPCDLGTEMPLATEW>(expected.dialogTemplate.data()), nullptr, DialogProc, 0);
    ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
    EXPECT_EQ(Narrow(WindowText(dialog)), Narrow(expected.caption));
    EXPECT_EQ(WindowText(dialog), expected.caption);

    // The template's font: its face, as the template names it.
    LOGFONTW font {};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
    EXPECT_EQ(std::u16string(font.lfFaceName, font.lfFaceName + lstrlenW(font.lfFaceName)), expected.fontName);

    RECT client {0, 0, expected.cx, expected.cy};
    MapDialogRect(dialog, &client);
    RECT actual {};
    GetClientRect(dialog, &actual);
    EXPECT_EQ(actual.right, client.right);
    EXPECT_EQ(actual.bottom, client.bottom);

    HWND child = GetWindow(dialog, GW_CHILD);
    for (std::size_t i = 0; i < expected.controls.size(); ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const ExpectedControl& control = expected.controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + Narrow(control.text) + ")");
        ASSERT_NE(child, nullptr) << "missing";
        EXPECT_EQ(GetDlgCtrlID(child), control.id);
        if (control.id > 0) {
            EXPECT_EQ(GetDlgItem(dialog, control.id), child);
        }
        EXPECT_EQ(Narrow(ClassName(child)), Narrow(control.className));
        const bool icon = control.className == u"Static" && (control.style & SS_TYPEMASK) == SS_ICON;
        if (!icon) {
            EXPECT_EQ(WindowText(child), control.text) << Narrow(WindowText(child));
        }
        // The style as the template gives it (dialogs draw an edit box's border as a sunken
        // edge of their own).
        const auto style = static_cast<std::uint32_t>(GetWindowLongW(child, GWL_STYLE));
        const std::uint32_t wanted = control.className == u"Edit" ? control.style & ~WS_BORDER : control.style;
        EXPECT_EQ(style & wanted, wanted) << std::hex << style << " " << wanted;

        // The place and the size in pixels, each converted on its own as the dialog manager does.
        RECT place {control.x, control.y, control.cx, control.cy};
        MapDialogRect(dialog, &place);
        RECT where {};
        GetWindowRect(child, &where);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&where), 2);
        EXPECT_EQ(where.left, place.left);
        EXPECT_EQ(where.top, place.top);
        if (icon) {
            EXPECT_GT(where.right - where.left, 0); // the icon's own size
            continue;
        }
        EXPECT_EQ(where.right - where.left, place.right);
        EXPECT_EQ(where.bottom - where.top, place.bottom);
    }
    EXPECT_EQ(child, nullptr) << "more controls than the template holds";
    DestroyWindow(dialog);
}

TEST(DialogTemplate, MainDialog)
{
    CheckCreated(MainDialog());
}

TEST(DialogTemplate, AboutBox)
{
    CheckCreated(AboutDialog());
}

} // namespace
