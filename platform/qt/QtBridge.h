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

// The picture behind an icon handle; an empty icon for null.
const QIcon& ToQIcon(HICON icon);

// The font a template names, mapped to an installed face, at `pointSize` for a 96-dpi screen.
class QFont;
QFont DialogFont(const char16_t* faceName, int pointSize);
