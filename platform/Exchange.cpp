#include "platform/Exchange.h"

#include "base/Exception.h"
#include "base/IntegerParse.h"
#include "platform/MessageBox.h"

namespace {

// The framework's texts, by their string numbers.
constexpr char16_t kNotAnInteger[] = u"请输入一个整数。"; // 0xF110

// The unchanged-text test looks at no more of a box than this.
constexpr int kCompareChars = 255;

class CMissingControlException final : public CException { };

template <class Int, class Parser>
void ExchangeInteger(ExchangeContext& context, int id, Int& value, Parser parse)
{
    CDialog& dialog = *context.m_pDialog;
    if (!dialog.HasDlgItem(id))
        throw CMissingControlException();
    context.PrepareEditCtrl(id);
    if (context.m_bSave) {
        if (const std::optional<Int> parsed
            = parse(dialog.GetDlgItemText(id, static_cast<int>(kMaxReadChars)))) {
            value = *parsed;
            return;
        }
        AppMessageBox(kNotAnInteger, MB_OK);
        context.Fail();
    }
    char16_t buffer[24];
    const std::u16string_view text = FormatInt(value, buffer);
    // An unchanged box keeps its caret, selection and scroll position.
    if (dialog.GetDlgItemText(id, kCompareChars) != text)
        dialog.SetDlgItemText(id, text);
}

} // namespace

void ExchangeInt(ExchangeContext& context, int id, std::int32_t& value)
{
    ExchangeInteger(context, id, value, ParseInt32);
}

void ExchangeInt(ExchangeContext& context, int id, std::int64_t& value)
{
    ExchangeInteger(context, id, value, ParseInt64);
}
