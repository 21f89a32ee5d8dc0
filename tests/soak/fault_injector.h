#pragma once
// Faults at a chosen moment: from the window thread through a timer, or from a thread of its
// own as a real unplug arrives from the USB library's event thread.

#include "instrument.h"
#include "simulated_backend.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace tralvex::soak {

enum class FaultKind {
    None,
    Unplug,        // the instrument leaves and comes back (it forgets its orders, as without power)
    StallBlock,    // a block of the frame is never answered
    ShortBlock,    // a block of the frame is answered once with 100 bytes
    StallStream,   // the recorder stream stops delivering
    FailAck,       // an update block is acknowledged with 0
    MissingStatus, // the status request gets no reply
};
inline constexpr int kFaultKinds = 7;
const char* faultName(FaultKind kind);

struct FaultPlan {
    FaultKind kind = FaultKind::None;
    int atMs = 0;                 // after arm()
    bool fromOtherThread = false; // else from a timer on the window thread
    int replugAfterMs = 0;        // Unplug: how long the instrument stays away
    int number = 0;               // the block (StallBlock, ShortBlock, FailAck) or block count (StallStream)
};

class FaultInjector {
public:
    FaultInjector(sim::Instrument& instrument, sim::SimulatedBackend& backend);
    ~FaultInjector();

    // Schedules the plan's fault (a fault of kind None does nothing).
    void arm(const FaultPlan& plan);
    // The plan's fault at once, whatever its moment.
    void injectNow(const FaultPlan& plan);
    // Cancels what has not happened yet, then leaves the instrument whole: no faults, plugged
    // in, its attach delivered. True when the fault had happened by then.
    bool settle();

private:
    void inject(const FaultPlan& plan);

    sim::Instrument& instrument_;
    sim::SimulatedBackend& backend_;
    std::unique_ptr<QObject> timerContext_;
    std::jthread thread_;
    std::atomic<bool> fired_{false};
};

} // namespace tralvex::soak
