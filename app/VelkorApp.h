#pragma once
// The application object: start-up shows the main dialog modally, then lets the process end.

#include "platform/WinApp.h"

class CVelkorApp : public CWinApp {
public:
    CVelkorApp();
    ~CVelkorApp() override;

    bool OnAppStart() override;

protected:
    static const MessageMap* GetThisMessageMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
};
