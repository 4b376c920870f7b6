/*
 * Holds one of two dialogs behind a base-class pointer and forwards making, destroying and window
 * lookups to it. Separately, a global application object throws a chosen exception from its
 * start-up. The choice travels through that object's field, so it is stored before Run.
 */
#include "program_dialogs.h"

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/Backend.h"
#include "platform/WinApp.h"

#include "base/Exception.h"

#include <new>
#include <stdexcept>

namespace {

// The application object the framework's message boxes are captioned from. Its start-up is run
// only by RunFailingStart, and raises what it is told to.
class TestApp final : public CWinApp {
public:
    StartFailure failure = StartFailure::User;

    bool OnAppStart() override
    {
        // As when the main dialog is being made.
        CVelkorDlg dialog;
        m_pMainWnd = &dialog;
        // Each throw unwinds through the local dialog, destroying it before a handler outside this
        // function runs.
        switch (failure) {
        case StartFailure::OutOfMemory:
            throw std::bad_alloc();
        case StartFailure::FailureCodeWithoutText:
            ThrowFailureCode(static_cast<HRESULT>(0xA0000001u)); // a customer's code: no system text
        case StartFailure::Foreign:
            throw std::runtime_error("foreign");
        case StartFailure::User:
            throw CUserException();
        }
        return false;
    }
} g_app;

} // namespace

struct ProgramDialog::Dialog {
    explicit Dialog(ProgramDialogKind kind)
    {
        if (kind == ProgramDialogKind::Main)
            dialog = std::make_unique<CVelkorDlg>();
        else
            dialog = std::make_unique<CAboutDlg>();
    }
    std::unique_ptr<CDialog> dialog;
};

ProgramDialog::ProgramDialog(ProgramDialogKind kind)
    : m_dialog(std::make_unique<Dialog>(kind))
    , m_kind(kind)
{
}

// Defaulted here, where Dialog is complete, because unique_ptr's deleter needs the full type.
ProgramDialog::~ProgramDialog() = default;

ProgramDialog::Made ProgramDialog::Create()
{
    // Only std::bad_alloc becomes a result; other exceptions reach the caller.
    try {
        return m_dialog->dialog->Create() ? Made::Yes : Made::No;
    } catch (const std::bad_alloc&) {
        return Made::OutOfMemory;
    }
}

void ProgramDialog::Destroy()
{
    m_dialog->dialog->DestroyWindow();
}

void* ProgramDialog::Window() const
{
    const DialogWindow* window = m_dialog->dialog->Window();
    return window ? static_cast<void*>(backend::WindowHandle(*window)) : nullptr;
}

bool ProgramDialog::LinkAttached() const
{
    // The kind is tested first because the downcast is valid only for an About dialog; for Main
    // the answer is false.
    return m_kind == ProgramDialogKind::About
        && static_cast<const CAboutDlg&>(*m_dialog->dialog).GetLink().IsAttached();
}

int RunFailingStart(StartFailure failure)
{
    g_app.failure = failure;
    char name[] = "backend_test";
    return g_app.Run(name);
}
