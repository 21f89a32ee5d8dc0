/*
 * Tests the frequency-response designer TfmFiltr over a FreqResponses pair, with error boxes and
 * yes/no questions routed into lists. Helpers turn a frequency and a gain into a chart pixel. They
 * also send mouse events straight to the chart's plot widget, so clicks and drags take the path a
 * user's would. Every test opens the window for a channel before using it. The tests cover
 * choosing the channel, inserting, deleting and dragging points within their limits, axis edits
 * with clamping and refusals, end markers at the plot's edges, and response files.
 */
#include "chart.h"
#include "chart_series.h"
#include "error_reporter.h"
#include "filtration.h"
#include "speed_button.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <memory>

namespace tralvex {
namespace {

// Expected window titles for channels A and B.
const QString kCaptionA = QStringLiteral("Задать параметры фильтра для канала А");
const QString kCaptionB = QStringLiteral("Задать параметры фильтра для канала B");

// Only the first UsedCount points count; the rest of the points array is left out of comparisons.
std::vector<double> frequencies(const TFreqResponse& r) {
    std::vector<double> f;
    for (std::size_t i = 0; i < r.UsedCount(); ++i)
        f.push_back(r.points[i].frequency);
    return f;
}

// `responses` is declared before `window`, so it exists when the window is built over it.
class FiltrWindow : public ::testing::Test {
protected:
    FreqResponses responses;
    TfmFiltr window{responses};
    QStringList errors;
    std::unique_ptr<ScopedErrorReporter> reporter;
    QStringList questions;
    bool answer = true;

    void SetUp() override {
        reporter = std::make_unique<ScopedErrorReporter>([this](const QString& text) { errors << text; });
        window.setQuestionFunction([this](const QString& text) {
            questions << text;
            return answer;
        });
        window.resize(800, 480);
    }

    // Chart pixel of a frequency and a gain in the shown unit.
    QPointF pixel(double frequency, double shownGain) const {
        // The gain must be in the unit the left axis shows at the time, units or dB.
        return {window.chart()->valueToPixel(Chart::Axis::Bottom, frequency),
                window.chart()->valueToPixel(Chart::Axis::Left, shownGain)};
    }
    void mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* plot = window.chart()->customPlot();
        // A move carries no button of its own but holds the left button. A press has the left
        // button both changing and held. A release has it changing with nothing held. This matches
        // a real press, drag and release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, plot->mapToGlobal(at), button, buttons, modifiers);
        // Delivered synchronously, so the response can be checked right after the call.
        QApplication::sendEvent(plot, &event);
    }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, at, modifiers);
        mouse(QEvent::MouseButtonRelease, at, modifiers);
    }
    QLineEdit* edit(const char* name) const { return window.findChild<QLineEdit*>(name); }
    // Text set and then Return pressed, the key that commits an edit.
    void enter(const char* name, const QString& text) {
        edit(name)->setText(text);
        QTest::keyClick(edit(name), Qt::Key_Return);
    }
    QString label(const char* name) const { return window.findChild<QLabel*>(name)->text(); }
};

TEST_F(FiltrWindow, SetButtonsChooseTheChannelOnlyWhileHidden) {
    // false selects channel B.
    window.openForChannel(false);
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.windowTitle(), kCaptionB);
    EXPECT_FALSE(responses.EditedIsChannelA());
    // The channel had no response: the designer starts it with the flat default.
    EXPECT_EQ(frequencies(responses.ResponseB), (std::vector<double>{1, 5000, 10000}));
    // Channel A's response stays empty.
    EXPECT_EQ(responses.ResponseA.count, 0);

    window.openForChannel(true); // already shown: only brought forward
    EXPECT_EQ(window.windowTitle(), kCaptionB);
    EXPECT_FALSE(responses.EditedIsChannelA());

    window.close();
    // A step response in dB, seeded while the window is closed.
    responses.ResponseA.count = 4;
    responses.ResponseA.points[0] = {1, 1};
    responses.ResponseA.points[1] = {300, 1};
    responses.ResponseA.points[2] = {301, 0.1};
    responses.ResponseA.points[3] = {5000, 0.1};
    responses.ResponseA.Kmax = 1.5;
    responses.ResponseA.Kmin = -60;
    responses.ResponseA.Fmax = 5000;
    responses.ResponseA.dB = true;
    window.openForChannel(true);
    EXPECT_EQ(window.windowTitle(), kCaptionA);
    EXPECT_TRUE(responses.EditedIsChannelA());
    // A channel's own response reopens as it was left.
    EXPECT_EQ(responses.ResponseA.count, 4);
    EXPECT_EQ(edit("edKmax")->text(), "1,5");
    EXPECT_EQ(edit("edKmin")->text(), "-60");
    EXPECT_EQ(edit("edFmax")->text(), "5000");
    EXPECT_EQ(label("lbKmaxDimersion"), "дБ");
    EXPECT_EQ(window.chart()->maximum(Chart::Axis::Bottom), 5000);
    // Point 3's gain of 0.1 is drawn in dB: 20·log10(0.1) = −20.
    EXPECT_NEAR(window.chart()->series(0)->y(3), -20, 1e-9);
}

TEST_F(FiltrWindow, ClickOnTheLineInsertsInPlaceAndCtrlClickDeletes) {
    window.openForChannel(true);
    TFreqResponse& r = responses.ResponseA;
    // One pixel's width in Hz across the 10000 Hz axis; the tolerance for where a click lands.
    const double hzPerPixel = 10000.0 / window.chart()->plotRect().width();

    // Gain 1 lies on the flat line, so a point is inserted between points 0 and 1 and becomes
    // index 1.
    click(pixel(2500, 1.0));
    ASSERT_EQ(r.count, 4);
    EXPECT_NEAR(r.points[1].frequency, 2500, hzPerPixel);
    EXPECT_NEAR(r.points[1].gain, 1.0, 0.01);
    EXPECT_EQ(window.chart()->series(0)->count(), 4);

    const std::vector<double> withPoint = frequencies(r);
    click(pixel(2500, 0.3));                   // off the line: nothing
    click(pixel(1, 1.0), Qt::ControlModifier); // the ends cannot be deleted
    click(pixel(10000, 1.0), Qt::ControlModifier);
    click(pixel(7500, 1.0), Qt::ControlModifier); // on the line: inserted and removed again
    EXPECT_EQ(frequencies(r), withPoint);

    // Ctrl-click on the inserted point removes it, leaving the default three.
    click(pixel(r.points[1].frequency, 1.0), Qt::ControlModifier);
    EXPECT_EQ(frequencies(r), (std::vector<double>{1, 5000, 10000}));
    EXPECT_EQ(window.chart()->series(0)->count(), 3);
}

TEST_F(FiltrWindow, DragStopsBeforeTheNeighboursAndShowsTheReadout) {
    window.openForChannel(true);
    TFreqResponse& r = responses.ResponseA;

    // Pressing on point 1 (5000 Hz) starts a drag; no tooltip shows while dragging.
    mouse(QEvent::MouseButtonPress, pixel(5000, 1.0));
    EXPECT_TRUE(window.chart()->toolTip().isEmpty());
    // Far left of the plot: the point stops 1 Hz after the first one.
    mouse(QEvent::MouseMove, pixel(-3000, 1.5));
    EXPECT_EQ(window.statusText(), "K=1,500, F= 2,00 Гц");
    EXPECT_EQ(label("lbFiltrStatus"), window.statusText());
    mouse(QEvent::MouseButtonRelease, pixel(-3000, 1.5));
    EXPECT_EQ(r.points[1].frequency, 2);
    EXPECT_NEAR(r.points[1].gain, 1.5, 1e-9);
    EXPECT_TRUE(window.statusText().isEmpty());
    EXPECT_FALSE(window.chart()->toolTip().isEmpty());

    // The last point moves only vertically, and not above the plot.
    mouse(QEvent::MouseButtonPress, pixel(10000, 1.0));
    mouse(QEvent::MouseMove, pixel(6000, 7.0));
    mouse(QEvent::MouseButtonRelease, pixel(6000, 7.0));
    EXPECT_EQ(r.points[2].frequency, 10000);
    EXPECT_NEAR(r.points[2].gain, 2.0, 1e-9);

    // In dB the readout and the stored gain follow the unit.
    window.findChild<SpeedButton*>("spbtKdB")->click();
    mouse(QEvent::MouseButtonPress, pixel(2, GainToDb(1.5)));
    mouse(QEvent::MouseMove, pixel(3000, -6.0));
    EXPECT_EQ(window.statusText(), "K= -6,0 дБ, F=3000,00 Гц");
    mouse(QEvent::MouseButtonRelease, pixel(3000, -6.0));
    // The stored gain is in units: −6 dB is stored as DbToGain(−6), about 0.5.
    EXPECT_NEAR(r.points[1].gain, DbToGain(-6.0), 1e-9);
}

TEST_F(FiltrWindow, AxisEditsKeepTheirLimits) {
    window.openForChannel(true);
    TFreqResponse& r = responses.ResponseA;

    // 500 is held to the limit of 100.
    enter("edKmax", "500");
    EXPECT_EQ(edit("edKmax")->text(), "100");
    EXPECT_EQ(r.Kmax, 100);
    EXPECT_EQ(window.chart()->maximum(Chart::Axis::Left), 100);
    // −5 is below Kmin (0): refused with a message, and 100 is shown again.
    enter("edKmax", "-5");
    EXPECT_EQ(errors, QStringList{"Kmax должно быть больше, чем Kmin"});
    EXPECT_EQ(edit("edKmax")->text(), "100");
    EXPECT_EQ(r.Kmax, 100);
    enter("edKmin", "2,5");
    EXPECT_EQ(r.Kmin, 2.5);
    EXPECT_EQ(window.chart()->minimum(Chart::Axis::Left), 2.5);
    // A point is accepted and shown again with a comma.
    enter("edKmin", "1.5"); // a point typed on another keyboard layout
    EXPECT_EQ(r.Kmin, 1.5);
    EXPECT_EQ(edit("edKmin")->text(), "1,5");
    enter("edKmin", "2,5");
    // "abc" is refused as the second error, and the last good value shows again.
    enter("edKmin", "abc");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains("abc"));
    EXPECT_EQ(edit("edKmin")->text(), "2,5");

    // After a reset, switching to dB shows Kmax 2 as 6,021 (20·log10 2 ≈ 6.0206) and Kmin 0 as
    // −100. The stored gain stays 1 (0 dB on the plot).
    window.ResetResponse();
    window.findChild<SpeedButton*>("spbtKdB")->click();
    EXPECT_EQ(edit("edKmax")->text(), "6,021");
    EXPECT_EQ(edit("edKmin")->text(), "-100");
    EXPECT_EQ(window.chart()->title(Chart::Axis::Left), "Коэффициент передачи, дБ");
    EXPECT_EQ(label("lbKminDimersion"), "дБ");
    EXPECT_TRUE(r.dB);
    EXPECT_EQ(r.points[1].gain, 1.0);
    EXPECT_EQ(window.chart()->series(0)->y(1), 0.0);

    // The first point stays at 1 Hz, the last follows Fmax, and the middle point moves from 5000
    // to 10000.
    enter("edFmax", "20000");
    EXPECT_EQ(frequencies(r), (std::vector<double>{1, 10000, 20000}));
    EXPECT_EQ(window.chart()->maximum(Chart::Axis::Bottom), 20000);
    EXPECT_EQ(window.chart()->series(0)->x(1), 10000);

    window.findChild<SpeedButton*>("spbtFlog")->click();
    EXPECT_TRUE(r.log);
    EXPECT_TRUE(window.chart()->isLogarithmic(Chart::Axis::Bottom));
    // "New" resets logarithmic frequency and the dB unit back to units.
    window.findChild<SpeedButton*>("spbtNew")->click();
    EXPECT_FALSE(r.log);
    EXPECT_FALSE(window.chart()->isLogarithmic(Chart::Axis::Bottom));
    EXPECT_EQ(window.chart()->title(Chart::Axis::Left), "Коэффициент передачи, ед.");
    // None of the steps since "abc" reported an error.
    EXPECT_EQ(errors.size(), 2);
}

// An axis edit that holds no finite number changes nothing, says which edit it is and shows the
// value in force again; a huge number is held to the axis range like any other.
TEST_F(FiltrWindow, AxisEditsRefuseWhatIsNoNumberNamingTheEdit) {
    window.openForChannel(true);
    const TFreqResponse& r = responses.ResponseA;
    // Copied before any edit, to show that no refused text changed the response.
    const TFreqResponse before = r;
    const struct {
        const char* edit;
        const char* caption;
        const char* shown;
    } edits[] = {{"edKmax", "Kmax=", "2"}, {"edKmin", "Kmin=", "0"}, {"edFmax", "Fmax=", "10000"}};
    for (const auto& e : edits) {
        // Empty, not a number, NaN, the infinities, and 1e999, which is beyond double range.
        for (const char* text : {"", "abc", "nan", "inf", "-inf", "1e999"}) {
            errors.clear();
            enter(e.edit, QString::fromLatin1(text));
            ASSERT_EQ(errors.size(), 1) << e.edit << " " << text;
            // The message begins with the edit's caption, e.g. «Kmax=».
            EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Поле «%1»").arg(QLatin1String(e.caption))))
                << errors[0].toStdString();
            EXPECT_EQ(edit(e.edit)->text(), e.shown) << e.edit << " " << text;
        }
    }
    EXPECT_EQ(r.Kmax, before.Kmax);
    EXPECT_EQ(r.Kmin, before.Kmin);
    EXPECT_EQ(frequencies(r), frequencies(before));

    errors.clear();
    // Huge values are clamped, not refused: Fmax is held at 200000, and Kmin at 0 in units.
    enter("edFmax", "1e300");
    EXPECT_EQ(edit("edFmax")->text(), "200000");
    enter("edKmin", "-1e300");
    EXPECT_EQ(edit("edKmin")->text(), "0");
    EXPECT_TRUE(errors.empty());
}

TEST_F(FiltrWindow, EndPointsAreDrawnWholeOnThePlotEdges) {
    window.openForChannel(true);
    QCustomPlot* plot = window.chart()->customPlot();
    plot->replot();
    const QImage image = plot->grab().toImage();
    // The axis rectangle's pixels in the grabbed image.
    const QRect rect = plot->axisRect()->rect();
    // Red of the circles outside the plot rectangle, next to the first and the last point.
    auto redNear = [&](int x, int y) {
        int n = 0;
        for (int dx = 1; dx <= 4; ++dx)
            for (int dy = -4; dy <= 4; ++dy) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    // The row of gain 1, where the default's end points lie.
    const int y = qRound(pixel(1, 1).y());
    // Columns just past the right edge, where only the last marker's right half can be.
    EXPECT_GT(redNear(rect.right(), y), 0);
    // Left − 5 plus offsets 1–4 covers the four columns just left of the plot, where the first
    // marker's left half lands.
    EXPECT_GT(redNear(rect.left() - 5, y), 0);
}

TEST_F(FiltrWindow, ResponseFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    window.openForChannel(false);
    TFreqResponse& r = responses.ResponseB;
    // A non-default Kmin, so the file can show it came from the window.
    enter("edKmin", "0,5");

    ASSERT_TRUE(window.saveResponseAs(dir.filePath("resp")));
    const QString saved = dir.filePath("resp.txt");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    // The file takes the system's separator, not the comma the window shows.
    ASSERT_EQ(QLocale::system().decimalPoint(), ".");
    EXPECT_TRUE(text.startsWith("[main]\nCountPoint=3\nKmax=2\nKmin=0.5\nFmax=10000\nKdB=0\nFlog=0\nF1=1\nK1=1\n"))
        << text.constData();
    // The save folder ends in "/".
    EXPECT_EQ(window.saveFolder(), dir.path() + "/");

    // Declining the replacement leaves the file as it was.
    answer = false;
    enter("edKmax", "3");
    EXPECT_FALSE(window.saveResponseAs(saved));
    EXPECT_EQ(questions, QStringList{"Файл " + saved + " уже существует.\nЗаменить?"});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file keeps its first content; Kmax 3 was never written.
    EXPECT_EQ(file.readAll(), text);
    file.close();

    window.ResetResponse();
    // The file brings back Kmin 0.5 and Kmax 2 after the reset, and its folder becomes the open
    // folder.
    window.openResponseFile(saved);
    EXPECT_EQ(r.Kmin, 0.5);
    EXPECT_EQ(r.Kmax, 2);
    EXPECT_EQ(edit("edKmin")->text(), "0,5");
    EXPECT_EQ(window.openFolder(), dir.path() + "/");

    // `f` closes when the lambda returns, so the content is on disk before it is opened.
    auto write = [&](const char* name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return dir.filePath(name);
    };
    // 120 points are refused with a message that names 120 and 99; the response keeps Kmax 2 and
    // its 3 points.
    window.openResponseFile(write("big.txt", "[main]\nCountPoint=120\nKmax=50\n"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("120")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("99"));
    EXPECT_EQ(r.Kmax, 2);
    EXPECT_EQ(r.count, 3);

    // A single point is no response: the designer starts over.
    window.openResponseFile(write("one.txt", "[main]\nCountPoint=1\nKmax=50\nF1=7\nK1=3\n"));
    EXPECT_EQ(frequencies(r), (std::vector<double>{1, 5000, 10000}));
    EXPECT_EQ(r.Kmax, 2);
    EXPECT_EQ(edit("edKmax")->text(), "2");
}

// The designer as a person sees it: the first and last points show whole on the plot's edges.
// Set TRALVEX_SCREENSHOT_DIR to keep the picture for a look.
TEST_F(FiltrWindow, EndPointsShowWholeOnThePlotEdges) {
    // Channel B's default response, whose first and last points lie on the plot's edges.
    window.openForChannel(false);
    window.chart()->replot();
    const QImage image = window.chart()->toImage();
    const TFreqResponse& r = responses.ResponseB;
    // Left of the first point and right of the last one only their markers can be red: the line
    // runs the other way, and a marker cut at the plot's edge would show nothing there.
    const struct {
        std::size_t index;
        int side;
    } ends[] = {{0, -1}, {r.UsedCount() - 1, 1}};
    for (const auto& end : ends) {
        const QPointF centre = pixel(r.points[end.index].frequency, r.points[end.index].gain);
        int red = 0;
        // Nine pixels 2–4 out from the centre, within a row either side; one red pixel is enough.
        for (int d = 2; d <= 4; ++d) {
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c =
                    image.pixelColor(int(std::lround(centre.x())) + end.side * d, int(std::lround(centre.y())) + dy);
                red += c.red() > 200 && c.green() < 100 ? 1 : 0;
            }
        }
        EXPECT_GE(red, 1) << "point " << end.index << " is cut at the edge";
    }
    // The picture is kept only when the folder variable is set.
    const QByteArray folder = qgetenv("TRALVEX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath("filtration.png"));
}

} // namespace
} // namespace tralvex
