// The Win32 backend's painting of a dialog: what platform/Backend.h declares of it, on the system
// half in NativePainter.h. No system header here.

#include "platform/Backend.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/IconHandle.h"
#include "platform/win32/NativePainter.h"

DialogPainter* backend::BeginDialogPaint(DialogWindow& window)
{
    window.m_painter.m_painter = win32::OpenPaint(window.m_window);
    return window.m_painter.m_painter ? &window.m_painter : nullptr;
}

void backend::EndDialogPaint(DialogPainter* painter)
{
    if (painter == nullptr)
        return;
    win32::ClosePaint(painter->m_painter);
    painter->m_painter = nullptr;
}

void backend::DrawIconAt(DialogPainter& painter, int x, int y, HICON icon)
{
    win32::PaintIcon(painter.m_painter, x, y, icon->big ? icon->big : icon->small);
}

void backend::EraseBackground(DialogPainter& painter)
{
    win32::EraseBackground(painter.m_painter);
}
