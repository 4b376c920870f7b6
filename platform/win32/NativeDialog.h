#pragma once
// The Windows backend's dialog windows and their controls, across the seam between its two halves
// (Win32.h says why there are two): plain C++, with the system's handles as opaque pointers.

#include "platform/win32/WindowSink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct Window; // a real HWND
struct Icon; // a real HICON

// Process start: common controls 6 and the check that a window can be opened.
bool StartWindowing();
void ReportStartFailure(std::u16string_view title);

// A dialog window from an extended template (BuildDialogTemplateEx's words), hidden; the edit
// boxes `valueBoxes` (ids) take the style file's look of labels. Null when the system cannot make
// it; std::bad_alloc when memory runs out.
Window* MakeDialog(const std::vector<std::uint16_t>& dialogTemplate, Window* owner, WindowSink& sink,
    std::vector<int> valueBoxes);
void DestroyDialog(Window* window);
// Stacks each control's label (`labels`: by index in template order, -1 for none) right above the
// control, where the system's accessibility names a control without text of its own from.
void PutLabelsBefore(Window* window, const std::vector<int>& labels);
Window* LastActivePopup(Window* mainWindow);
void CentreDialog(Window* window);
// Shows the window, its system menu completed with the dialog's own items the first time.
void ShowDialog(Window* window);
int RunModal(Window* window);
void EndModal(Window* window, int code);
// Inside a message the sink is dispatching for this window: hand it back to the system (true), or
// run the system's handling of `message` now (false: not in such a dispatch).
bool DeferToSystem(Window* window, unsigned message);
void SendSystemCommand(Window* window, unsigned command, std::intptr_t lParam);
bool IsMinimised(Window* window);
void ShowState(Window* window, bool minimised);
void SetIcon(Window* window, Icon* big, Icon* smallIcon);
void ClientSize(Window* window, int& width, int& height);

enum class ControlKind { None, Edit, Static, PushButton, GroupBox };
ControlKind KindOf(Window* window, int id);
int FocusedControl(Window* window);
std::u16string ControlText(Window* window, int id);
void SetControlText(Window* window, int id, std::u16string_view text);
void FocusControl(Window* window, int id);
void ClickControl(Window* window, int id);

} // namespace win32
