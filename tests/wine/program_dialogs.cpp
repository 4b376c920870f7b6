#include "program_dialogs.h"

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/Backend.h"
#include "platform/WinApp.h"

#include <new>

namespace {

// The application object the framework's message boxes are captioned from.
class TestApp final : public CWinApp {
public:
    bool OnAppStart() override { return false; }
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
{
}

ProgramDialog::~ProgramDialog() = default;

ProgramDialog::Made ProgramDialog::Create()
{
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
