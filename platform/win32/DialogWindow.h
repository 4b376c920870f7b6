#pragma once
// The Win32 backend's window of a CDialog, on the framework's side of the seam (Win32.h says why
// there is one): it hands the system half's messages, keys and menu questions to the dialog. The
// framework sees it only as the opaque DialogWindow of platform/Backend.h.

#include "platform/WinTypes.h"
#include "platform/win32/WindowSink.h"

namespace win32 {
struct Window;
struct Painter;
} // namespace win32

class CDialog;

// platform/Backend.h's DialogPainter: the system half's paint of a window, kept with the window.
class DialogPainter {
public:
    win32::Painter* m_painter = nullptr;
};

class DialogWindow final : public win32::WindowSink {
public:
    explicit DialogWindow(CDialog& dialog)
        : m_dialog(dialog)
    {
    }
    // Its window goes with it, on every way out (memory running out while it is made included):
    // the window's messages come here.
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    win32::Window* m_window = nullptr;
    // Its paint, made with it: a paint message allocates nothing, so memory running out cannot
    // leave a paint unended or open a box that brings more painting.
    DialogPainter m_painter;

    std::intptr_t Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool FilterKey(unsigned message, std::uintptr_t key, std::intptr_t lParam, unsigned keyState) override;
    std::vector<MenuItem> ExtraMenuItems() override;

private:
    CDialog& m_dialog;
};

// The framework's HWND is the system half's window.
inline win32::Window* Native(HWND window)
{
    return reinterpret_cast<win32::Window*>(window);
}

inline HWND Framework(win32::Window* window)
{
    return reinterpret_cast<HWND>(window);
}
