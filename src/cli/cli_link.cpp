/*
 * Opens the instrument link of one run and waits for data frames on it. With --simulator, OpenLink
 * takes the scenario from the override, the built-in one (no path) or the file. It uses that
 * scenario's clock mode and factor unless --clock chose otherwise, then builds the Instrument and
 * the SimulatedBackend on it. Without --simulator it builds a LibusbBackend. Either way the
 * UsbSession is built last on the backend and link.clock. WaitFrame measures its timeout on that
 * same clock.
 */
#include "cli_link.h"

#include "libusb_backend.h"
#include "scenario.h"
#include "simulated_backend.h"
#include "user_error.h"

#include <cstdio>

namespace tralvex::cli {

namespace {

// Returns nullptr for Real, so the caller keeps Link's default realClock() and owns no clock.
std::unique_ptr<Clock> makeClock(sim::ClockMode mode, double factor) {
    switch (mode) {
    case sim::ClockMode::Instant:
        return std::make_unique<InstantClock>();
    case sim::ClockMode::Accelerated:
        return std::make_unique<AcceleratedClock>(factor);
    case sim::ClockMode::Real:
        break;
    }
    return nullptr;
}

} // namespace

void OpenLink(Link& link, const CliOptions& o, const sim::Scenario* scenarioOverride) {
    if (o.simulator) {
        sim::Scenario sc = scenarioOverride         ? *scenarioOverride
                           : o.scenarioPath.empty() ? sim::Scenario::builtIn()
                                                    : sim::loadScenario(o.scenarioPath);
        sim::ClockMode mode = sc.clock;
        double factor = sc.clockFactor;
        if (o.clock != ClockChoice::Scenario) {
            mode = o.clock == ClockChoice::Instant       ? sim::ClockMode::Instant
                   : o.clock == ClockChoice::Accelerated ? sim::ClockMode::Accelerated
                                                         : sim::ClockMode::Real;
            factor = o.clockFactor;
        }
        link.ownClock = makeClock(mode, factor);
        // Only an Instant or Accelerated clock replaces link.clock; for Real it keeps pointing at
        // realClock().
        if (link.ownClock)
            link.clock = link.ownClock.get();
        // The instrument is given *link.clock, so the clock must be settled before this line.
        link.instrument = std::make_unique<sim::Instrument>(*link.clock, std::move(sc));
        link.backend = std::make_unique<sim::SimulatedBackend>(*link.instrument);
    } else {
        link.backend = std::make_unique<LibusbBackend>();
    }
    // Without the simulator, link.clock is still the default realClock().
    link.session = std::make_unique<UsbSession>(*link.backend, *link.clock);
}

void WaitFrame(Link& link, const CliOptions& o, Frame& raw) {
    // Seconds go to nanoseconds: 30 s is 3e10 ns, and the longest allowed 86400 s is 8.64e13 ns,
    // which fits in long long. With an instant or accelerated clock the deadline is in instrument
    // time.
    Nanos deadline = link.clock->now() + Nanos(static_cast<long long>(o.timeoutSeconds * 1e9));
    while (!link.session->ReadFrame(raw)) {
        if (link.clock->now() >= deadline) {
            char seconds[32];
            // %g prints 30 as "30" and 0.5 as "0.5".
            std::snprintf(seconds, sizeof seconds, "%g", o.timeoutSeconds);
            throw UserError(std::string("Кадр не получен за ") + seconds +
                            " с.\r\nВозможные причины: нет события синхронизации или устройство не отвечает.");
        }
        link.clock->sleepFor(std::chrono::milliseconds(1)); // a backend that fails at once must not spin
    }
}

} // namespace tralvex::cli
