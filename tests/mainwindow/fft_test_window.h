/*
 * Builds the main window over a simulated instrument with a sine on channel A and a DC level on
 * channel B, switches it to the page at tab index 1 and keeps that page as fft for the spectrum
 * tests. Settings text, when given, is written before start(), so the window can read it as it
 * starts. The helpers find speed buttons and labels by objectName and click them. They also count
 * the analog capture commands in the instrument's log, and wait until the page stops measuring and
 * both run buttons are enabled again.
 */
#pragma once
// The main window on its spectrum page over a simulated instrument, as the spectrum tests drive
// it: buttons by objectName, the capture commands the instrument received, the page's series.

#include "chart.h"
#include "chart_series.h"
#include "fft/fft_page.h"
#include "speed_button.h"
#include "window_fixture.h"

#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tralvex::testing {

// Channel A a sine on line 64 of a 10 kHz, 512-sample frame (1250 Hz, 2 V peak), channel B a
// 0.5 V DC level.
inline sim::Scenario fftScenario() {
    sim::Scenario s = sim::Scenario::builtIn();
    s.channelA = sim::AnalogSource{.waveform = sim::Waveform::Sine, .frequency = 1250.0, .amplitude = 2.0};
    s.channelB = sim::AnalogSource{.waveform = sim::Waveform::Dc, .offset = 0.5};
    return s;
}

struct FftWindow : TestWindow {
    explicit FftWindow(sim::Scenario scenario = fftScenario(), const std::string& settings = {})
        : TestWindow(setupWith(std::move(scenario))) {
        // An empty string writes nothing, so the window starts with the settings already in place.
        if (!settings.empty())
            writeSettings(settings);
        start();
        window->pages()->setCurrentIndex(1);
        fft = window->page<tralvex::FftPage>();
    }

    SpeedButton* button(const QString& name) const {
        auto* b = find<SpeedButton>(name);
        // A missing button is reported with its name, but the null pointer is still returned;
        // click() stops the test on it with ASSERT_NE.
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    QString text(const char* name) const { return find<QLabel>(QString::fromLatin1(name))->text(); }
    void click(const QString& name) const {
        SpeedButton* b = button(name);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    Chart* chart() const { return fft->chart(); }
    Series* seriesA() const { return fft->series(1); }
    Series* seriesB() const { return fft->series(2); }
    AcquisitionState& acq() const { return window->acquisition(); }

    std::size_t captureCount() const {
        std::size_t n = 0;
        // Empty log entries are skipped before c[0] is read; only commands whose first byte is the
        // analog capture code count.
        for (const CommandBytes& c : sim.instrument.commandLog())
            n += !c.empty() && c[0] == cmdAnalogCapture ? 1 : 0;
        return n;
    }
    bool idle() const {
        // Idle needs all three: the page is not measuring and both run buttons are enabled again.
        return !fft->isMeasuring() && button("spbtFFTRun")->isEnabled() && button("spbtFFTRunSingle")->isEnabled();
    }
    bool otherPagesEnabled() const {
        QTabWidget* tabs = window->pages();
        // Tabs 0, 2 and 3 are every tab checked here except the spectrum page at index 1.
        return tabs->isTabEnabled(0) && tabs->isTabEnabled(2) && tabs->isTabEnabled(3);
    }
    void measureOnce() {
        click("spbtFFTRunSingle");
        EXPECT_TRUE(waitFor([this] { return idle(); }));
    }
    static bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
        // QTest::qWaitFor keeps processing events while it polls, and returns whether the
        // condition held before ms ran out; measureOnce relies on the 5000 ms default.
        return QTest::qWaitFor(condition, ms);
    }

    FftPage* fft = nullptr;

private:
    static TestWindowSetup setupWith(sim::Scenario scenario) {
        TestWindowSetup setup;
        setup.scenario = std::move(scenario);
        return setup;
    }
};

} // namespace tralvex::testing
