/*
 * Answers the dialog code's questions about controls by numeric id and carries out its changes to
 * them. Each function that takes an id looks the widget up through DialogWindow::Control, then
 * picks the Qt call by casting to one widget class after another. Nothing is kept here: text,
 * focus and button state live in the widgets. An unknown id yields None or empty text, or changes
 * nothing.
 */
#include "platform/Backend.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtBridge.h"
#include "platform/qt/ValueText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

backend::ControlClass backend::ClassOf(const DialogWindow& window, int id)
{
    QWidget* control = window.Control(id);
    if (control == nullptr)
        return ControlClass::None;
    if (qobject_cast<QLineEdit*>(control))
        return ControlClass::Edit;
    if (qobject_cast<QLabel*>(control))
        return ControlClass::Static;
    if (qobject_cast<QPushButton*>(control))
        return ControlClass::PushButton;
    // Reached by elimination: a widget that passes none of the casts above is also reported as a
    // group box.
    return ControlClass::GroupBox;
}

int backend::FocusedControl(const DialogWindow& window)
{
    // The application's focus, which a key sent to a window that is not the active one follows.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &window)
        return 0;
    // Searches the map backwards, by widget; a focused widget that isn't itself registered, such
    // as the window, gives 0.
    for (const auto& [id, control] : window.ControlsById())
        if (control == focus)
            return id;
    return 0;
}

std::u16string backend::ControlText(const DialogWindow& window, int id)
{
    QWidget* control = window.Control(id);
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        text = group->title();
    return ToU16(text);
}

void backend::SetControlText(DialogWindow& window, int id, std::u16string_view text)
{
    QWidget* control = window.Control(id);
    const QString value = ToQString(text);
    // ValueText is tested before QLabel, so a control that is both is written through SetValue.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* result = dynamic_cast<ValueText*>(control))
        result->SetValue(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(value);
}

void backend::FocusControl(DialogWindow& window, int id)
{
    QWidget* control = window.Control(id);
    if (!control)
        return;
    control->setFocus(Qt::TabFocusReason);
    // A control that already has the focus gets no new focus event, so the selection is made
    // explicitly.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

void backend::ClickControl(DialogWindow& window, int id)
{
    // click() does nothing on a disabled button; otherwise the connected handlers run before it
    // returns.
    if (auto* button = qobject_cast<QAbstractButton*>(window.Control(id)))
        button->click();
}
