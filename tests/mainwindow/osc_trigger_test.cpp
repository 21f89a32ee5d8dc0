// The oscilloscope's trigger: the code sent for a level, the source following the channels, the
// level handles' status text and the throttled restart of a waiting capture.

#include "osc_test_window.h"
#include "trigger_level_handle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStatusTipEvent>

#include <cmath>

namespace {

using tralvex::Chart;
using tralvex::CommandBytes;
using tralvex::testing::oscScenario;
using tralvex::testing::OscWindow;

// Channel A a DC level of 1.5 V never crosses 0 V: a capture triggered at 0 V waits for ever.
// The instrument holds no table, so the built-in one is in use.
tralvex::sim::Scenario waitingScenario() {
    tralvex::sim::Scenario s = oscScenario(1.5, {.waveform = tralvex::sim::Waveform::Dc, .offset = -2.0});
    s.storedCalibration.reset();
    return s;
}

// Puts a level handle on 0 V exactly: the plot's height must be even for 0 V to lie on a row.
void levelToZero(OscWindow& w, int channel) {
    Chart* chart = w.osc->chart();
    const Chart::Axis axis = channel == 1 ? Chart::Axis::Left : Chart::Axis::Right;
    for (int i = 0; i < 4 && std::fmod(chart->valueToPixel(axis, 0.0), 1.0) != 0.0; ++i) {
        w.window->resize(w.window->width(), w.window->height() + 1);
        QApplication::processEvents();
    }
    w.osc->triggerLevelHandle(channel)->setLevel(0.0);
    ASSERT_EQ(w.osc->triggerLevelHandle(channel)->level(), 0.0);
}

TEST(OscTrigger, SentCodeIsTheLevelOnTheSourceChannelsCalibration) {
    OscWindow w(waitingScenario());
    // Off while idle: only the caption changes.
    w.click("spbtOscTriggerOn");
    EXPECT_EQ(w.button("spbtOscTriggerOn")->text().toStdString(), "Включена");
    w.click("spbtOscTriggerOn");
    EXPECT_EQ(w.button("spbtOscTriggerOn")->text().toStdString(), "Выключена");
    EXPECT_EQ(w.captureCount(), 0u);

    w.click("spbtOscTriggerOn");
    levelToZero(w, 1);
    levelToZero(w, 2);
    const struct {
        const char* source;
        const char* edge;
        std::uint8_t flags;
    } cases[] = {
        {"spbtOscTriggerSourceCh1", "spbtOscTriggerEdgeRising", 0x21},
        {"spbtOscTriggerSourceCh2", "spbtOscTriggerEdgeFailling", 0x12},
    };
    for (const auto& c : cases) {
        w.click(c.source);
        w.click(c.edge);
        w.click("spbtOscRunSingle");
        // ±20 V, built-in table, 0 V: round(22.8748891964313 / 0.00071381527528063) = 32046.
        const CommandBytes sent = w.captures().back();
        EXPECT_EQ(sent[5], c.flags);
        EXPECT_EQ(sent[6], 0x7D);
        EXPECT_EQ(sent[7], 0x2E);
        EXPECT_EQ(sent[8], 10);
        QTest::qWait(30);
        EXPECT_TRUE(w.osc->isMeasuring()); // no edge, no frame
        w.click("spbtOscRunSingle");
        ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
    }
}

TEST(OscTrigger, ChangesDuringAWaitRestartTheCaptureAtMostEvery300Ms) {
    OscWindow w(waitingScenario());
    w.click("spbtOscTriggerOn");
    levelToZero(w, 1);
    QElapsedTimer sinceSend;
    w.click("spbtOscRunSingle");
    sinceSend.start();
    ASSERT_EQ(w.captureCount(), 1u);

    // Two quick changes within 300 ms of the send: one delayed restart about 300 ms later.
    w.click("spbtOscTriggerSourceCh2");
    w.click("spbtOscTriggerSourceCh1");
    EXPECT_EQ(w.captureCount(), 1u);
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.captureCount() == 2; }, 2000));
    EXPECT_GE(sinceSend.elapsed(), 290);
    QTest::qWait(400);
    EXPECT_EQ(w.captureCount(), 2u);

    // Long after the last send a change restarts at once: channel A off moves the source to B.
    w.click("sbOscOnCh1");
    EXPECT_TRUE(w.button("spbtOscTriggerSourceCh2")->isDown());
    EXPECT_FALSE(w.button("spbtOscTriggerSourceCh1")->isEnabled());
    ASSERT_EQ(w.captureCount(), 3u);
    EXPECT_EQ(w.captures().back()[5], 0x22);
    EXPECT_EQ(w.captures().back()[2], 0); // channel B alone

    // Dragging a level handle shows the level; releasing it restarts (within 300 ms: delayed).
    QWidget* handle = w.osc->triggerLevelHandle(2)->handle();
    const std::string hint = "Задание уровня для синхронизации по каналу B";
    EXPECT_EQ(handle->statusTip().toStdString(), hint);
    QStatusTipEvent enter(handle->statusTip()); // what the mouse entering the handle shows
    QApplication::sendEvent(handle, &enter);
    EXPECT_EQ(w.window->statusPanel()->text().toStdString(), hint);
    const QPoint grab(4, 7);
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    QTest::mouseMove(handle, grab + QPoint(0, -40));
    const double level = w.osc->triggerLevelHandle(2)->level();
    EXPECT_GT(level, 0.0);
    EXPECT_EQ(w.window->statusPanel()->text(), tralvex::FormatNumber("Уровень = %6.2f В", level));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(0, -40));
    EXPECT_EQ(handle->statusTip().toStdString(), hint);
    EXPECT_EQ(w.window->statusText().toStdString(),
              "Ждем окончания измерения (для прекращения ожидания нажмите кнопку сброс)");
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.captureCount() == 4; }, 2000));
    EXPECT_EQ(w.osc->triggerLevel(), level);

    // Trigger off while waiting: a free-running capture replaces the waiting one, and completes.
    QTest::qWait(350);
    w.click("spbtOscTriggerOn");
    EXPECT_EQ(w.captureCount(), 5u);
    EXPECT_EQ(w.captures().back()[5], 0);
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
    EXPECT_EQ(w.traceB()->count(), 512);
}

} // namespace
