/*
 * Tells screen readers how a dialog is built and what its controls say, where the widgets' own
 * parentage does not show it. Group membership and the link mark are dynamic properties on the
 * widgets, and the template order sits in a child object of the window. The factory reads the
 * properties to choose an interface, and the interfaces consult the groups and the tree again when
 * queried. Controls must be placed in groups before they are named, since equal names are told
 * apart by group title. CommandAnnouncement stands apart: it records texts before a command and
 * words what changed after it.
 */
#include "platform/qt/Accessibility.h"

#include "platform/qt/ValueText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>

namespace {

// Dynamic property on a label: true once MarkAsLink has run.
constexpr char kLinkProperty[] = "zovLink";
// Dynamic property on a control: its group box, stored as a QObject pointer.
constexpr char kGroupProperty[] = "zovGroup";
// Object name under which AccessibleTree::Of finds the tree among the window's direct children.
constexpr char kTreeName[] = "zovAccessibleTree";

// The one selection of a line edit or a label, as the text interface gives it.
template <class Selectable> void SelectionOf(const Selectable& widget, int index, int* start, int* end)
{
    *start = *end = 0;
    // Another index, or no selection, leaves the empty range 0 to 0. The end is exclusive: three
    // characters selected from position 2 give 2 and 5.
    if (index == 0 && widget.hasSelectedText()) {
        *start = widget.selectionStart();
        *end = *start + static_cast<int>(widget.selectedText().size());
    }
}

// The character under a point on the screen, or -1.
int OffsetAtPoint(const QAccessibleTextInterface& text, const QPoint& point)
{
    // The rectangles are in screen coordinates, like the point, so they compare directly.
    for (int offset = 0; offset < text.characterCount(); ++offset)
        if (text.characterRect(offset).contains(point))
            return offset;
    // The point lies in a margin or beyond the text.
    return -1;
}

// The group box a control was placed in, or null.
QWidget* GroupOf(const QWidget* control)
{
    // An unset property yields a null object, and qobject_cast passes null through, so ungrouped
    // controls need no check of their own.
    return qobject_cast<QWidget*>(control->property(kGroupProperty).value<QObject*>());
}

// Mnemonic markers out, as Qt's own interfaces name things.
QString StripAmpersands(QString text)
{
    // The search resumes one past the removed marker, so the character after it is kept even if it
    // is an ampersand: "&Save" becomes "Save", and "A&&B" becomes "A&B".
    for (qsizetype at = text.indexOf(u'&'); at != -1 && at < text.size(); at = text.indexOf(u'&', at + 1))
        text.remove(at, 1);
    return text;
}

// A window's controls in template order, kept for the interfaces of the window and its groups.
class AccessibleTree final : public QObject {
    Q_OBJECT // findChild matches by class (Qt 6.8 refuses a class without its own meta-object)

public:
    // The window is the QObject parent, so the tree is destroyed with it.
    AccessibleTree(QWidget& window, const std::vector<QWidget*>& controls)
        : QObject(&window)
        , m_controls(controls.begin(), controls.end())
    {
        setObjectName(QLatin1String(kTreeName));
    }

    static const AccessibleTree* Of(const QWidget* widget)
    {
        // The lookup goes through the widget's window, so a group box finds the same tree as the
        // window itself. The result is null for a null widget or a window that was given no tree.
        return widget ? widget->window()->findChild<AccessibleTree*>(
                   QLatin1String(kTreeName), Qt::FindDirectChildrenOnly)
                      : nullptr;
    }

    // The children of the window or of one of its group boxes, as a screen reader walks them.
    [[nodiscard]] std::vector<QWidget*> ChildrenOf(const QWidget* parent) const
    {
        std::vector<QWidget*> children;
        // The window takes the controls that have no group, and a group box takes those whose
        // property names it, so a control appears under one parent only.
        const bool window = parent->isWindow();
        if (window) {
            // What the template does not hold (our title bar), as Qt would list it.
            for (QObject* object : parent->children()) {
                auto* widget = qobject_cast<QWidget*>(object);
                // Separate windows and the focus frame are not content of the dialog, and the
                // template's controls are left to the loop below, which would otherwise list them
                // twice.
                if (widget && !widget->isWindow() && !qobject_cast<QFocusFrame*>(widget)
                    && std::find(m_controls.begin(), m_controls.end(), widget) == m_controls.end())
                    children.push_back(widget);
            }
        }
        // Controls destroyed since the tree was made read as null and are skipped. The rest keep
        // template order, after whatever the window added above.
        for (const QPointer<QWidget>& control : m_controls)
            if (control && GroupOf(control) == (window ? nullptr : parent))
                children.push_back(control);
        return children;
    }

private:
    // Guarded pointers, because a control may be destroyed before the window and its tree.
    std::vector<QPointer<QWidget>> m_controls;
};

// The window and its group boxes: children from the tree, in template order.
class ContainerAccessible final : public QAccessibleWidget {
public:
    // The role also selects behaviour: Grouping must be given only to a QGroupBox, since text and
    // relations cast the widget on the strength of it.
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    // The list is built afresh on each call, so count, child and indexOfChild agree as long as no
    // control is regrouped or destroyed between them.
    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> children = Children();
        // An index outside the list gives null.
        return index >= 0 && index < static_cast<int>(children.size())
            ? QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)])
            : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> children = Children();
        // Interfaces are matched by the widget behind them. A null child, or one that is not in
        // this container, gives -1.
        const auto it = child ? std::find(children.begin(), children.end(), child->object()) : children.end();
        return it == children.end() ? -1 : static_cast<int>(it - children.begin());
    }

    // A group box: its title (Qt's own interface names it so), and it labels what lies in it.
    QString text(QAccessible::Text kind) const override
    {
        // The base is asked first, so a name or description set explicitly on the group box wins
        // over its title and tooltip.
        QString text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && role() == QAccessible::Grouping) {
            const auto* group = static_cast<const QGroupBox*>(widget());
            if (kind == QAccessible::Name)
                text = StripAmpersands(group->title());
            else if (kind == QAccessible::Description)
                text = group->toolTip();
        }
        return text;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto relations = QAccessibleWidget::relations(match);
        // `match` is a mask of wanted relations, so the members are gathered only when asked for.
        // A group without a title labels nothing.
        if (role() == QAccessible::Grouping && (match & QAccessible::Labelled)
            && !static_cast<const QGroupBox*>(widget())->title().isEmpty())
            for (QWidget* member : Children())
                relations.append({QAccessible::queryAccessibleInterface(member), QAccessible::Labelled});
        return relations;
    }

private:
    [[nodiscard]] std::vector<QWidget*> Children() const
    {
        // A window without a tree reports no children.
        const AccessibleTree* tree = AccessibleTree::Of(widget());
        return tree ? tree->ChildrenOf(widget()) : std::vector<QWidget*>();
    }
};

// A control of the window that reports its group box as its parent, and the group among its
// labels, as Qt's interfaces do for a widget inside a group box.
class GroupedAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface* parent() const override
    {
        // PlaceInGroup sets a property and does not reparent the widget, so the group has to be
        // named here. This mirrors ChildrenOf, which lists the control under that group; a reader
        // can then walk both up and down.
        if (QWidget* group = GroupOf(widget()))
            return QAccessible::queryAccessibleInterface(group);
        return QAccessibleWidget::parent();
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto relations = QAccessibleWidget::relations(match);
        const auto* group = qobject_cast<const QGroupBox*>(GroupOf(widget()));
        // The counterpart of the group's own Labelled relation, under the same condition of a
        // non-empty title. The const_cast is there because the query takes a non-const object.
        if ((match & QAccessible::Label) && group && !group->title().isEmpty())
            relations.append({QAccessible::queryAccessibleInterface(const_cast<QGroupBox*>(group)), QAccessible::Label});
        return relations;
    }
};

// An edit box in a group, read and edited as Qt's own interface for line edits offers it.
class EditAccessible final : public GroupedAccessible,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(QLineEdit* edit)
        : GroupedAccessible(edit, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the exact base is needed: with several bases their addresses differ, and the
        // caller gets a void pointer that can no longer be adjusted.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        // The content is given as value only in normal echo mode; hidden input falls through to
        // the base's answer.
        if (kind == QAccessible::Value && Edit()->echoMode() == QLineEdit::Normal)
            text = Edit()->text();
        if (text.isEmpty())
            text = QAccessibleWidget::text(kind);
        // The placeholder serves as description only when none was set.
        if (text.isEmpty() && kind == QAccessible::Description)
            text = Edit()->placeholderText();
        return text;
    }

    void setText(QAccessible::Text kind, const QString& text) override
    {
        // Name, description and the like belong to the widget; only the value goes into the edit
        // box.
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        // A copy, because validate takes its text by reference and may change it; the changed form
        // is what gets set.
        QString accepted = text;
        int position = 0;
        // Text that is merely a possible beginning is refused too. With a QIntValidator, for
        // example, "-" is Intermediate, so the box keeps its old content.
        if (Edit()->validator() && Edit()->validator()->validate(accepted, position) != QValidator::Acceptable)
            return;
        Edit()->setText(accepted);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Read-only and editable are reported as opposites, so exactly one of them is set here.
        if (Edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        if (Edit()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override { SelectionOf(*Edit(), index, start, end); }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // A line edit has a single selection, so adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // The interface speaks of an exclusive end, QLineEdit of a length: 2 to 5 becomes start 2,
        // length 3.
        if (index == 0)
            Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        // A reversed range must stop here: 5 to 4 would ask mid for a length of -1, which means
        // everything up to the end. Hidden input gives no text either.
        if (start > end || Edit()->echoMode() != QLineEdit::Normal)
            return {};
        return Edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    // FIXME: measured from the box's left text margin, as if the text were never scrolled: Qt keeps
    // the scroll offset to itself. The boxes are wide enough for any integer they take.
    QRect characterRect(int offset) const override
    {
        const QString shown = Edit()->text();
        // An offset equal to the length has no character and gives an empty rectangle.
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics = Edit()->fontMetrics();
        const QRect area = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
        // The left edge is the width of the text before the character. Vertically the line is
        // centred with the odd pixel above: an area 20 high and a font 15 high give (20 - 15 + 1)
        // / 2 = 3.
        const QRect local(area.x() + 2 + metrics.horizontalAdvance(shown.left(offset)),
            area.y() + (area.height() - metrics.height() + 1) / 2, metrics.horizontalAdvance(shown.at(offset)),
            metrics.height());
        // Only the corner is mapped to the screen; the size is the same in both systems.
        return {Edit()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint& point) const override { return OffsetAtPoint(*this, point); }
    void scrollToSubstring(int start, int end) override
    {
        // Moving the cursor makes the box scroll to it. The end goes first, so that the start has
        // the last word when both do not fit, and the cursor is left at the start.
        Edit()->setCursorPosition(end);
        Edit()->setCursorPosition(start);
    }
    // No attributes are reported, and the range they cover is empty: it starts and ends at the
    // offset asked about.
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    // This and the two edits below rebuild the whole string and set it, which clears the selection
    // and the undo history and moves the cursor to the end.
    void deleteText(int start, int end) override { Edit()->setText(Edit()->text().remove(start, end - start)); }
    void insertText(int offset, const QString& text) override { Edit()->setText(Edit()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override
    {
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

private:
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    [[nodiscard]] QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

// A plain label in a group: named by its text, and the label of its buddy, as Qt's own interface
// for labels has it.
class LabelAccessible final : public GroupedAccessible {
public:
    explicit LabelAccessible(QLabel* label)
        : GroupedAccessible(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Name) {
            // A name set explicitly wins over the shown text, which is given without its mnemonic
            // marker.
            text = widget()->accessibleName();
            if (text.isEmpty())
                text = StripAmpersands(Label()->text());
        }
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        // Starts from the grouped answer, not the plain widget's, so the group's title stays among
        // the relations.
        auto relations = GroupedAccessible::relations(match);
        // The buddy is the control that NameControlsAfterTheirLabels tied to this label.
        if ((match & QAccessible::Labelled) && Label()->buddy() != nullptr)
            relations.append({QAccessible::queryAccessibleInterface(Label()->buddy()), QAccessible::Labelled});
        return relations;
    }

private:
    [[nodiscard]] QLabel* Label() const { return static_cast<QLabel*>(widget()); }
};

// A result text: named by its label, with what it shows as its value and its text, which a screen
// reader can read by character and select in as the mouse can. It holds one line.
class ValueTextAccessible final : public GroupedAccessible, public QAccessibleTextInterface {
public:
    explicit ValueTextAccessible(ValueText* text)
        : GroupedAccessible(text, QAccessible::StaticText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only reading is offered: there is no editable interface here, in line with the read-only
        // state below.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // The value is what the label shows at the moment of the query. The name comes from the
        // base, which uses the accessible name given by NameControlsAfterTheirLabels.
        return kind == QAccessible::Value ? Label()->text() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override { SelectionOf(*Label(), index, start, end); }
    int selectionCount() const override { return Label()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // QLabel has no call to deselect, so a selection of zero length takes its place.
    void removeSelection(int) override { Label()->setSelection(0, 0); }
    void setSelection(int, int start, int end) override { Label()->setSelection(start, end - start); }
    // There is no caret: the position stays 0 and requests to move it are ignored.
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
        // The text is taken to start at the top left corner of the contents. For offset 2 in
        // "1234" the left edge is the width of "12" and the rectangle is as wide as "3".
        const QRect local(origin.x() + metrics.horizontalAdvance(shown.left(offset)), origin.y(),
            metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return {Label()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint& point) const override { return OffsetAtPoint(*this, point); }
    void scrollToSubstring(int, int) override { }
    // The whole text counts as one run without attributes, whatever offset is asked about.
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
class LinkAccessible final : public GroupedAccessible {
public:
    explicit LinkAccessible(QLabel* label)
        : GroupedAccessible(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        // An explicit name, if there is one, is left to the base to return.
        if (kind == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        // The description needs no case of its own, since the base falls back to the tooltip.
        if (kind == QAccessible::Value)
            return label->toolTip();
        return QAccessibleWidget::text(kind);
    }

    // Replaces the base's list, so pressing is the one action offered, and the one doAction
    // accepts.
    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return;
        QWidget* label = widget();
        // One pixel in from the left edge at half height, so that the click falls on the text: a
        // label 17 high gives the point (1, 8).
        const QPoint at(1, label->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // By the time of a release the button is up, hence NoButton as the state beside LeftButton
        // as the cause.
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        // Press and release go through the label's ordinary mouse handling, in that order, as a
        // click does. sendEvent returns after delivery, so events on the stack will do.
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    }
};

// Chooses by the object and ignores the class name. Null leaves the choice to Qt; an interface
// returned from here belongs to Qt's cache. The order of the tests matters, as the special kinds
// of label come before the general one.
QAccessibleInterface* DialogAccessibleFactory(const QString&, QObject* object)
{
    // A ValueText is a QLabel as well, so it has to be recognised before the label tests.
    if (auto* value = dynamic_cast<ValueText*>(object))
        return new ValueTextAccessible(value);
    auto* label = qobject_cast<QLabel*>(object);
    // Tested before the window and group checks, so a link gets its interface with or without a
    // group.
    if (label && label->property(kLinkProperty).toBool())
        return new LinkAccessible(label);
    auto* widget = qobject_cast<QWidget*>(object);
    // The class is compared by name, which needs no declaration of it here and also accepts
    // classes derived from it.
    if (widget == nullptr || !widget->window()->inherits("DialogWindow"))
        return nullptr;
    // Must come before the group test: the window has no group and would be left to Qt.
    if (widget->isWindow())
        return new ContainerAccessible(widget, QAccessible::Dialog);
    if (qobject_cast<QGroupBox*>(widget))
        return new ContainerAccessible(widget, QAccessible::Grouping);
    // A control directly in the window already has the right parent.
    if (GroupOf(widget) == nullptr)
        return nullptr; // Qt's own
    if (label)
        return new LabelAccessible(label);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return new EditAccessible(edit);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    // The initialiser of a static local runs once, so repeated calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&DialogAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void PlaceInGroup(QWidget& control, QWidget& group)
{
    // Stored as QObject because GroupOf reads it back as that type. The property does not follow
    // the group's lifetime, so the group must exist for as long as its members are queried.
    control.setProperty(kGroupProperty, QVariant::fromValue<QObject*>(&group));
}

void SetAccessibleTree(QWidget& window, const std::vector<QWidget*>& controls)
{
    // Not a leak: the window owns the tree as its parent. Call this once per window, since the
    // lookup by name expects a single tree.
    new AccessibleTree(window, controls);
}

// `labels` runs parallel to `controls`: labels[i] is the index in `controls` of the label for
// control i, or negative for none. With a label and an edit box as controls, {-1, 0} names the
// edit box after the label. Indexes must lie within `controls`, and groups must have been assigned
// already.
void NameControlsAfterTheirLabels(const std::vector<QWidget*>& controls, const std::vector<int>& labels)
{
    std::vector<QWidget*> named;
    for (std::size_t i = 0; i < controls.size() && i < labels.size(); ++i) {
        if (labels[i] < 0)
            continue;
        auto* label = qobject_cast<QLabel*>(controls[static_cast<std::size_t>(labels[i])]);
        // The entry names something other than a label, so the control keeps the name it has.
        if (label == nullptr)
            continue;
        // The buddy link is what LabelAccessible later reports as its Labelled relation.
        label->setBuddy(controls[i]);
        controls[i]->setAccessibleName(label->text());
        named.push_back(controls[i]);
    }
    // Shared names are collected before any is changed. Renaming at once would make the last of
    // the equal names look unique and leave it without its group: two controls "Sum" in groups "A"
    // and "B" must become "A Sum" and "B Sum".
    std::vector<QWidget*> shared;
    for (QWidget* control : named) {
        const auto sameName = [control](const QWidget* other) {
            return other->accessibleName() == control->accessibleName();
        };
        // The count includes the control itself, so a unique name gives 1.
        if (std::count_if(named.begin(), named.end(), sameName) > 1)
            shared.push_back(control);
    }
    // A control outside any group keeps the shared name.
    for (QWidget* control : shared)
        if (const auto* group = qobject_cast<const QGroupBox*>(GroupOf(control)))
            control->setAccessibleName(group->title() + u' ' + control->accessibleName());
}

void MarkAsLink(QLabel& label)
{
    // The mark goes on before the old interface is dropped, so that the next query already finds
    // it. The query below makes an interface if there was none, and that one is discarded as well.
    label.setProperty(kLinkProperty, true);
    // An interface made while the label was plain text would go on answering as one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Construct this before the command runs: it records the texts that Text() later compares with.
// Controls other than result texts and edit boxes are left out.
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
            // A changed write count announces a result even when its text is the same: "42"
            // recomputed as "42" is still spoken. Edit boxes have no such count and are announced
            // only when their text differs.
            written = value->Writes() != shown.writes;
        } else {
            // The constructor records only these two kinds, so what is not a ValueText is a
            // QLineEdit.
            now = static_cast<QLineEdit*>(control)->text();
        }
        // A control that was emptied is passed over, even if it was written.
        if (now.isEmpty() || (now == shown.text && !written))
            continue;
        const QString name = control->accessibleName();
        // The name leads the text, as in "Sum 42"; without a name the text stands alone.
        items << (name.isEmpty() ? now : name + u' ' + now);
    }
    // Items follow the order of the controls given to the constructor; the result is empty when
    // nothing is to be announced.
    return items.join(u'，');
}

#include "Accessibility.moc"
