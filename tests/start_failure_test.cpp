// A failure that leaves the application's start-up, through the framework's own entry point: it is
// reported in the framework's box for escaped exceptions, and the process ends with a failure
// status instead of aborting. One start per process: each row is a test of its own.

#include "base/Exception.h"
#include "dialog/VelkorDlg.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Box {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTop = false; // system-modal
};

// Raises `raise` while the main dialog is being made, as a shortage would in the dialog's window.
class FailingStartApp final : public CWinApp {
public:
    explicit FailingStartApp(std::function<void()> raise)
        : m_raise(std::move(raise))
    {
    }

    std::vector<Box> boxes;

    bool OnAppStart() override
    {
        // Lives on with the toolkit, past the unwinding, to answer the report's box.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("zovAnswered").toBool())
                return;
            box->setProperty("zovAnswered", true);
            boxes.push_back({box->windowTitle(), box->text(), box->icon(),
                box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            box->button(QMessageBox::Ok)->click();
        });
        poll->start(5);
        CVelkorDlg dialog;
        m_pMainWnd = &dialog;
        m_raise();
        return false;
    }

private:
    std::function<void()> m_raise;
};

struct Row {
    const char* name;
    std::function<void()> raise;
    const char16_t* text; // null: no box
    QMessageBox::Icon icon;
    bool systemModal;
};

// The framework's rule for what escapes the program's code: memory in an exclamation box that is
// system-modal, any other failure its own text or the internal-error text under the stop icon, and
// a user exception (already reported) nothing more.
const Row kRows[] = {
    {"OutOfMemory", [] { throw std::bad_alloc(); }, u"内存不足。", QMessageBox::Warning, true},
    {"MemoryException", [] { throw CMemoryException(); }, u"内存不足。", QMessageBox::Warning, true},
    {"FailureCodeWithoutText", [] { ThrowFailureCode(static_cast<HRESULT>(0x80004001u)); },
        u"内部应用程序出错。", QMessageBox::Critical, false},
    {"ForeignException", [] { throw std::runtime_error("x"); }, u"内部应用程序出错。", QMessageBox::Critical,
        false},
    {"UserException", [] { throw CUserException(); }, nullptr, QMessageBox::NoIcon, false},
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class StartFailure : public testing::TestWithParam<Row> { };

TEST_P(StartFailure, IsReportedAndTheProcessEndsWithAFailure)
{
    const Row& row = GetParam();
    FailingStartApp app(row.raise);
    char name[] = "start_failure_test";
    const int status = app.Run(name);
    EXPECT_NE(status, 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "the main window's record outlived its dialog";
    if (row.text == nullptr) {
        EXPECT_TRUE(app.boxes.empty());
        return;
    }
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, QString::fromStdU16String(row.text));
    EXPECT_EQ(app.boxes[0].title, QString::fromStdU16String(app.GetTitle()));
    EXPECT_FALSE(app.boxes[0].title.isEmpty());
    EXPECT_EQ(app.boxes[0].icon, row.icon);
    EXPECT_EQ(app.boxes[0].onTop, row.systemModal);
}

INSTANTIATE_TEST_SUITE_P(Start, StartFailure, testing::ValuesIn(kRows),
    [](const testing::TestParamInfo<Row>& param) { return param.param.name; });

} // namespace
