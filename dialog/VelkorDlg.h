#pragma once
// The main dialog: six date-time fields and two timestamps bound to edit boxes, the convert
// command, and the window's own behaviour (Enter dropped, the about entry, icons).

#include "platform/Dialog.h"

#include <cstdint>

// Where a minimised window draws its icon: centred, each quotient truncated toward zero.
struct IconPlacement {
    int x, y;
};
IconPlacement PlaceMinimisedIcon(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

class CVelkorDlg : public CDialog {
public:
    explicit CVelkorDlg(CDialog* parent = nullptr);
    ~CVelkorDlg() override;

    bool FilterDialogMessage(const Message& message) override;

    // Fields in declaration order, which the exchange map follows. The two timestamps are 64-bit so
    // that instants after 2038-01-19 03:14:07 UTC show whole and can be typed back.
    std::int32_t m_nYear;
    std::int32_t m_nMonth;
    std::int32_t m_nDay;
    std::int32_t m_nHour;
    std::int32_t m_nMinute;
    std::int64_t m_nTimestamp;
    std::int64_t m_nReverseTimestamp;
    std::int32_t m_nSecond;
    HICON m_hIcon;

protected:
    void FieldExchange(ExchangeContext& context) override;
    bool OnDialogInit() override;
    static const MessageMap* GetThisMessageMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    void ApplyStyleFile();
    void OnSysCommand(UINT id, LPARAM position);
    void OnPaint();
    HICON OnQueryDragIcon();
    void OnConvert();
};
