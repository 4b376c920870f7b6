/*
 * Shows the system's message boxes and plays its beeps; text is copied into strings first, because
 * the system needs it null-terminated.
 */
#include "platform/win32/NativeMessageBox.h"

#include "platform/win32/Handles.h"

#include <string>

namespace win32 {

int ShowBox(Window* owner, std::u16string_view text, std::u16string_view caption, unsigned type)
{
    const std::u16string body(text);
    const std::u16string title(caption);
    return MessageBoxW(H(owner), Wide(body), Wide(title), type);
}

void Sound(unsigned type)
{
    MessageBeep(type);
}

} // namespace win32
