#include "app/VelkorApp.h"

#include "dialog/VelkorDlg.h"

CVelkorApp::CVelkorApp()
    : CWinApp(nullptr)
{
}

CVelkorApp::~CVelkorApp() = default;

const MessageMap* CVelkorApp::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnCommandEntry<&CWinApp::OnHelp>(ID_HELP, 0),
    };
    static constexpr MessageMap map {&CWinApp::GetThisMessageMap, entries};
    return &map;
}

bool CVelkorApp::OnAppStart()
{
    EnableControlHosting();

    CVelkorDlg dialog; // looks for the style file before any window exists
    m_pMainWnd = &dialog;
    dialog.DoModal(); // how it ended does not matter: the program ends with it
    m_pMainWnd = nullptr;

    // No message loop: the framework goes straight to its exit.
    return false;
}
