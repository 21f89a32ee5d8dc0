#pragma once
// The main window on its logic page over a simulated instrument, as the logic tests drive it:
// buttons by objectName, a Run that waits for its frame, the commands the instrument received,
// the runs of a channel, and the message boxes and questions the page would have shown.

#include "logic/lan_page.h"
#include "speed_button.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tralvex::testing {

using logic::LogicState;

// A0 a 10 kHz clock (edges half-way between 10 µs samples), A1 held high; bus B counts up every 10 µs (one step per
// sample at 10 µs).
inline sim::Scenario logicScenario(std::uint8_t loopback = 0) {
    sim::Scenario s = sim::Scenario::builtIn();
    s.logic = sim::LogicScenario{};
    s.logic.busA.add(std::make_shared<sim::ClockSource>(0, 10000.0, 0.5, 18.0));
    s.logic.busA.add(std::make_shared<sim::ConstantSource>(0x02, 0x02));
    s.logic.busB.add(std::make_shared<sim::CounterSource>(100000.0));
    s.logic.loopback = loopback;
    return s;
}

struct LanWindow : TestWindow {
    explicit LanWindow(sim::Scenario scenario = logicScenario()) : TestWindow(setupWith(std::move(scenario))) {
        start();
        window->pages()->setCurrentIndex(3);
        lan = window->page<LanPage>();
        lan->setMessageBoxFunction([this](const QString& text) { messages.push_back(text.toStdString()); });
        lan->setQuestionFunction([this](const QString& text) {
            questions.push_back(text.toStdString());
            return answer;
        });
    }

    SpeedButton* button(const QString& name) const {
        auto* b = find<SpeedButton>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    void click(const QString& name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QString text(const char* name) const { return find<QLabel>(QString::fromLatin1(name))->text(); }
    QComboBox* list(const char* name) const { return find<QComboBox>(QString::fromLatin1(name)); }
    LogicState& state() const { return lan->logic(); }

    void run() {
        sim.instrument.clearCommandLog();
        click("spbtLANRun");
        EXPECT_TRUE(QTest::qWaitFor([this] { return !lan->isMeasuring(); }, 5000));
    }
    std::vector<CommandBytes> commands(std::uint8_t code) const {
        std::vector<CommandBytes> out;
        for (const CommandBytes& c : sim.instrument.commandLog())
            if (!c.empty() && c[0] == code)
                out.push_back(c);
        return out;
    }
    // Lengths of the runs of one channel over the bus A samples.
    std::vector<int> runs(int bit) const {
        std::vector<int> out{1};
        const auto& a = state().BusASamples;
        for (std::size_t i = 1; i < state().BusASampleCount; ++i) {
            if ((a[i] >> bit & 1) == (a[i - 1] >> bit & 1))
                ++out.back();
            else
                out.push_back(1);
        }
        return out;
    }

    LanPage* lan = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> questions; // asked so far, each answered with `answer`
    bool answer = true;

private:
    static TestWindowSetup setupWith(sim::Scenario scenario) {
        TestWindowSetup setup;
        setup.scenario = std::move(scenario);
        return setup;
    }
};

} // namespace tralvex::testing
