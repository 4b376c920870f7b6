#pragma once
// Icons from the program's resources, by resource id. Shared: never destroyed by their users.

#include "platform/WinTypes.h"

// The icon group `resourceId` at the system's standard size, or null when the program has none.
HICON LoadIcon(int resourceId);
// The system's standard icon size in pixels (SM_CXICON, SM_CYICON).
inline constexpr int kStandardIconSize = 32;
