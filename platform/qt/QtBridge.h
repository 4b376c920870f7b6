#pragma once
// Inside the Qt backend only (and its tests): how the framework's handles and strings meet Qt's.

#include "platform/WinTypes.h"

#include <QIcon>
#include <QString>
#include <string>
#include <string_view>

class QWidget;

inline QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// A window handle is the window's widget.
inline HWND ToHwnd(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget);
}

inline QWidget* ToQWidget(HWND window)
{
    return reinterpret_cast<QWidget*>(window);
}

// What the framework's icon handle (HICON) points at in this backend.
struct IconHandle {
    QIcon icon;
};

// The picture behind an icon handle; an empty icon for null.
inline const QIcon& ToQIcon(HICON icon)
{
    static const QIcon none;
    return icon ? icon->icon : none;
}
