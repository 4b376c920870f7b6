/*
 * Builds the about box from its dialog template and, once the dialog initialises, gives its link
 * control an address and colours.
 */
#include "about/AboutDlg.h"

#include "platform/Exchange.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {
// Blue sits in the high byte and red in the low one, the reverse of web notation.
constexpr COLORREF kBlue = 0xFF0000; // 0x00BBGGRR
constexpr COLORREF kRed = 0x0000FF;
} // namespace

CAboutDlg::CAboutDlg()
    : CDialog(kAboutDialogTemplate, nullptr)
{
}

CAboutDlg::~CAboutDlg() = default;

const MessageMap* CAboutDlg::GetThisMessageMap()
{
    // No entries of its own, only the link to CDialog's map.
    static constexpr MessageMap map {&CDialog::GetThisMessageMap, {}};
    return &map;
}

void CAboutDlg::FieldExchange(ExchangeContext& context)
{
    ExchangeControl(context, IDC_LINK, m_link);
}

bool CAboutDlg::OnDialogInit()
{
    CDialog::OnDialogInit();
    m_link.SetURL(kMakerUrl);
    m_link.SetUnderline(false);
    // Blue at rest and after a visit, red only under the pointer.
    m_link.SetColors(kBlue, kBlue, kRed);
    return true;
}
