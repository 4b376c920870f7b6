// The floor of the start-up measurement: the least a Qt 6 program can do to show the main dialog.
// A bare QDialog with the same 24 widgets, texts, font and pixel geometry, built straight from the
// template data, run modally. No framework, no translations, no icon, no style file.

#include "platform/DialogUnits.h"
#include "res/Templates.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const DialogTemplate& t = kMainDialogTemplate;

    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf16(t.caption));
    QFont font;
    font.setFamilies({QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    dialog.setFont(font);
    const QFontMetrics metrics(font);
    const DialogBaseUnits base {AverageCharWidth(metrics.horizontalAdvance(
                                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
        metrics.height()};
    const PixelRect size = MapDialogRect(0, 0, t.cx, t.cy, base);
    dialog.setFixedSize(size.width, size.height);

    for (const ControlTemplate& c : t.controls) {
        const QString text = QString::fromUtf16(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case ControlKind::Edit:
            widget = new QLineEdit(&dialog);
            break;
        case ControlKind::Static:
            widget = new QLabel(text, &dialog);
            break;
        case ControlKind::Button:
            if ((c.style & BS_TYPEMASK) == BS_GROUPBOX)
                widget = new QGroupBox(text, &dialog);
            else
                widget = new QPushButton(text, &dialog);
            break;
        }
        const PixelRect r = MapDialogRect(c.x, c.y, c.cx, c.cy, base);
        widget->setGeometry(r.x, r.y, r.width, r.height);
    }
    return dialog.exec();
}
