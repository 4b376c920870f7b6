#include "platform/win32/NativePainter.h"

#include "platform/win32/DialogRecord.h"
#include "platform/win32/Handles.h"

namespace win32 {

Icon* LoadProgramIcon(int resourceId, bool big)
{
    const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    return reinterpret_cast<Icon*>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0));
}

Painter* OpenPaint(Window* window)
{
    DialogItem* item = Find(H(window));
    if (item == nullptr || item->painting)
        return nullptr;
    item->painter.window = H(window);
    if (::BeginPaint(item->painter.window, &item->painter.paint) == nullptr)
        return nullptr;
    item->painting = true;
    return &item->painter;
}

void ClosePaint(Painter* painter)
{
    if (painter == nullptr)
        return;
    ::EndPaint(painter->window, &painter->paint);
    if (DialogItem* item = Find(painter->window))
        item->painting = false;
}

void PaintIcon(Painter* painter, int x, int y, Icon* icon)
{
    DrawIconEx(painter->paint.hdc, x, y, reinterpret_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
}

void EraseBackground(Painter* painter)
{
    RECT client {};
    GetClientRect(painter->window, &client);
    FillRect(painter->paint.hdc, &client, GetSysColorBrush(COLOR_3DFACE));
}

} // namespace win32
