#include "base/Exception.h"

std::u16string CMemoryException::GetErrorMessage() const
{
    return u"内存不足。";
}

std::u16string COleException::GetErrorMessage() const
{
    return SystemMessageText(m_sc);
}

void ThrowFailureCode(HRESULT sc)
{
    if (sc == E_OUTOFMEMORY)
        throw CMemoryException();
    throw COleException(sc);
}

#ifndef _WIN32 // Windows has its own texts: base/SystemMessageWin32.cpp
std::u16string SystemMessageText(HRESULT sc)
{
    // The system's own Chinese texts, kept for the codes this program can raise.
    switch (sc) {
    case E_FAIL:
        return u"未指定的错误";
    case E_INVALIDARG:
        return u"参数错误。";
    case E_OUTOFMEMORY:
        return u"内存不足";
    default:
        return {};
    }
}
#endif
