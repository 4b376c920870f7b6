/*
 * Loads the program's icons and brackets a dialog's painting between BeginPaint and EndPaint. The
 * paint is kept in the dialog's record, whose flag admits one at a time; the Painter handed out
 * points into that record, so the caller doesn't free it.
 */
#include "platform/win32/NativePainter.h"

#include "platform/win32/DialogPaint.h"
#include "platform/win32/DialogRecord.h"
#include "platform/win32/Handles.h"

namespace win32 {

Icon* LoadProgramIcon(int resourceId, bool big)
{
    // The width serves for both sides, so icons are loaded square.
    const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    return reinterpret_cast<Icon*>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0));
}

Painter* OpenPaint(Window* window)
{
    DialogRecord* record = Find(H(window));
    if (record == nullptr || record->painting)
        return nullptr;
    record->painter.window = H(window);
    if (::BeginPaint(record->painter.window, &record->painter.paint) == nullptr)
        return nullptr;
    record->painting = true;
    return &record->painter;
}

void ClosePaint(Painter* painter)
{
    if (painter == nullptr)
        return;
    ::EndPaint(painter->window, &painter->paint);
    if (DialogRecord* record = Find(painter->window))
        record->painting = false;
}

void PaintIcon(Painter* painter, int x, int y, Icon* icon)
{
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
    DrawIconEx(painter->paint.hdc, x, y, reinterpret_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
}

void EraseBackground(Painter* painter)
{
    RECT client {};
    GetClientRect(painter->window, &client);
    FillRect(painter->paint.hdc, &client, GetSysColorBrush(COLOR_3DFACE));
}

} // namespace win32
