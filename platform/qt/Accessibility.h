#pragma once
// What a screen reader gets of a dialog beyond what Qt gives each widget: the names and relations
// that the template's layout implies, result texts and links read as what they are, and the values
// a command changed told without moving the focus. Inside the Qt backend only (and its tests).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

// Qt's own interfaces for every widget, ours for result texts and links; once per process.
void InstallAccessibleInterfaces();

// Puts the edit box or static `control` into `group` for a screen reader: the group reports it
// as its child, and it reports the group as its parent. Widget-wise both stay children of the
// window. Call before the control shows any text.
void PlaceInGroup(QWidget& control, QWidget& group);

// The tree a screen reader walks down from `window`: its own children (a title bar) first, then
// its ungrouped controls and group boxes, each group with the controls placed in it; all in
// template order (`controls`).
void SetAccessibleTree(QWidget& window, const std::vector<QWidget*>& controls);

// Each control that has a label (`labels`, by index in template order, from NamingLabels) is named
// by its words and is its buddy (Qt's label-for / labelled-by pair); the group box a control lies in
// gives the context. Two controls with the same label are told apart in a command's announcement
// by their group boxes' titles ("反向转换 对应时间").
void NameControlsAfterTheirLabels(const std::vector<QWidget*>& controls, const std::vector<int>& labels);

// The static `label` has become a link to the address that its tooltip shows.
void MarkAsLink(QLabel& label);

// The values shown in a dialog's edit boxes and result texts when a command starts; Text, asked
// when the command is done, words those the command changed or wrote for a screen reader.
class CommandAnnouncement {
public:
    explicit CommandAnnouncement(const std::vector<QWidget*>& controls);

    // "name value" of each value changed or written since the start, in template order, or empty;
    // the name with its group's title where another control has the same.
    [[nodiscard]] QString Text() const;

private:
    struct Shown {
        QPointer<QWidget> control;
        QString text;
        int writes;
    };
    std::vector<Shown> m_before;
};
