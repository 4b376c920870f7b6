// The floor of the Windows start-up measurement (bench/windows.sh): the least a Win32 program does
// to show the main dialog. Windows' own modal dialog box from the extended template that the
// program builds from res/'s data, with the program's resources linked in, so that the manifest
// gives both the same common controls (6). No framework, no icon, no style file, no centring.
//
//   floor_dialog_win32 [--close-when-painted]
// The option, for the smoke test: the dialog ends itself once it has been painted.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <vector>

std::vector<std::uint16_t> MainDialogTemplateEx(); // floor_dialog_template.cpp

namespace {

bool g_closeWhenPainted = false;

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE; // the system focuses the first tab stop
    case WM_PAINT:
        if (g_closeWhenPainted)
            PostMessageW(window, WM_CLOSE, 0, 0);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDCANCEL)
            return FALSE;
        [[fallthrough]];
    case WM_CLOSE:
        EndDialog(window, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int main(int argc, char** argv)
{
    g_closeWhenPainted = argc > 1 && std::strcmp(argv[1], "--close-when-painted") == 0;
    const INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const std::vector<std::uint16_t> words = MainDialogTemplateEx();
    const INT_PTR ended = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
        reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr, DialogProc, 0);
    return ended == IDCANCEL ? 0 : 1;
}
