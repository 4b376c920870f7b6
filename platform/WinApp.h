#pragma once
// CWinApp: the application object. Exactly one, static; the framework's entry point fixes the
// application title and the help file, calls OnAppStart once, and exits.

#include "platform/MessageMap.h"

#include <string>
#include <string_view>

class CDialog;

class CWinApp : public CCmdTarget {
public:
    // appName null: the title comes from the executable's file name.
    explicit CWinApp(const char16_t* appName = nullptr);
    ~CWinApp() override;

    // Called once after the framework's initialisation. True would run a message loop; this
    // framework's programs answer false and the process ends.
    virtual bool OnAppStart() = 0;

    [[nodiscard]] const std::u16string& GetTitle() const { return m_title; }
    [[nodiscard]] const std::u16string& GetHelpFilePath() const { return m_helpFilePath; }
    // Fixes title and help file from the running executable (called by the entry point).
    void InitFromModule();

    // Dialogs may host embedded controls. None of ours does; kept so start-up reads in order.
    void EnableControlHosting() { m_controlHosting = true; }
    [[nodiscard]] bool IsControlHostingEnabled() const { return m_controlHosting; }

    CDialog* m_pMainWnd = nullptr;

    // The framework's standard help handler (ID_HELP).
    void OnHelp();

    // OnAppStart, for the backend's start once the toolkit runs. What escapes it is reported as
    // the framework reports every escaped exception (ReportEscapedException), and the result is
    // the process's exit status: 0, or 1 after such a failure.
    int CallAppStart();

    // The entry point: title, toolkit start, OnAppStart, exit. Returns the process exit status.
    // Only the program's name (argv[0], may be null) is taken from the command line.
    int Run(char* programName);

protected:
    static const MessageMap* GetThisMessageMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    std::u16string m_title;
    std::u16string m_helpFilePath;
    bool m_controlHosting = false;
};

// The application title for an executable path: its file name without directory and without the
// part from the last dot ("/opt/a.b.bin" gives "a.b"); a name whose only dot leads keeps it.
std::u16string TitleFromModulePath(std::u16string_view modulePath);
// The help file for an executable path: the path with its extension replaced by ".HLP".
std::u16string HelpFileFromModulePath(std::u16string_view modulePath);

// The one application object, or null before it is constructed.
CWinApp* GetApp();
