#include "platform/PaintDC.h"

#include "platform/Dialog.h"
#include "platform/DialogWindow.h"
#include "platform/Icon.h"
#include "platform/QtBridge.h"

#include <QPainter>

CPaintDC::CPaintDC(CDialog& dialog)
{
    if (QWidget* window = dialog.Window())
        m_painter = std::make_unique<QPainter>(window);
}

CPaintDC::~CPaintDC() = default;

WPARAM CPaintDC::Handle() const
{
    return reinterpret_cast<WPARAM>(m_painter.get());
}

void CPaintDC::DrawIcon(int x, int y, HICON icon)
{
    if (m_painter && icon)
        ToQIcon(icon).paint(m_painter.get(), x, y, kStandardIconSize, kStandardIconSize);
}

void EraseIconBackground(WPARAM handle)
{
    auto* painter = reinterpret_cast<QPainter*>(handle);
    if (painter == nullptr || painter->device() == nullptr)
        return;
    auto* widget = dynamic_cast<QWidget*>(painter->device());
    if (widget)
        painter->fillRect(widget->rect(), widget->palette().window());
}
