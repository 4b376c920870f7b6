#pragma once
// A static text where the program writes a value (a result): selectable with the mouse, with the
// copy half of an edit box's menu, and read by a screen reader as a text named by its label whose
// value is what it shows. Inside the Qt backend only (and its tests).

#include <QLabel>

class ValueText final : public QLabel {
public:
    using QLabel::QLabel;

    // Shows `value`; every call counts as a new result, also one that repeats the last.
    void SetValue(const QString& value);
    [[nodiscard]] int Writes() const { return m_writes; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_writes = 0;
};
