// The failure texts on Windows: the system's own description of a failure code (FormatMessageW),
// which the framework shows for an escaped COleException, and nothing for a code the system does
// not describe (the framework then shows its own text).

#include "base/Exception.h"

#include "narrow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FailureText, TheSystemDescribesTheCodesRaised)
{
    const std::u16string failed = SystemMessageText(E_FAIL);
    const std::u16string invalid = SystemMessageText(E_INVALIDARG);
    const std::u16string memory = SystemMessageText(E_OUTOFMEMORY);
    for (const std::u16string& text : {failed, invalid, memory}) {
        EXPECT_FALSE(text.empty());
        // One line, as a message box shows it: the closing line break is the system's, not ours.
        EXPECT_EQ(text.find_first_of(u"\r\n"), std::u16string::npos) << Narrow(text);
    }
    EXPECT_NE(failed, invalid);
    EXPECT_EQ(COleException(E_INVALIDARG).GetErrorMessage(), invalid);
}

TEST(FailureText, AnUndescribedCodeHasNoText)
{
    EXPECT_EQ(SystemMessageText(static_cast<HRESULT>(0xA0123456u)), u"");
    EXPECT_EQ(COleException(static_cast<HRESULT>(0xA0123456u)).GetErrorMessage(), u"");
}

TEST(FailureText, OutOfMemoryIsTheFrameworksOwn)
{
    try {
        ThrowFailureCode(E_OUTOFMEMORY);
    } catch (const CMemoryException& e) {
        EXPECT_EQ(e.GetErrorMessage(), u"内存不足。");
        return;
    }
    ADD_FAILURE() << "no CMemoryException";
}

} // namespace
