#include "res/Templates.h"
#include "res/resource.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// One control a row, as the template reads: clang-format would break the long rows.
// clang-format off
constexpr ControlTemplate kControls[] = {
    { ControlKind::Static, -1, nullptr, u"", 14, 20, 21, 21, kChild | SS_ICON, IDR_MAINFRAME },
    { ControlKind::Static, -1, nullptr, u"zov-oziror V0.2", 44, 13, 97, 8, kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX },
    { ControlKind::Static, -1, nullptr, u"本地时间与时间戳互转", 44, 39, 93, 8, kChild | WS_GROUP | SS_LEFT },
    { ControlKind::Button, IDOK, "IDOK", u"确定", 149, 7, 50, 45, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON },
    { ControlKind::Static, IDC_LINK, "IDC_LINK", u"example.org", 44, 27, 49, 8, kChild | WS_GROUP | SS_LEFT },
};
// clang-format on

} // namespace

const DialogTemplate kAboutDialogTemplate {
    IDD_ABOUTBOX,
    u"关于",
    u"宋体",
    9,
    ANSI_CHARSET,
    0,
    0,
    206,
    59,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    kControls,
};
