// The recorder page end to end against the simulated instrument on its instant clock: controls,
// recording with and without averaging, the automatic view and the user's scrolling, auto-stop,
// the end of the stream, markers, settings and closing during a recording.
//
// Each frame of 10-bit samples of both channels holds 256 samples per channel, 2.56 s of
// instrument time. (With 8-bit samples of one channel a 128-byte block takes 1.28 s, longer than
// the 1000 ms read timeout, so the simulated stream ends after one read in that mode.)

#include "chart.h"
#include "chart_series.h"
#include "error_reporter.h"
#include "marker_overlay.h"
#include "rec/rec_page.h"
#include "speed_button.h"
#include "usb_cmd.h"
#include "user_error.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using tralvex::Chart;
using tralvex::RecPage;
using tralvex::SpeedButton;
using tralvex::testing::TestWindow;
using tralvex::testing::TestWindowSetup;
namespace sim = tralvex::sim;

sim::Scenario recScenario() {
    sim::Scenario s = sim::Scenario::builtIn();
    s.channelA = sim::AnalogSource{.waveform = sim::Waveform::Dc, .offset = 1.5};
    s.channelB = sim::AnalogSource{.waveform = sim::Waveform::Sine, .frequency = 0.2, .amplitude = 3.0};
    return s;
}

struct RecWindow : TestWindow {
    explicit RecWindow(const std::string& settings = {}) : TestWindow(TestWindowSetup().withScenario(recScenario())) {
        if (!settings.empty())
            writeSettings(settings);
        start();
        window->pages()->setCurrentIndex(2);
        rec = window->page<tralvex::RecPage>();
    }
    SpeedButton* button(const char* name) const { return find<SpeedButton>(QString::fromLatin1(name)); }
    void click(const char* name) const { button(name)->click(); }
    QString text(const char* name) const { return find<QLabel>(QString::fromLatin1(name))->text(); }
    void setAutoStop(bool on, const QString& value, int unit = 0) const {
        find<QCheckBox>("cbRecAvtoStop")->setChecked(on);
        find<QLineEdit>("edRecAvtoStopTime")->setText(value);
        find<QComboBox>("cbRecAvtoStopTimeDimersion")->setCurrentIndex(unit);
    }
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }
    bool idle() const { return !rec->isRecording(); }
    // Records with auto-stop after `seconds` of instrument time and waits until it has ended.
    void recordFor(int seconds) {
        setAutoStop(true, QString::number(seconds));
        click("spbtRecRun");
        ASSERT_TRUE(waitFor([this] { return idle(); }));
    }
    std::size_t count(int channel) const { return rec->record(channel).count(); }
    Chart* chart() const { return rec->chart(); }
    double axisMin() const { return chart()->minimum(Chart::Axis::Bottom); }
    double axisMax() const { return chart()->maximum(Chart::Axis::Bottom); }
    std::vector<tralvex::CommandBytes> recorderStarts() const {
        std::vector<tralvex::CommandBytes> starts;
        for (const auto& c : sim.instrument.commandLog())
            if (!c.empty() && c[0] == tralvex::cmdRecorderStart)
                starts.push_back(c);
        return starts;
    }

    RecPage* rec = nullptr;
};

TEST(RecPage, ControlsAtStart) {
    RecWindow w;
    EXPECT_EQ(w.rec->objectName(), "tsRec");
    const struct {
        const char* name;
        int tag;
        const char* caption;
    } times[] = {{"spbtRecTimeDiv50s", 5000, "50c"},  {"spbtRecTimeDiv1s", 100, "1c"},
                 {"spbtRecTimeDiv500ms", 50, "0,5c"}, {"spbtRecTimeDiv100ms", 10, "0,1c"},
                 {"spbtRecTimeDiv50ms", 5, "50мс"},   {"spbtRecTimeDiv10ms", 1, "10мс"}};
    for (const auto& t : times) {
        SpeedButton* b = w.button(t.name);
        ASSERT_TRUE(b) << t.name;
        EXPECT_EQ(b->tag(), t.tag) << t.name;
        EXPECT_EQ(b->text().toStdString(), t.caption) << t.name; // a Latin "c" in the seconds
    }
    EXPECT_EQ(w.button("spbtRecTimeDiv20s")->toolTip().toStdString(),
              "Задание периода дискретизации Tд = 20* сек (* - с учетом усреднения)");
    EXPECT_EQ(w.button("spbtRecTimeDiv10ms")->toolTip().toStdString(), "Задание периода дискретизации Tд =10 мс");
    EXPECT_TRUE(w.button("spbtRecTimeDiv10ms")->isDown());
    EXPECT_TRUE(w.button("spbtRecVoltDiv20Ch1")->isDown());
    EXPECT_TRUE(w.button("spbtRecVoltDiv20Ch2")->isDown());
    EXPECT_EQ(w.button("spbtRecVoltDiv01Ch2")->tag(), 100);
    EXPECT_TRUE(w.button("sbRecOnCh1")->isDown());
    EXPECT_TRUE(w.button("sbRecOnCh2")->isDown());
    SpeedButton* run = w.button("spbtRecRun");
    EXPECT_EQ(run->text().toStdString(), "   Запуск   ");
    EXPECT_EQ(run->toolTip().toStdString(), "Начать записывать сигнал");
    EXPECT_EQ(run->textColor(), SpeedButton::TextColor::Green);
    EXPECT_EQ(w.find<QCheckBox>("cbRecAvtoStop")->text().toStdString(), "Автоостанов через");
    auto* edit = w.find<QLineEdit>("edRecAvtoStopTime");
    EXPECT_EQ(edit->text().toStdString(), "100");
    EXPECT_EQ(edit->maxLength(), 3);
    auto* units = w.find<QComboBox>("cbRecAvtoStopTimeDimersion");
    ASSERT_EQ(units->count(), 3);
    EXPECT_EQ(units->itemText(2).toStdString(), "час.");
    EXPECT_EQ(units->currentIndex(), 0);
    EXPECT_EQ(w.find<QSlider>("trbarRecZeroCh2")->toolTip().toStdString(), "Смещение нуля канала B");
    EXPECT_EQ(w.find<QSlider>("trbarRecZeroCh1")->value(), 10);
    EXPECT_EQ(w.find<QTimer>("timerRecNoSetMinMax")->interval(), 10000);
    EXPECT_FALSE(w.find<QTimer>("timerRecNoSetMinMax")->isActive());
    EXPECT_EQ(w.find<QTimer>("timerNoSetScrBar")->interval(), 100);
    EXPECT_EQ(w.chart()->title(Chart::Axis::Bottom).toStdString(), "Время, сек");
    EXPECT_DOUBLE_EQ(w.axisMax(), 2.55);
    EXPECT_EQ(w.window->currentPictureSource(), static_cast<tralvex::PictureSource*>(w.chart()));

    // The edit takes digits and editing keys only.
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, "1a-2 3");
    EXPECT_EQ(edit->text().toStdString(), "123");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text().toStdString(), "12");
}

TEST(RecPage, RecordsEveryFrameAndFollowsTheNewest) {
    RecWindow w;
    w.click("spbtRecVoltDiv2Ch1");
    w.click("spbtRecVoltDiv5Ch2");
    SpeedButton* run = w.button("spbtRecRun");
    w.setAutoStop(true, "10");
    run->click();
    EXPECT_EQ(run->text().toStdString(), "   Сброс    ");
    EXPECT_EQ(run->textColor(), SpeedButton::TextColor::Red);
    EXPECT_EQ(w.window->statusText().toStdString(),
              "Идет запись сигнала (для прекращения записи нажмите кнопку сброс)");
    EXPECT_FALSE(w.find<QWidget>("grboxRecTimeDiv")->isEnabled());
    EXPECT_FALSE(w.find<QWidget>("edRecAvtoStopTime")->isEnabled());
    EXPECT_FALSE(w.window->pages()->isTabEnabled(0));
    EXPECT_EQ(w.sim.session.readTimeout(), 1000u);
    ASSERT_EQ(w.recorderStarts().size(), 1u);
    EXPECT_EQ(w.recorderStarts()[0], tralvex::RecorderStartFrame(true, true, true, false));

    ASSERT_TRUE(RecWindow::waitFor([&] { return w.idle(); }));
    // Frames end at 2.56, 5.12, 7.68 and 10.24 s: the fourth reaches the 10 s and is kept.
    EXPECT_EQ(w.count(1), 1024u);
    EXPECT_EQ(w.count(2), 1024u);
    EXPECT_NEAR(w.rec->RecorderLastTime(), 10.23, 1e-9);
    EXPECT_NEAR(w.rec->record(1).value(700), 1.5, 0.01);
    // The view shows the newest frame.
    EXPECT_NEAR(w.axisMin(), 7.68, 1e-9);
    EXPECT_NEAR(w.axisMax(), 10.23, 1e-9);
    EXPECT_TRUE(w.text("lbRecSumTimeRec").endsWith(" (10 сек)")) << w.text("lbRecSumTimeRec").toStdString();

    // Back to idle: the stream ended by a reset, everything enabled again.
    EXPECT_EQ(run->text().toStdString(), "   Запуск   ");
    EXPECT_EQ(run->textColor(), SpeedButton::TextColor::Green);
    EXPECT_FALSE(run->isDown());
    EXPECT_EQ(run->toolTip().toStdString(), "Начать записывать сигнал");
    EXPECT_TRUE(w.window->statusText().isEmpty());
    EXPECT_TRUE(w.find<QWidget>("grboxRecTimeDiv")->isEnabled());
    EXPECT_TRUE(w.window->pages()->isTabEnabled(0));
    EXPECT_EQ(w.sim.session.readTimeout(), 50u);

    // The chart holds only what its plot can show of the visible range.
    QTest::qWait(60);
    const tralvex::Series* a = w.chart()->series(0);
    EXPECT_GT(a->count(), 1);
    EXPECT_LE(a->count(), 2 * w.chart()->plotRect().width() + 4);
    EXPECT_LE(a->x(0), 7.68);
    EXPECT_GE(a->lastX(), 10.23 - 1e-9);
    if (const QString dir = qEnvironmentVariable("TRALVEX_SCREENSHOT_DIR"); !dir.isEmpty())
        w.rec->grab().save(dir + "/rec_page.png");

    // A new recording starts a new record; with 0 it stops after its first frame.
    w.recordFor(0);
    EXPECT_EQ(w.count(1), 256u);
    EXPECT_DOUBLE_EQ(w.axisMin(), 0.0);
    EXPECT_DOUBLE_EQ(w.axisMax(), 2.55);
    EXPECT_TRUE(w.errors.empty());
}

TEST(RecPage, AveragingCarriesThePartialMeanAndStepsTheView) {
    RecWindow w;
    w.click("spbtRecVoltDiv2Ch1");
    w.click("spbtRecTimeDiv1s");
    EXPECT_EQ(w.rec->recordTag(), 100);
    EXPECT_DOUBLE_EQ(w.axisMax(), 255.0);
    // One frame of 256 samples: two means, 56 samples left over.
    w.recordFor(0);
    EXPECT_EQ(w.count(1), 2u);
    EXPECT_DOUBLE_EQ(w.rec->recordPeriod(), 1.0);
    // Two frames: the leftover completes the second frame's first mean, which yields three.
    w.recordFor(5);
    EXPECT_EQ(w.count(1), 5u);
    EXPECT_EQ(w.count(2), 5u);
    EXPECT_DOUBLE_EQ(w.rec->RecorderLastTime(), 4.0);
    EXPECT_NEAR(w.rec->record(1).value(2), 1.5, 0.02);
    EXPECT_DOUBLE_EQ(w.axisMin(), 0.0);
    EXPECT_DOUBLE_EQ(w.axisMax(), 255.0);
    // 300 s: 117 frames, 299 points: the view has stepped to the second screen.
    w.recordFor(300);
    EXPECT_EQ(w.count(1), 117u * 256u / 100u);
    EXPECT_DOUBLE_EQ(w.axisMin(), 256.0);
    EXPECT_DOUBLE_EQ(w.axisMax(), 511.0);
}

TEST(RecPage, ScrollingHoldsTheViewUntilItsTimerEnds) {
    RecWindow w;
    w.setAutoStop(false, "100");
    w.click("spbtRecRun");
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.count(1) >= 1024; }));
    auto* bar = w.find<QScrollBar>("scbrRec");
    auto* hold = w.find<QTimer>("timerRecNoSetMinMax");
    auto* barHold = w.find<QTimer>("timerNoSetScrBar");
    const double min = w.axisMin();
    w.rec->scbrRecScroll(bar->value() - 2);
    EXPECT_TRUE(hold->isActive());
    EXPECT_TRUE(barHold->isActive());
    const double heldMin = w.axisMin();
    EXPECT_NEAR(heldMin, min - 2.0, 1e-9);
    // Frames go on arriving; the view stays where the user put it.
    const std::size_t before = w.count(1);
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.count(1) >= before + 512; }));
    EXPECT_DOUBLE_EQ(w.axisMin(), heldMin);
    // The hold ends: the next frame brings the view to the newest data again.
    hold->stop();
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.axisMin() > heldMin + 2.0; }));
    w.click("spbtRecRun");
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.idle(); }));
    EXPECT_DOUBLE_EQ(w.axisMax(), w.rec->RecorderLastTime());
    EXPECT_EQ(w.count(1) % 256, 0u);
    EXPECT_EQ(w.count(1), w.count(2));

    // After the recording, scrolling moves the view inside the record.
    barHold->stop();
    const double endMin = w.axisMin();
    w.rec->scbrRecScroll(bar->value() - 3);
    EXPECT_NEAR(w.axisMin(), endMin - 3.0, 1e-9);
    EXPECT_FALSE(hold->isActive());
}

TEST(RecPage, HoursAboveFortyBecomeForty) {
    RecWindow w;
    w.setAutoStop(false, "99", 2);
    w.click("spbtRecRun");
    EXPECT_EQ(w.find<QLineEdit>("edRecAvtoStopTime")->text().toStdString(), "40");
    EXPECT_EQ(w.rec->autoStopSeconds(), 144000u);
    w.click("spbtRecRun");
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.idle(); }));
    // An empty edit becomes 100 seconds.
    w.setAutoStop(true, "", 0);
    w.click("spbtRecRun");
    EXPECT_EQ(w.find<QLineEdit>("edRecAvtoStopTime")->text().toStdString(), "100");
    EXPECT_EQ(w.rec->autoStopSeconds(), 100u);
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.idle(); }));
    EXPECT_EQ(w.count(1), 39u * 256u); // 99.84 s round to 100
}

// Only a whole number the edit can hold starts a recording (pasted text gets past the key filter):
// anything else is refused naming the edit, nothing is sent and the record shown stays.
TEST(RecPage, AnAutoStopTimeThatIsNoWholeNumberIsRefused) {
    RecWindow w;
    w.recordFor(0);
    const std::size_t kept = w.count(1);
    const std::size_t starts = w.recorderStarts().size();
    ASSERT_GT(kept, 0u);
    for (const char* text : {"abc", "-5", "1,5", "nan", "inf", "1e300"}) {
        w.errors.clear();
        w.setAutoStop(true, QString::fromUtf8(text));
        w.click("spbtRecRun");
        ASSERT_EQ(w.errors.size(), 1u) << text;
        EXPECT_EQ(w.errors[0].rfind("Поле «Автоостанов через»", 0), 0u) << w.errors[0];
        EXPECT_NE(w.errors[0].find("от 0 до 999"), std::string::npos) << w.errors[0];
        EXPECT_TRUE(w.idle()) << text;
        EXPECT_FALSE(w.button("spbtRecRun")->isDown()) << text;
        EXPECT_TRUE(w.find<QLineEdit>("edRecAvtoStopTime")->isEnabled()) << text;
        EXPECT_EQ(w.count(1), kept) << text;
        EXPECT_EQ(w.recorderStarts().size(), starts) << text;
    }
    w.errors.clear();
    w.recordFor(3);
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.recorderStarts().size(), starts + 1);
}

TEST(RecPage, AStreamThatStopsEndsTheRecordingAndKeepsThePoints) {
    RecWindow w;
    w.setAutoStop(false, "100");
    w.click("spbtRecRun");
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.count(1) >= 768; }));
    // The instrument drops its stream: the next read comes back short.
    w.sim.instrument.reset();
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.idle(); }));
    EXPECT_GE(w.count(1), 768u);
    EXPECT_EQ(w.count(1) % 256, 0u);
    EXPECT_EQ(w.chart()->series(0)->count() > 0, true);
    EXPECT_EQ(w.button("spbtRecRun")->text().toStdString(), "   Запуск   ");
    EXPECT_FALSE(w.button("spbtRecRun")->isDown());
    // The user learns why the recording ended.
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0], tralvex::errorText(tralvex::UserError(tralvex::kRecorderStreamEndedText)).toStdString());
}

TEST(RecPage, MarkerReadoutsEndAtTheLastPoint) {
    RecWindow w;
    w.click("spbtRecVoltDiv2Ch1");
    w.recordFor(0); // 256 points up to 2.55 s
    tralvex::MarkerOverlay* markers = w.rec->markers();
    w.chart()->setMinMax(Chart::Axis::Bottom, 0.0, 5.0);
    markers->setValue(0, 1.0);
    markers->setValue(1, 4.0);
    w.rec->UpdateRecMarkerReadouts();
    EXPECT_EQ(w.text("lbRecMarker1Time").toStdString(), " 1,00 с");
    EXPECT_EQ(w.text("lbRecMarker1VoltA").toStdString(), " 1,50 В");
    EXPECT_FALSE(w.text("lbRecMarker1VoltB").isEmpty());
    EXPECT_TRUE(w.text("lbRecMarker2VoltA").isEmpty());
    EXPECT_TRUE(w.text("lbRecMarker2VoltB").isEmpty());
    EXPECT_TRUE(w.text("lbRecMarker2Sub1VoltA").isEmpty());
    EXPECT_EQ(w.text("lbRecMarker2Sub1Time").toStdString(), " 3,00 с");
    // Both inside: the difference shows.
    markers->setValue(1, 2.0);
    w.rec->UpdateRecMarkerReadouts();
    EXPECT_EQ(w.text("lbRecMarker2Sub1VoltA").toStdString(), " 0,00 В");
    EXPECT_DOUBLE_EQ(w.rec->record(1).valueAt(2.56), tralvex::kRecorderNoValue);
}

TEST(RecPage, ClearEmptiesTheRecord) {
    RecWindow w;
    w.recordFor(0);
    ASSERT_EQ(w.count(1), 256u);
    w.action("miEditClear")->trigger();
    EXPECT_EQ(w.count(1), 0u);
    EXPECT_EQ(w.count(2), 0u);
    EXPECT_EQ(w.chart()->series(0)->count(), 0);
    EXPECT_DOUBLE_EQ(w.rec->RecorderLastTime(), 0.0);
    // A channel switched off loses its record.
    w.recordFor(0);
    w.click("sbRecOnCh2");
    EXPECT_EQ(w.button("sbRecOnCh2")->text().toStdString(), "Канал B - выключен");
    EXPECT_EQ(w.count(2), 0u);
    EXPECT_EQ(w.count(1), 256u);
    // One channel stays on.
    w.click("sbRecOnCh1");
    EXPECT_TRUE(w.button("sbRecOnCh1")->isDown());
    // One 10-bit channel: 512 samples a frame.
    w.recordFor(0);
    EXPECT_EQ(w.count(1), 512u);
    EXPECT_EQ(w.count(2), 0u);
}

TEST(RecPage, SettingsRestoreAndStore) {
    {
        RecWindow w("[main]\nRecOnCh=2\nRecTagDiv=50\nRecVoltDivCh1=5\nRecVoltDivCh2=100\n");
        EXPECT_FALSE(w.button("sbRecOnCh1")->isDown());
        EXPECT_TRUE(w.button("sbRecOnCh2")->isDown());
        EXPECT_TRUE(w.button("spbtRecTimeDiv500ms")->isDown());
        EXPECT_EQ(w.rec->recordTag(), 50);
        EXPECT_TRUE(w.button("spbtRecVoltDiv05Ch1")->isDown());
        EXPECT_TRUE(w.button("spbtRecVoltDiv10Ch2")->isDown());
        EXPECT_DOUBLE_EQ(w.chart()->maximum(Chart::Axis::Left), 0.5);
        w.click("spbtRecTimeDiv20s");
        w.close();
        const std::string ini = w.readSettings();
        EXPECT_NE(ini.find("RecOnCh=2\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("RecTagDiv=2000\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("RecVoltDivCh1=5\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("RecVoltDivCh2=100\n"), std::string::npos) << ini;
    }
    RecWindow w("[main]\nRecOnCh=0\nRecTagDiv=7\n");
    EXPECT_TRUE(w.button("sbRecOnCh1")->isDown());
    EXPECT_TRUE(w.button("sbRecOnCh2")->isDown());
    EXPECT_TRUE(w.button("spbtRecTimeDiv10ms")->isDown());
}

TEST(RecPage, ClosingDuringARecordingStopsIt) {
    RecWindow w;
    w.setAutoStop(false, "100");
    w.click("spbtRecRun");
    ASSERT_TRUE(RecWindow::waitFor([&] { return w.count(1) >= 512; }));
    w.close();
    EXPECT_FALSE(w.rec->isRecording());
    EXPECT_EQ(w.sim.session.readTimeout(), 50u);
    EXPECT_NE(w.readSettings().find("RecOnCh=3"), std::string::npos);
    EXPECT_TRUE(w.errors.empty());
}

} // namespace

// The same window on a clock that runs 100 times faster than real time: reads really wait for
// the stream, so stopping and closing meet the worker inside a read or a hand-over.
struct AcceleratedRecWindow {
    AcceleratedRecWindow()
        : instrument(clock, recScenario()), backend(instrument), session(backend, clock),
          previousErrorBox(tralvex::setErrorReporter(
              [this](QWidget*, const QString& text) { errors.push_back(text.toStdString()); })) {
        tralvex::MainWindowOptions options;
        options.folders.settingsFile = std::filesystem::path(dir.path().toStdString()) / "tralvex.ini";
        options.folders.dialogsRoot = dir.path().toStdString();
        window = std::make_unique<tralvex::TfmMain>(session, options);
        window->resize(1200, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->deviceStartDone(); }, 10000));
        window->pages()->setCurrentIndex(2);
        rec = window->page<tralvex::RecPage>();
    }
    ~AcceleratedRecWindow() {
        window.reset();
        tralvex::setErrorReporter(std::move(previousErrorBox));
    }

    tralvex::AcceleratedClock clock{100.0};
    sim::Instrument instrument;
    sim::SimulatedBackend backend;
    tralvex::UsbSession session;
    QTemporaryDir dir;
    std::vector<std::string> errors;
    tralvex::ErrorReporterFunction previousErrorBox;
    std::unique_ptr<tralvex::TfmMain> window;
    RecPage* rec = nullptr;
};

TEST(RecPage, OnARunningClockAutoStopAndClosingEndTheStream) {
    AcceleratedRecWindow w;
    auto* run = w.window->findChild<SpeedButton*>("spbtRecRun");
    w.window->findChild<QCheckBox*>("cbRecAvtoStop")->setChecked(true);
    w.window->findChild<QLineEdit*>("edRecAvtoStopTime")->setText("5");
    run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.rec->isRecording(); }, 10000));
    // Elapsed time is taken when the window processes a frame, so a slow window may reach the
    // 5 s already with the first frame (2.56 s of stream); the stop never waits past the frame
    // that reached it.
    const std::size_t points = w.rec->record(1).count();
    EXPECT_TRUE(points == 256u || points == 512u) << points;
    EXPECT_EQ(w.rec->record(2).count(), points);
    const QString elapsed = w.window->findChild<QLabel*>("lbRecSumTimeRec")->text();
    const int seconds = elapsed.section(QLatin1Char('('), 1).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GE(seconds, 5) << elapsed.toStdString();

    // Stopped by the button in the middle of a frame: the frame being read is dropped.
    w.window->findChild<QCheckBox*>("cbRecAvtoStop")->setChecked(false);
    run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rec->record(1).count() >= 256; }, 10000));
    run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.rec->isRecording(); }, 10000));
    EXPECT_EQ(w.rec->record(1).count() % 256, 0u);

    // Closing while a recording streams returns promptly and leaves no worker behind.
    run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rec->record(1).count() >= 256; }, 10000));
    QElapsedTimer timer;
    timer.start();
    w.window->close();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(w.rec->isRecording());
    EXPECT_EQ(w.session.readTimeout(), 50u);
    EXPECT_TRUE(w.errors.empty()) << (w.errors.empty() ? std::string() : w.errors.front());
}
