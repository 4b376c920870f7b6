#include "dialog/VelkorDlg.h"

#include "about/AboutDlg.h"
#include "platform/Exchange.h"
#include "platform/Icon.h"
#include "platform/Module.h"
#include "platform/PaintDC.h"
#include "platform/SkinManager.h"
#include "platform/SystemMenu.h"
#include "res/StringTable.h"
#include "res/Templates.h"
#include "res/resource.h"
#include "time/TimeValue.h"

namespace {
constexpr char16_t kStyleFileName[] = u"zunda.style";
constexpr char16_t kErrorCaption[] = u"错误";
constexpr char16_t kBadDateTime[] = u"输入的日期时间错误";
constexpr char16_t kBadTimestamp[] = u"输入的时间戳错误";
} // namespace

IconPlacement PlaceMinimisedIcon(int clientWidth, int clientHeight, int iconWidth, int iconHeight)
{
    // C++ division truncates toward zero: a client one pixel narrower than the icon gives 0, not -1.
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

CVelkorDlg::CVelkorDlg(CDialog* parent)
    : CDialog(kMainDialogTemplate, parent)
    , m_nYear(2011)
    , m_nMonth(1)
    , m_nDay(1)
    , m_nHour(0)
    , m_nMinute(0)
    , m_nTimestamp(0)
    , m_nReverseTimestamp(0)
    , m_nSecond(0)
    , m_hIcon(LoadIcon(IDR_MAINFRAME))
{
    ApplyStyleFile();
}

CVelkorDlg::~CVelkorDlg() = default;

const MessageMap* CVelkorDlg::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnSysCommandEntry<&CVelkorDlg::OnSysCommand>(),
        OnMessageEntry<WM_PAINT, &CVelkorDlg::OnPaint>(),
        OnQueryDragIconEntry<&CVelkorDlg::OnQueryDragIcon>(),
        OnCommandEntry<&CVelkorDlg::OnConvert>(IDC_BUTTON_CONVERT, BN_CLICKED),
    };
    static constexpr MessageMap map {&CDialog::GetThisMessageMap, entries};
    return &map;
}

void CVelkorDlg::FieldExchange(ExchangeContext& context)
{
    // A read stops at the first box that is not an integer, so this order decides which boxes
    // are still read: the seconds, although shown under the minutes, come last.
    ExchangeInt(context, IDC_EDIT_YEAR, m_nYear);
    ExchangeInt(context, IDC_EDIT_MONTH, m_nMonth);
    ExchangeInt(context, IDC_EDIT_DAY, m_nDay);
    ExchangeInt(context, IDC_EDIT_HOUR, m_nHour);
    ExchangeInt(context, IDC_EDIT_MINUTE, m_nMinute);
    ExchangeInt(context, IDC_EDIT_TIMESTAMP, m_nTimestamp);
    ExchangeInt(context, IDC_EDIT_REVERSE_TIMESTAMP, m_nReverseTimestamp);
    ExchangeInt(context, IDC_EDIT_SECOND, m_nSecond);
}

void CVelkorDlg::ApplyStyleFile()
{
    const std::u16string module = GetModuleFileName();
    if (module.empty())
        return; // nowhere to look beside
    const std::size_t slash = LastPathSeparator(module);
    const std::u16string directory
        = (slash == std::u16string::npos || slash == 0) ? std::u16string() : module.substr(0, slash);
    const std::u16string candidate = directory + u'/' + kStyleFileName;
    if (GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES)
        return;
    // Whether the kit could use the file is its business; a failed load shows nothing.
    XTPSkinManager()->LoadSkin(candidate.c_str(), nullptr);
}

bool CVelkorDlg::OnDialogInit()
{
    CDialog::OnDialogInit();

    if (CSystemMenu* systemMenu = GetSystemMenu()) {
        const std::u16string_view aboutText = LoadStringResource(IDS_ABOUTBOX);
        if (!aboutText.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }

    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    return true;
}

bool CVelkorDlg::FilterDialogMessage(const Message& message)
{
    // Enter would end or convert nothing useful here: drop every Enter key-down, keypad and
    // auto-repeat included, before any control sees it. Alt+Enter is a system key and passes.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN)
        return true;
    return CDialog::FilterDialogMessage(message);
}

void CVelkorDlg::OnSysCommand(UINT id, LPARAM)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    Default();
}

void CVelkorDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(*this);
    SendMessage(WM_ICONERASEBKGND, dc.Handle());
    const ClientRect client = GetClientRect();
    const IconPlacement at
        = PlaceMinimisedIcon(client.width, client.height, kStandardIconSize, kStandardIconSize);
    dc.DrawIcon(at.x, at.y, m_hIcon);
}

HICON CVelkorDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CVelkorDlg::OnConvert()
{
    // A box that is not an integer has been reported and focused; converting the previous values
    // and writing them back would throw away what the user typed.
    if (!ExchangeData(true))
        return;

    if (m_nYear <= 0 || m_nMonth <= 0 || m_nDay <= 0 || m_nHour < 0 || m_nMinute < 0 || m_nSecond < 0) {
        MessageBox(kBadDateTime, kErrorCaption, MB_OK | MB_ICONERROR);
        return;
    }

    // Raises on fields out of range or an instant out of span; the window procedure reports it.
    const CTimeValue time(m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond, -1);
    m_nTimestamp = time.GetSeconds();
    SetDlgItemText(IDC_STATIC_TIME, time.FormatTime(TIME_TEXT_FORMAT));

    // A count the time value cannot show (negative, or past its span) is refused like a negative
    // one, so that the reverse text never goes blank.
    const std::u16string reverseText = m_nReverseTimestamp < 0
        ? std::u16string()
        : CTimeValue(m_nReverseTimestamp).FormatTime(TIME_TEXT_FORMAT);
    if (reverseText.empty()) {
        MessageBox(kBadTimestamp, kErrorCaption, MB_OK | MB_ICONERROR);
        return;
    }
    SetDlgItemText(IDC_STATIC_REVERSE_TIME, reverseText);

    ExchangeData(false);
}
