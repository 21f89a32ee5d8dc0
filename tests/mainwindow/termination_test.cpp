// SIGTERM and SIGINT during a capture whose transfer hangs: the window closes as the user closes
// it (the worker stopped, the settings written) within 300 ms.
#include "common/capture_cycle.h"
#include "osc_test_window.h"
#include "termination_signals.h"

#include <chrono>
#include <csignal>

namespace {

using tralvex::testing::OscWindow;

TEST(TerminationSignals, EndACaptureWithAHungTransferAsClosingTheWindowDoes) {
    for (int signal : {SIGTERM, SIGINT}) {
        OscWindow w;
        tralvex::TerminationSignals termination(w.window.get());
        tralvex::sim::InstrumentFaults stall;
        stall.stallBlock = 3; // the frame never completes: the worker waits on a read
        w.sim.instrument.setFaults(stall);
        w.click("spbtOscRun");
        ASSERT_TRUE(OscWindow::waitFor([&] { return w.osc->captureCycle()->isWaiting(); }));
        ASSERT_FALSE(std::filesystem::exists(w.settingsPath()));

        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(::raise(signal), 0);
        ASSERT_TRUE(OscWindow::waitFor([&] { return !w.window->isVisible(); }, 1000)) << signal;
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300)) << signal;
        EXPECT_FALSE(w.osc->captureCycle()->isWaiting());
        EXPECT_FALSE(w.readSettings().empty()) << signal;
    }
}

} // namespace
