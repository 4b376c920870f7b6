#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/DialogUnits.h"
#include "platform/Icon.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtBridge.h"
#include "platform/qt/TitleBar.h"
#include "platform/qt/ValueText.h"
#include "platform/qt/Wayland.h"

#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <new>
#include <optional>
#include <span>
#include <vector>

namespace {

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& t, bool owned)
{
    Qt::WindowFlags flags = (t.exStyle & WS_EX_APPWINDOW) || !owned ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if (t.style & WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (t.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// The font a template names, mapped to an installed face, at `pointSize` for a 96-dpi screen.
QFont DialogFont(const char16_t* faceName, int pointSize)
{
    QFont font;
    const QString face = ToQString(faceName ? faceName : u"");
    // Debian's fontconfig has no alias for the Song face the templates name; map it ourselves.
    if (face == QStringLiteral("宋体"))
        font.setFamilies({QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    else if (!face.isEmpty())
        font.setFamily(face);
    // Points as the host counts them for dialogs: at 96 pixels per inch; Qt scales for high DPI.
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {AverageCharWidth(alphabet), metrics.height()};
}

bool IsGroupBox(const ControlTemplate& c)
{
    return c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// For each control, the index of the smallest group box whose rectangle encloses the control's, or
// -1. Group boxes and push buttons stand alone: a screen reader gets a button from Qt's own
// interface, which knows nothing of groups.
std::vector<int> EnclosingGroups(std::span<const ControlTemplate> controls, const std::vector<QRect>& rects)
{
    std::vector<int> groups(controls.size(), -1);
    const auto area = [&rects](std::size_t i) { return rects[i].width() * rects[i].height(); };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind == ControlKind::Button)
            continue;
        for (std::size_t g = 0; g < controls.size(); ++g) {
            if (IsGroupBox(controls[g]) && rects[g].contains(rects[i])
                && (groups[i] == -1 || area(g) < area(static_cast<std::size_t>(groups[i]))))
                groups[i] = static_cast<int>(g);
        }
    }
    return groups;
}

// A control of the window; `group` is the group box that encloses it, or null. Its group is known
// before it shows any text, so that a screen reader's first look finds it in its group.
QWidget* BuildControl(const ControlTemplate& c, QWidget* window, QWidget* group)
{
    const QString text = c.text ? ToQString(c.text) : QString();
    const auto grouped = [group](auto* control) {
        if (group != nullptr)
            PlaceInGroup(*control, *group);
        return control;
    };
    switch (c.kind) {
    case ControlKind::Edit: {
        auto* edit = grouped(new QLineEdit(window));
        edit->setFrame((c.style & WS_BORDER) != 0);
        edit->setReadOnly((c.style & ES_READONLY) != 0);
        edit->setText(text);
        return edit;
    }
    case ControlKind::Static: {
        // Users expect to select and copy a value the program writes; labels stay plain.
        const bool value = ShowsAValue(c);
        auto* label = grouped(value ? new ValueText(window) : new QLabel(window));
        label->setTextFormat(Qt::PlainText);
        if (value)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if ((c.style & SS_TYPEMASK) == SS_ICON) {
            label->setPixmap(
                ToQIcon(backend::LoadIconResource(c.iconId)).pixmap(kStandardIconSize, kStandardIconSize));
        } else {
            label->setText(text);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
        }
        return label;
    }
    case ControlKind::Button: {
        if ((c.style & BS_TYPEMASK) == BS_GROUPBOX)
            return new QGroupBox(text, window);
        auto* button = new QPushButton(text, window);
        const bool isDefault = (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        // Plain push buttons must not become default on focus: Enter would click them.
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        return button;
    }
    }
    return nullptr;
}

} // namespace

DialogWindow* backend::CreateDialogWindow(CDialog& dialog, HWND owner)
{
    const DialogTemplate& t = dialog.GetTemplate();
    QWidget* ownerWidget = ToQWidget(owner);
    InstallAccessibleInterfaces();
    auto* window = new DialogWindow(dialog, ownerWidget, WindowFlagsFor(t, ownerWidget != nullptr));
    window->setWindowTitle(ToQString(t.caption ? t.caption : u""));
    const QFont font = DialogFont(t.fontName, t.pointSize);
    window->setFont(font);
    const DialogBaseUnits base = BaseUnitsOf(font);
    const PixelRect client = MapDialogRect(0, 0, t.cx, t.cy, base);
    const QPoint origin = AddOwnTitleBar(*window);
    if (const TitleBar* bar = TitleBar::Of(window))
        QObject::connect(bar, &TitleBar::MenuRequested, window, &DialogWindow::ShowSystemMenu);
    window->setFixedSize(origin.x() + client.width, origin.y() + client.height);

    // Every control is a child of the window, as the template has it (a user's style file matches
    // "QDialog > QLabel", a hidden group box hides nothing else); a screen reader finds a control
    // whose rectangle a group box encloses inside that group, through the accessible interfaces,
    // and says the group's title when the focus enters it.
    std::vector<QRect> rects;
    for (const ControlTemplate& c : t.controls) {
        const PixelRect r = MapDialogRect(c.x, c.y, c.cx, c.cy, base);
        if (c.kind == ControlKind::Static && (c.style & SS_TYPEMASK) == SS_ICON)
            rects.emplace_back(origin.x() + r.x, origin.y() + r.y, kStandardIconSize,
                kStandardIconSize); // takes the icon's own size
        else
            rects.emplace_back(origin.x() + r.x, origin.y() + r.y, r.width, r.height);
    }
    const std::vector<int> groups = EnclosingGroups(t.controls, rects);
    std::vector<QWidget*> built(t.controls.size(), nullptr);
    // Group boxes first: they come after their controls in the template.
    for (std::size_t i = 0; i < built.size(); ++i)
        if (IsGroupBox(t.controls[i]))
            built[i] = BuildControl(t.controls[i], window, nullptr);

    QWidget* previousTabStop = nullptr;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        const int group = groups[i];
        if (built[i] == nullptr)
            built[i]
                = BuildControl(c, window, group == -1 ? nullptr : built[static_cast<std::size_t>(group)]);
        QWidget* widget = built[i];
        widget->setGeometry(rects[i]);
        if (c.name)
            widget->setObjectName(QString::fromLatin1(c.name));
        const bool tabStop = (c.style & WS_TABSTOP) != 0;
        if (c.kind == ControlKind::Edit || ShowsAValue(c))
            widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        else if (c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) != BS_GROUPBOX)
            widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
        else
            widget->setFocusPolicy(Qt::NoFocus);
        widget->setEnabled((c.style & WS_DISABLED) == 0);
        widget->setVisible((c.style & WS_VISIBLE) != 0);
        if (tabStop) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        if (c.id != -1)
            window->AddControl(c.id, widget);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int id = c.id;
            QObject::connect(button, &QPushButton::clicked, window, [window, id] {
                // The values the command changes are told to a screen reader, as a sighted user
                // sees them change wherever the focus is. Out of memory, the command still runs,
                // unannounced, and the shortage is reported as a handler's is: nothing may leave
                // here into Qt's event loop.
                const QPointer<DialogWindow> self(window);
                std::optional<CommandAnnouncement> announcement;
                try {
                    announcement.emplace(window->Controls());
                } catch (const std::bad_alloc&) {
                    window->Owner().ReportOutOfMemory();
                }
                window->Owner().SendMessage(WM_COMMAND, MakeCommandParam(id, BN_CLICKED));
                if (!announcement || !self || !self->isVisible())
                    return;
                try {
                    self->Announce(announcement->Text());
                } catch (const std::bad_alloc&) {
                    self->Owner().ReportOutOfMemory();
                }
            });
        }
    }
    SetAccessibleTree(*window, built);
    NameControlsAfterTheirLabels(built, NamingLabels(t.controls));
    // Template order is z-order with the first control on top; Qt stacks later siblings higher.
    for (auto it = built.rbegin(); it != built.rend(); ++it)
        (*it)->raise();
    window->SetControls(std::move(built));
    return window;
}
