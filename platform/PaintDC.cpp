/*
 * Ties a dialog's painting to an object's lifetime: the constructor begins it and the destructor
 * ends it.
 */
#include "platform/PaintDC.h"

#include "platform/Backend.h"
#include "platform/Dialog.h"

CPaintDC::CPaintDC(CDialog& dialog)
{
    // Without a window the painter stays null and DrawIcon does nothing.
    if (DialogWindow* window = dialog.Window())
        m_painter = backend::BeginDialogPaint(*window);
}

CPaintDC::~CPaintDC()
{
    backend::EndDialogPaint(m_painter);
}

WPARAM CPaintDC::Handle() const
{
    return reinterpret_cast<WPARAM>(m_painter);
}

void CPaintDC::DrawIcon(int x, int y, HICON icon)
{
    if (m_painter && icon)
        backend::DrawIconAt(*m_painter, x, y, icon);
}
