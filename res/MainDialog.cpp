/*
 * Holds the main dialog as constant data: a table of controls and the template that adds title,
 * font, size and window styles. Fields and the convert button come first in the table, frames and
 * captions after them. On Windows, CreateDialogWindow works on a copy of a template's controls and
 * puts the naming labels before their edit boxes once the window exists.
 */
#include "res/Templates.h"
#include "res/resource.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_AUTOHSCROLL lets text run past the box's width; without it typing would stop at the edge.
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Without SS_NOPREFIX, an ampersand in a label's text underlines the next character instead of
// showing.
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;
// A group box only draws a frame; the controls in it are its siblings, placed in dialog
// coordinates. The first frame spans y 7 to 114, and the seconds box inside ends at 108.
constexpr DWORD kGroup = kChild | BS_GROUPBOX;

// Template order is tab order and z-order.
// One control a row, as the template reads: clang-format would break the long rows.
// clang-format off
constexpr ControlTemplate kControls[] = {
    { ControlKind::Edit, IDC_EDIT_YEAR, "IDC_EDIT_YEAR", u"", 51, 21, 73, 12, kEdit },
    { ControlKind::Edit, IDC_EDIT_MONTH, "IDC_EDIT_MONTH", u"", 51, 36, 73, 12, kEdit },
    { ControlKind::Edit, IDC_EDIT_DAY, "IDC_EDIT_DAY", u"", 51, 51, 73, 12, kEdit },
    { ControlKind::Edit, IDC_EDIT_HOUR, "IDC_EDIT_HOUR", u"", 51, 66, 73, 12, kEdit },
    { ControlKind::Edit, IDC_EDIT_MINUTE, "IDC_EDIT_MINUTE", u"", 51, 81, 73, 12, kEdit },
    { ControlKind::Edit, IDC_EDIT_SECOND, "IDC_EDIT_SECOND", u"", 51, 96, 73, 12, kEdit },
    { ControlKind::Edit, IDC_EDIT_REVERSE_TIMESTAMP, "IDC_EDIT_REVERSE_TIMESTAMP", u"", 205, 33, 73, 12, kEdit },
    { ControlKind::Button, IDC_BUTTON_CONVERT, "IDC_BUTTON_CONVERT", u"转换(&T)", 310, 11, 62, 165, kChild | WS_TABSTOP | BS_PUSHBUTTON },
    { ControlKind::Edit, IDC_EDIT_TIMESTAMP, "IDC_EDIT_TIMESTAMP", u"", 51, 133, 73, 12, kEdit },
    { ControlKind::Static, IDC_STATIC_TIME, "IDC_STATIC_TIME", u"", 51, 160, 95, 9, kLabel },
    { ControlKind::Static, IDC_STATIC_REVERSE_TIME, "IDC_STATIC_REVERSE_TIME", u"", 205, 67, 95, 8, kLabel },
    { ControlKind::Button, -1, nullptr, u"待转换时间", 7, 7, 142, 107, kGroup },
    { ControlKind::Static, -1, nullptr, u"年", 21, 23, 9, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"月", 21, 38, 9, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"日", 21, 53, 9, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"时", 21, 68, 9, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"分", 21, 83, 9, 8, kLabel },
    { ControlKind::Button, -1, nullptr, u"转换结果", 7, 119, 142, 58, kGroup },
    { ControlKind::Static, -1, nullptr, u"时间戳", 15, 136, 25, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"对应时间", 15, 160, 33, 8, kLabel },
    { ControlKind::Button, -1, nullptr, u"反向转换", 157, 7, 146, 169, kGroup },
    { ControlKind::Static, -1, nullptr, u"时间戳", 163, 35, 25, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"对应时间", 163, 67, 33, 8, kLabel },
    { ControlKind::Static, -1, nullptr, u"秒", 21, 98, 9, 8, kLabel },
};
// clang-format on

} // namespace

// Sizes are in dialog units, which scale with the font, so another face or point size resizes the
// whole layout. The button ends at 310 + 62 = 372, 7 short of the width.
const DialogTemplate kMainDialogTemplate {
    IDD_MAIN,
    u"zov-oziror",
    u"宋体",
    9,
    DEFAULT_CHARSET,
    0,
    0,
    379,
    183,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    kControls,
};
