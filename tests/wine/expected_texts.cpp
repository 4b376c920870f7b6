#include "expected_texts.h"

#include "base/Exception.h"

std::u16string FailedText()
{
    return COleException(E_FAIL).GetErrorMessage();
}

std::u16string InvalidArgumentText()
{
    return COleException(E_INVALIDARG).GetErrorMessage();
}
