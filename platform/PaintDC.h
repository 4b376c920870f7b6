#pragma once
// Painting inside a dialog's paint message: valid only while the paint handler runs.

#include "platform/WinTypes.h"

#include <memory>

class CDialog;
class QPainter;

class CPaintDC {
public:
    explicit CPaintDC(CDialog& dialog);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // What the erase-background message carries.
    [[nodiscard]] WPARAM Handle() const;
    void DrawIcon(int x, int y, HICON icon);

private:
    std::unique_ptr<QPainter> m_painter;
};
