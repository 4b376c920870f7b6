#pragma once
// The Windows backend's dialog window as the system half sees its dialog, across the seam (Win32.h
// says why there is one). Plain C++.

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// What a dialog window asks of its dialog. Implemented by DialogWindow.cpp's DialogWindow.
class WindowSink {
public:
    // A message for the dialog's message map. Whatever it hands back to the system (DeferToSystem)
    // gets the system's own handling after it.
    virtual std::intptr_t Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // A key-down for this window or one of its controls, before any of them sees it; true eats it.
    virtual bool FilterKey(unsigned message, std::uintptr_t key, std::intptr_t lParam, unsigned keyState) = 0;
    // The items the dialog's own system menu has beyond the system's: flags, id, text.
    struct MenuItem {
        unsigned flags;
        unsigned id;
        std::u16string text;
    };
    virtual std::vector<MenuItem> ExtraMenuItems() = 0;

protected:
    ~WindowSink() = default;
};

// The modifier bits FilterKey gets: the framework's MK_SHIFT, MK_CONTROL and MK_ALT.
inline constexpr unsigned kShift = 0x1;
inline constexpr unsigned kControl = 0x2;
inline constexpr unsigned kAlt = 0x4;

} // namespace win32
