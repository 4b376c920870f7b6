#include "platform/Backend.h"
#include "platform/Icon.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>

// Qt paints a widget only from inside its paint event, where the framework's paint message runs.
class DialogPainter final : public QPainter {
public:
    using QPainter::QPainter;
};

DialogPainter* backend::BeginDialogPaint(DialogWindow& window)
{
    return new DialogPainter(&window);
}

void backend::EndDialogPaint(DialogPainter* painter)
{
    delete painter;
}

void backend::DrawIconAt(DialogPainter& painter, int x, int y, HICON icon)
{
    ToQIcon(icon).paint(&painter, x, y, kStandardIconSize, kStandardIconSize);
}

void backend::EraseBackground(DialogPainter& painter)
{
    if (auto* widget = dynamic_cast<QWidget*>(painter.device()))
        painter.fillRect(widget->rect(), widget->palette().window());
}
