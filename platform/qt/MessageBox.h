#pragma once
// The Qt backend's message boxes (and its tests').

#include "platform/WinTypes.h"

#include <string_view>

class QWidget;

// A message box owned by `owner` with the given caption and type (MB_* buttons and icon).
int ShowMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption, UINT type);
