// From the convert button's click to both result texts set, on the real main dialog (Qt's
// offscreen platform), beside a bare Qt floor: a button whose slot reads eight line edits and sets
// two labels. The difference of the medians is the program's own work (goal: under 1 ms). CPU
// time, not wall time: on a busy machine wall time also counts the waits for a core.
//
// Each iteration changes the year and the reverse timestamp first (timing paused), so that both
// texts really change on every click: a label given its own text again does nothing. The first
// click after start is timed apart, once (see MeasureFirstClicks).

#include "dialog/VelkorDlg.h"
#include "platform/qt/DialogWindow.h"
#include "platform/WinApp.h"
#include "res/resource.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

#include "bench/MedianReporter.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include <unistd.h>

namespace {

class BenchApp final : public CWinApp {
public:
    bool OnAppStart() override { return false; }
};

// The two inputs a click alternates between, and what each must show afterwards (in CST-8).
struct Input {
    const char* year;
    const char* reverse;
};
constexpr std::array<Input, 2> kInputs {{{"2011", "0"}, {"2012", "1293811200"}}};

void BM_ConvertClick(benchmark::State& state)
{
    CVelkorDlg dialog;
    if (!dialog.Create()) {
        state.SkipWithError("the main dialog was not created");
        return;
    }
    QApplication::processEvents();
    DialogWindow* window = dialog.Window();
    auto* button = qobject_cast<QPushButton*>(window->Control(IDC_BUTTON_CONVERT));
    auto* year = qobject_cast<QLineEdit*>(window->Control(IDC_EDIT_YEAR));
    auto* reverse = qobject_cast<QLineEdit*>(window->Control(IDC_EDIT_REVERSE_TIMESTAMP));
    auto* timeText = qobject_cast<QLabel*>(window->Control(IDC_STATIC_TIME));
    auto* reverseText = qobject_cast<QLabel*>(window->Control(IDC_STATIC_REVERSE_TIME));
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Input& input = kInputs[i++ % kInputs.size()];
        year->setText(QString::fromLatin1(input.year));
        reverse->setText(QString::fromLatin1(input.reverse));
        state.ResumeTiming();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A click that did nothing would be fast and wrong.
    const Input& last = kInputs[(i + kInputs.size() - 1) % kInputs.size()];
    if (!timeText->text().startsWith(QString::fromLatin1(last.year) + QLatin1Char('-'))
        || reverseText->text().size() != 19)
        state.SkipWithError(("the texts were not set: " + timeText->text() + " / " + reverseText->text())
                                .toStdString()
                                .c_str());
    dialog.DestroyWindow();
}
BENCHMARK(BM_ConvertClick)->Unit(benchmark::kMicrosecond);

// The floor: a bare dialog whose button reads eight line edits and sets two labels, in the main
// dialog's font, so that laying out its first texts costs both sides the same.
struct FloorDialog {
    FloorDialog()
    {
        QFont font;
        font.setFamilies({QStringLiteral("AR PL UMing CN")});
        font.setPixelSize(12);
        window.setFont(font);
        for (QLineEdit*& edit : edits)
            edit = new QLineEdit(QStringLiteral("1"), &window);
        timeText = new QLabel(&window);
        reverseText = new QLabel(&window);
        button = new QPushButton(QStringLiteral("转换(&T)"), &window);
        QObject::connect(button, &QPushButton::clicked, [this] {
            qint64 sum = 0;
            for (QLineEdit* edit : edits)
                sum += edit->text().toInt();
            timeText->setText(QString::number(sum));
            reverseText->setText(QString::number(-sum));
        });
        window.show();
        QApplication::processEvents();
    }

    QDialog window;
    std::array<QLineEdit*, 8> edits {};
    QLabel* timeText = nullptr;
    QLabel* reverseText = nullptr;
    QPushButton* button = nullptr;
};

void BM_FloorClick(benchmark::State& state)
{
    FloorDialog floor;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor.edits[0]->setText(QString::number(static_cast<int>(i++ % 2)));
        state.ResumeTiming();
        QTest::mouseClick(floor.button, Qt::LeftButton);
    }
    if (floor.timeText->text().isEmpty())
        state.SkipWithError("the floor's texts were not set");
}
BENCHMARK(BM_FloorClick)->Unit(benchmark::kMicrosecond);

double Microseconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// The first click after start, once: it also loads the zone settings and whatever the time value
// prepares on its first use, which no repetition shows. Timed from the button's release to the end
// of its click handlers (a button emits released, then clicked; a slot connected after the
// dialog's own runs after it), so Qt's first delivery of a mouse event to a new window, the same
// for any program, is left out.
struct FirstClick {
    double wall = 0; // microseconds
    double cpu = 0;
};

FirstClick TimeClick(QPushButton* button)
{
    FirstClick released;
    FirstClick done;
    const QMetaObject::Connection start = QObject::connect(button, &QPushButton::released, [&] {
        released = {Microseconds(CLOCK_MONOTONIC), Microseconds(CLOCK_THREAD_CPUTIME_ID)};
    });
    const QMetaObject::Connection end = QObject::connect(button, &QPushButton::clicked, [&] {
        done = {Microseconds(CLOCK_MONOTONIC), Microseconds(CLOCK_THREAD_CPUTIME_ID)};
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QObject::disconnect(start);
    QObject::disconnect(end);
    return {done.wall - released.wall, done.cpu - released.cpu};
}

struct FirstClicks {
    FirstClick floor;
    FirstClick program;
};

FirstClicks MeasureFirstClicks()
{
    FirstClicks first;
    FloorDialog floor;
    CVelkorDlg dialog;
    if (!dialog.Create())
        return first;
    QApplication::processEvents();
    first.floor = TimeClick(floor.button);
    first.program = TimeClick(qobject_cast<QPushButton*>(dialog.Window()->Control(IDC_BUTTON_CONVERT)));
    dialog.DestroyWindow();
    return first;
}

class LatencyReporter final : public MedianReporter {
public:
    explicit LatencyReporter(FirstClicks first)
        : m_first(first)
    {
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double click = Median("BM_ConvertClick");
        const double floor = Median("BM_FloorClick");
        if (click <= 0 || floor <= 0)
            return;
        const double own = click - floor;
        std::printf("\nConvert click to both texts set (median CPU time): %.1f us; bare Qt floor %.1f us "
                    "(ratio %.2fx)\n",
            click, floor, click / floor);
        std::printf(
            "The program's own work: %.1f us  (goal < 1000 us: %s)\n", own, own < 1000.0 ? "met" : "MISSED");
        std::printf("The first click after start, release to texts set: %.1f us (CPU %.1f us); the floor's "
                    "%.1f us (CPU "
                    "%.1f us)  (goal < 1000 us: %s)\n",
            m_first.program.wall, m_first.program.cpu, m_first.floor.wall, m_first.floor.cpu,
            m_first.program.wall < 1000.0 ? "met" : "MISSED");
        std::fflush(stdout);
    }

private:
    FirstClicks m_first;
};

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The example inputs' texts are those of a zone 8 hours east of UTC; any zone converts them.
    if (std::getenv("TZ") == nullptr)
        setenv("TZ", "CST-8", 1);

    BenchmarkCommandLine commandLine;
    if (!commandLine.Initialize(argc, argv))
        return 1;

    BenchApp app;
    app.InitFromModule();
    QApplication application(commandLine.Count(), commandLine.Args());
    QApplication::setQuitOnLastWindowClosed(false);
    LatencyReporter reporter(MeasureFirstClicks());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
