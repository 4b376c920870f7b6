#pragma once
// Painting inside a dialog's paint message: valid only while the paint handler runs.

#include "platform/WinTypes.h"

class CDialog;
class DialogPainter;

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
    DialogPainter* m_painter = nullptr;
};
