#pragma once
// The system's message boxes and beeps, across the seam (Win32.h says why there is one): plain C++,
// with the system's windows as opaque pointers.

#include <string_view>

namespace win32 {

struct Window; // a real HWND

int ShowBox(Window* owner, std::u16string_view text, std::u16string_view caption, unsigned type);
void Sound(unsigned type);

} // namespace win32
