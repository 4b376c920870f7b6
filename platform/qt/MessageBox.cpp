#include "platform/qt/MessageBox.h"

#include "platform/Backend.h"
#include "platform/qt/QtBridge.h"
#include "platform/qt/Wayland.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

QMessageBox::Icon IconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Window managers cut a caption that does not fit the title bar ("zov-…iror"); the host widens its
// message boxes to show the whole caption, and ours follow. The title bar's font is the desktop's,
// often its bold face, the wider: room for that, for the window icon and three buttons, and for
// the bar's ends. Called once the box holds all it shows, since it rebuilds its layout on changes.
void WidenForCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() * 3 / 2 + 4;
    int width = metrics.horizontalAdvance(box.windowTitle()) + 5 * button;
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width());
    const QMargins margins = grid->contentsMargins();
    // The layout takes the wider of this and what the box's own contents need.
    grid->addItem(new QSpacerItem(
                      width - margins.left() - margins.right(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int ShowMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    QMessageBox box(owner);
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(IconFor(type));
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    if (type & MB_SYSTEMMODAL) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    WidenForCaption(box);
    if (NeedsOwnTitleBar()) {
        // As the host's message boxes: a close button only.
        box.setWindowFlags(
            box.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        AddOwnTitleBar(box);
    }
    box.exec();
    // The host hands activation back to the owner when its box closes; without a window manager
    // doing so, keys typed next (and the focus the exchange gives a bad box) would reach nobody.
    if (owner != nullptr && owner->window()->isVisible())
        owner->window()->activateWindow();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closed without a button (Esc, the close box): the cancel-like answer, or OK alone.
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : ((type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL);
    }
}

int backend::ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    return ::ShowMessageBox(ToQWidget(owner), text, caption, type);
}

void backend::Beep(UINT)
{
    QApplication::beep();
}
