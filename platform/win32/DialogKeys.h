#pragma once
// The dialogs' keyboard in the modal loop: the dialog's own key filter, then the system's dialog
// keys (Win32.h says how the halves meet).

#include "platform/win32/Win32.h"

namespace win32 {

// A message of the modal loop, before it is dispatched: the dialog's key filter first, then the
// system's dialog keyboard interface. True when it has been handled.
bool PreTranslate(MSG& msg);

} // namespace win32
