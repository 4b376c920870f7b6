#pragma once
// The program's two dialogs made in the test's own process by the framework and the Windows
// backend, as the program makes them, shown but not run: a test sends their windows what it likes
// and looks at what only the process that made them can see (their fonts, their paints). Plain
// types: windows.h and the framework's vocabulary cannot share a file.

#include <memory>

enum class ProgramDialogKind { Main, About };

class ProgramDialog {
public:
    enum class Made { Yes, No, OutOfMemory };

    explicit ProgramDialog(ProgramDialogKind kind);
    ~ProgramDialog(); // destroys its window
    ProgramDialog(const ProgramDialog&) = delete;
    ProgramDialog& operator=(const ProgramDialog&) = delete;

    // Makes and shows the window; std::bad_alloc from the making is answered as OutOfMemory.
    Made Create();
    void Destroy();
    // Its window (an HWND), or null.
    [[nodiscard]] void* Window() const;
    // The about box's link: whether its CXTHyperLink is attached to the static.
    [[nodiscard]] bool LinkAttached() const;

private:
    struct Dialog;
    std::unique_ptr<Dialog> m_dialog;
    ProgramDialogKind m_kind;
};

// The framework's entry point (backend::RunApplication) with an application whose start-up raises
// `failure`; returns the exit status.
enum class StartFailure { OutOfMemory, FailureCodeWithoutText, Foreign, User };
int RunFailingStart(StartFailure failure);
