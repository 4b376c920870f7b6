#pragma once
// The about box: icon, title with version, the maker's web link and one more line; one button.

#include "platform/Dialog.h"
#include "platform/HyperLink.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    // The maker's web address, opened by the link.
    static constexpr char16_t kMakerUrl[] = u"https://example.org/zov-oziror";

    [[nodiscard]] const CXTHyperLink& GetLink() const { return m_link; }

protected:
    void FieldExchange(ExchangeContext& context) override;
    bool OnDialogInit() override;
    static const MessageMap* GetThisMessageMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    CXTHyperLink m_link;
};
