#include "platform/qt/Accessibility.h"

#include "platform/qt/ValueText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr char kLinkProperty[] = "zovLink";

QRect RectInWindow(const QWidget& widget)
{
    return {widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()};
}

// A result text: named by its label, with what it shows as its value and its text, which a screen
// reader can read by character and select in as the mouse can. It holds one line.
class ValueTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ValueTextAccessible(ValueText* text)
        : QAccessibleWidget(text, QAccessible::StaticText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? Label()->text() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Label()->hasSelectedText()) {
            *start = Label()->selectionStart();
            *end = *start + static_cast<int>(Label()->selectedText().size());
        }
    }
    int selectionCount() const override { return Label()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Label()->setSelection(0, 0); }
    void setSelection(int, int start, int end) override { Label()->setSelection(start, end - start); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override { return Label()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Label()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = Label()->text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics = Label()->fontMetrics();
        const QPoint origin = Label()->contentsRect().topLeft();
        const QRect local(origin.x() + metrics.horizontalAdvance(shown.left(offset)), origin.y(),
            metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return {Label()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    [[nodiscard]] QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

// A static turned into a link: named by its text, with the address (its tooltip) as value and
// description, and pressed as a click on its text.
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        if (kind == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        if (kind == QAccessible::Value)
            return label->toolTip();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return;
        QWidget* label = widget();
        const QPoint at(1, label->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    }
};

QAccessibleInterface* DialogAccessibleFactory(const QString&, QObject* object)
{
    if (auto* value = dynamic_cast<ValueText*>(object))
        return new ValueTextAccessible(value);
    if (auto* label = qobject_cast<QLabel*>(object); label && label->property(kLinkProperty).toBool())
        return new LinkAccessible(label);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&DialogAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void NameControlsAfterTheirLabels(const std::vector<QWidget*>& controls)
{
    std::vector<QWidget*> named;
    for (QWidget* control : controls) {
        if (qobject_cast<QLineEdit*>(control) == nullptr && dynamic_cast<ValueText*>(control) == nullptr)
            continue;
        const QRect box = RectInWindow(*control);
        QLabel* nearest = nullptr;
        int nearestRight = 0;
        for (QWidget* other : controls) {
            auto* label = qobject_cast<QLabel*>(other);
            if (label == nullptr || dynamic_cast<ValueText*>(label) != nullptr || label->text().isEmpty())
                continue;
            const QRect r = RectInWindow(*label);
            const bool sameRow = r.top() < box.bottom() && r.bottom() > box.top();
            if (sameRow && r.right() < box.left() && (nearest == nullptr || r.right() > nearestRight)) {
                nearest = label;
                nearestRight = r.right();
            }
        }
        if (nearest == nullptr)
            continue;
        nearest->setBuddy(control);
        control->setAccessibleName(nearest->text());
        named.push_back(control);
    }
    std::vector<QWidget*> shared;
    for (QWidget* control : named) {
        const auto sameName = [control](const QWidget* other) {
            return other->accessibleName() == control->accessibleName();
        };
        if (std::count_if(named.begin(), named.end(), sameName) > 1)
            shared.push_back(control);
    }
    for (QWidget* control : shared)
        if (const auto* group = qobject_cast<const QGroupBox*>(control->parentWidget()))
            control->setAccessibleName(group->title() + u' ' + control->accessibleName());
}

void MarkAsLink(QLabel& label)
{
    label.setProperty(kLinkProperty, true);
    // An interface made while the label was plain text would go on answering as one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

CommandAnnouncement::CommandAnnouncement(const std::vector<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (auto* value = dynamic_cast<ValueText*>(control))
            m_before.push_back({value, value->text(), value->Writes()});
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            m_before.push_back({edit, edit->text(), 0});
    }
}

QString CommandAnnouncement::Text() const
{
    QStringList items;
    for (const Shown& shown : m_before) {
        QWidget* control = shown.control;
        if (control == nullptr)
            continue;
        QString now;
        bool written = false;
        if (auto* value = dynamic_cast<ValueText*>(control)) {
            now = value->text();
            written = value->Writes() != shown.writes;
        } else {
            now = static_cast<QLineEdit*>(control)->text();
        }
        if (now.isEmpty() || (now == shown.text && !written))
            continue;
        const QString name = control->accessibleName();
        items << (name.isEmpty() ? now : name + u' ' + now);
    }
    return items.join(u'，');
}
