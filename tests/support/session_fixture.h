#pragma once
// An instrument on an instant clock behind the simulated backend, and a session over it.

#include "clock.h"
#include "instrument.h"
#include "simulated_backend.h"
#include "usb.h"

namespace tralvex::testing {

struct SimulatedSession {
    explicit SimulatedSession(sim::Scenario scenario = sim::Scenario::builtIn(), bool pluggedIn = true)
        : instrument(clock, std::move(scenario)), backend(instrument, pluggedIn), session(backend, clock) {}

    InstantClock clock;
    sim::Instrument instrument;
    sim::SimulatedBackend backend;
    UsbSession session;
};

} // namespace tralvex::testing
