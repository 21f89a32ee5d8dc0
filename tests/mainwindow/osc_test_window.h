#pragma once
// The main window over a simulated instrument, as the oscilloscope tests drive it: buttons by
// objectName, the capture commands the instrument received, the page's traces and labels.

#include "chart.h"
#include "chart_series.h"
#include "osc/osc_page.h"
#include "speed_button.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLocale>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tralvex::testing {

// Channel A a DC level, channel B a sine (1 kHz, 3 V peak) unless the caller passes others.
inline sim::Scenario oscScenario(double dcA = 1.5, sim::AnalogSource b = {.waveform = sim::Waveform::Sine,
                                                                          .frequency = 1000.0,
                                                                          .amplitude = 3.0}) {
    sim::Scenario s = sim::Scenario::builtIn();
    s.channelA = sim::AnalogSource{.waveform = sim::Waveform::Dc, .offset = dcA};
    s.channelB = b;
    return s;
}

struct OscWindow : TestWindow {
    explicit OscWindow(sim::Scenario scenario = oscScenario(), QSize size = QSize(1200, 800))
        : TestWindow(setupWith(std::move(scenario))) {
        window->resize(size);
        start();
        osc = window->page<tralvex::OscPage>();
    }

    SpeedButton* button(const char* name) const {
        auto* b = find<SpeedButton>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QLabel* label(const char* name) const { return find<QLabel>(QString::fromLatin1(name)); }
    QString text(const char* name) const { return label(name)->text(); }
    void click(const char* name) const {
        SpeedButton* b = button(name);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    Series* traceA() const { return osc->chart()->series(0); }
    Series* traceB() const { return osc->chart()->series(1); }
    AcquisitionState& acq() const { return window->acquisition(); }

    // Capture commands the instrument received so far, oldest first.
    std::vector<CommandBytes> captures() const {
        std::vector<CommandBytes> out;
        for (const CommandBytes& c : sim.instrument.commandLog())
            if (!c.empty() && c[0] == cmdAnalogCapture)
                out.push_back(c);
        return out;
    }
    std::size_t captureCount() const { return captures().size(); }

    bool idle() const {
        return !osc->isMeasuring() && button("spbtOscRun")->isEnabled() && button("spbtOscRunSingle")->isEnabled();
    }
    bool otherPagesEnabled() const {
        QTabWidget* tabs = window->pages();
        return tabs->isTabEnabled(1) && tabs->isTabEnabled(2) && tabs->isTabEnabled(3);
    }

    // One measurement with the current settings, drawn.
    void measureOnce() {
        click("spbtOscRunSingle");
        EXPECT_TRUE(waitFor([this] { return idle(); }));
    }

    static bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }

    OscPage* osc = nullptr;

private:
    static TestWindowSetup setupWith(sim::Scenario scenario) {
        TestWindowSetup setup;
        setup.scenario = std::move(scenario);
        return setup;
    }
};

// The number a parameter or readout label shows, in volts ("мВ" counts in thousandths).
inline double labelVolts(const QString& text) {
    QString number = text;
    const bool milli = number.contains(QStringLiteral("мВ"));
    number.remove(QStringLiteral("мВ")).remove(QStringLiteral("В")).remove(QStringLiteral("Гц"));
    bool ok = false;
    const double v = QLocale().toDouble(number.trimmed(), &ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return milli ? v / 1000.0 : v;
}

} // namespace tralvex::testing
