// The main dialog at the scale factor of this process. CTest runs the program three times, with
// QT_SCALE_FACTOR 1, 1.5 and 2 (Qt reads it once, at start): at each, the controls divided by the
// dialog base units give back the template's dialog units, and the dialog renders into an image of
// scale × its logical size in which the controls stand where the template puts them.

#include "dialog/VelkorDlg.h"
#include "platform/DialogUnits.h"
#include "res/Templates.h"
#include "tests/support/QtTestSupport.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cmath>

namespace {

double ScaleOfThisProcess()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

class HighDpiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create());
        ProcessEvents();
        const QFontMetrics metrics(dialog.Window()->font());
        base = {AverageCharWidth(metrics.horizontalAdvance(
                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
            metrics.height()};
        ASSERT_GT(base.cx, 0);
        ASSERT_GT(base.cy, 0);
        const std::vector<QWidget*>& built = dialog.Window()->Controls();
        controls = QList<QWidget*>(built.begin(), built.end());
        ASSERT_EQ(controls.size(), static_cast<qsizetype>(kMainDialogTemplate.controls.size()));
    }
    void TearDown() override { dialog.DestroyWindow(); }

    CVelkorDlg dialog;
    DialogBaseUnits base {};
    QList<QWidget*> controls;
};

TEST_F(HighDpiTest, ThisProcessRunsAtTheScaleCTestGaveIt)
{
    EXPECT_DOUBLE_EQ(dialog.Window()->devicePixelRatioF(), ScaleOfThisProcess());
}

TEST_F(HighDpiTest, LogicalSizeIsTheSameAtEveryScale)
{
    // 9 points at 96 logical dots per inch, whatever the scale: the device pixels are Qt's
    // business. A font sized in device pixels would grow the dialog with the scale and still keep
    // its proportions, which the test below would not notice.
    EXPECT_EQ(QFontInfo(dialog.Window()->font()).pixelSize(), 12);
    QFont reference;
    reference.setFamilies({QStringLiteral("AR PL UMing CN")});
    reference.setPixelSize(12);
    const QFontMetrics metrics(reference);
    const DialogBaseUnits unscaled {AverageCharWidth(metrics.horizontalAdvance(QStringLiteral(
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
        metrics.height()};
    const PixelRect client = MapDialogRect(0, 0, kMainDialogTemplate.cx, kMainDialogTemplate.cy, unscaled);
    EXPECT_EQ(dialog.Window()->size(), QSize(client.width, client.height));
}

TEST_F(HighDpiTest, ControlsInDialogUnitsAreTheTemplates)
{
    // One logical pixel either way is rounding: a quarter of the average character width across,
    // an eighth of the character height down, per dialog unit.
    const double acrossPerPixel = 4.0 / base.cx;
    const double downPerPixel = 8.0 / base.cy;
    const auto expectUnits = [&](const char* what, int pixels, double unitsPerPixel, int units) {
        EXPECT_LE(std::abs(pixels * unitsPerPixel - units), unitsPerPixel / 2 + 1e-9)
            << what << ": " << pixels << " px is " << pixels * unitsPerPixel << " dialog units, not "
            << units;
    };

    const QSize client = dialog.Window()->size();
    expectUnits("dialog width", client.width(), acrossPerPixel, kMainDialogTemplate.cx);
    expectUnits("dialog height", client.height(), downPerPixel, kMainDialogTemplate.cy);

    for (qsizetype i = 0; i < controls.size(); ++i) {
        const ControlTemplate& c = kMainDialogTemplate.controls[static_cast<std::size_t>(i)];
        const QRect r = InWindow(*controls[i]);
        SCOPED_TRACE(testing::Message()
            << "control #" << i + 1 << " (" << (c.name ? c.name : "label or group") << ")");
        expectUnits("x", r.x(), acrossPerPixel, c.x);
        expectUnits("y", r.y(), downPerPixel, c.y);
        expectUnits("width", r.width(), acrossPerPixel, c.cx);
        expectUnits("height", r.height(), downPerPixel, c.cy);
    }
}

TEST_F(HighDpiTest, RendersAtScaleTimesItsLogicalSize)
{
    const double scale = ScaleOfThisProcess();
    const QPixmap shot = dialog.Window()->grab();
    const QSize logical = dialog.Window()->size();
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), scale);
    EXPECT_EQ(shot.size(), QSize(qRound(logical.width() * scale), qRound(logical.height() * scale)));
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), logical);

    // Each edit box is drawn where scale × its logical rectangle puts it: well inside it is its
    // white field, just left of it the (group box's) background.
    const QImage image = shot.toImage();
    for (QWidget* control : controls) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (edit == nullptr)
            continue;
        const QRect r = InWindow(*edit);
        const QPoint inside(
            qRound((r.x() + r.width() * 0.75) * scale), qRound((r.y() + r.height() / 2.0) * scale));
        const QPoint outside(qRound((r.x() - 2) * scale), inside.y());
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(image.pixelColor(inside), edit->palette().color(QPalette::Base));
        EXPECT_NE(image.pixelColor(outside), edit->palette().color(QPalette::Base));
    }
}

} // namespace
