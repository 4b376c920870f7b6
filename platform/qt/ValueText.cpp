#include "platform/qt/ValueText.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>

namespace {

// An item of the edit boxes' own menu, as Qt words it there (translated, with its shortcut).
QString EditMenuText(const char* text, QKeySequence::StandardKey shortcut)
{
    QString item = QLineEdit::tr(text);
    if (QGuiApplication::styleHints()->showShortcutsInContextMenus())
        item += u'\t' + QKeySequence(shortcut).toString(QKeySequence::NativeText);
    return item;
}

} // namespace

void ValueText::SetValue(const QString& value)
{
    const QString old = text();
    setText(value);
    ++m_writes;
    // QLabel tells a screen reader of a new text only through its name, which here is the label's.
    if (old != value) {
        QAccessibleTextUpdateEvent event(this, 0, old, value);
        QAccessible::updateAccessibility(&event);
    }
}

// Qt's labels offer a menu only for links: a value text gets the copy half of an edit box's menu
// (复制, 全选), and only while it holds something; empty, it is background, whose menu is the
// dialog's.
void ValueText::contextMenuEvent(QContextMenuEvent* event)
{
    if (text().isEmpty()) {
        event->ignore();
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An item a screen reader presses is triggered without the click that would close the menu.
    connect(menu, &QMenu::triggered, menu, &QMenu::close);
    QAction* copy = menu->addAction(EditMenuText("&Copy", QKeySequence::Copy), this,
        [this] { QGuiApplication::clipboard()->setText(selectedText()); });
    copy->setEnabled(hasSelectedText());
    menu->addSeparator();
    menu->addAction(EditMenuText("Select All", QKeySequence::SelectAll), this,
        [this] { setSelection(0, static_cast<int>(text().size())); });
    menu->popup(event->globalPos());
    event->accept();
}
