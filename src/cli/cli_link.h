#pragma once
// The instrument link of one tralvex-cli run: the real instrument through libusb, or the
// simulated one on the clock the options choose, with its device session; and the wait for one
// data frame that every capturing command shares.

#include "cli_options.h"
#include "clock.h"
#include "instrument.h"
#include "usb.h"
#include "usb_backend.h"

#include <memory>

namespace tralvex::cli {

// Members are destroyed session first, clock last.
struct Link {
    std::unique_ptr<Clock> ownClock;
    Clock* clock = &realClock();
    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<UsbBackend> backend;
    std::unique_ptr<UsbSession> session;
};

// `scenarioOverride`, when set, is used instead of reading a scenario file (tests).
void OpenLink(Link& link, const CliOptions& o, const sim::Scenario* scenarioOverride);

// Polls block requests until a whole frame arrives or `timeout` of instrument time passes
// (UserError then).
void WaitFrame(Link& link, const CliOptions& o, Frame& raw);

} // namespace tralvex::cli
