/*
 * Holds the menu as a list that starts with five fixed items and grows at its end.
 */
#include "platform/SystemMenu.h"

CSystemMenu::CSystemMenu()
    : m_items {
        {MF_STRING, SC_RESTORE, u"还原(&R)"},
        {MF_STRING, SC_MOVE, u"移动(&M)"},
        {MF_STRING, SC_MINIMIZE, u"最小化(&N)"},
        {MF_SEPARATOR, 0, {}},
        {MF_STRING, SC_CLOSE, u"关闭(&C)\tAlt+F4"},
    }
{
}

bool CSystemMenu::AppendMenu(UINT flags, UINT id, std::u16string_view text)
{
    // A separator drops the id and text passed with it.
    if (flags & MF_SEPARATOR)
        m_items.push_back({flags, 0, {}});
    else
        m_items.push_back({flags, id, std::u16string(text)});
    return true;
}
