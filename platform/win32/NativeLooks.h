#pragma once
// The style file's looks for the Windows backend's dialogs, across the seam (Win32.h says why there
// is one). Plain C++.

#include "platform/win32/StyleSheet.h"

namespace win32 {

// The style file's looks, for every dialog made from now on.
void SetLooks(const StyleLooks& looks);

} // namespace win32
