#include "base/SystemMessage.h"

#include "base/Exception.h"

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
