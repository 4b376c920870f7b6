/*
 * Turns failure codes into typed exceptions and supplies their texts, COleException's looked up
 * only when asked for.
 */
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
