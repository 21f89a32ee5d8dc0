/*
 * Injects one planned fault into the simulated instrument or backend for the soak tests, and later
 * removes it. A plan fires either from a background thread after a delay or from Qt single-shot
 * timers on the caller's event loop. Both arm and injectNow settle any previous plan first, so
 * only one plan is active at a time. An Unplug plan unplugs the backend and plugs it back
 * replugAfterMs later. Every other kind is set as a field in the instrument's fault set. settle
 * stops the thread and timers, clears the faults, plugs back in, and reports whether the fault
 * fired.
 */
#include "fault_injector.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tralvex::soak {
namespace {

// Sleeps unless a stop is requested first; true when the whole time passed.
bool sleepFor(std::chrono::milliseconds time, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate never holds, so wait_for returns false both on timeout and on stop; the
    // stop_requested check tells the two apart.
    return !wake.wait_for(lock, stop, time, [] { return false; }) && !stop.stop_requested();
}

} // namespace

const char* faultName(FaultKind kind) {
    switch (kind) {
    case FaultKind::None:
        return "none";
    case FaultKind::Unplug:
        return "unplug and replug";
    case FaultKind::StallBlock:
        return "stalled block";
    case FaultKind::ShortBlock:
        return "short block";
    case FaultKind::StallStream:
        return "stalled recorder stream";
    case FaultKind::FailAck:
        return "failed update acknowledgement";
    case FaultKind::MissingStatus:
        return "missing status";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

FaultInjector::FaultInjector(sim::Instrument& instrument, sim::SimulatedBackend& backend)
    : instrument_(instrument), backend_(backend) {}

FaultInjector::~FaultInjector() {
    // Settling here stops the thread and timers before the members they use go away.
    settle();
}

void FaultInjector::arm(const FaultPlan& plan) {
    settle();
    // Cleared after settle, so settle's return refers to the plan just replaced.
    fired_ = false;
    if (plan.kind == FaultKind::None)
        return;
    if (plan.fromOtherThread) {
        thread_ = std::jthread([this, plan](std::stop_token stop) {
            // A stop before atMs leaves the fault uninjected.
            if (!sleepFor(std::chrono::milliseconds(plan.atMs), stop))
                return;
            inject(plan);
            // Replugs only if the wait was not stopped; settle plugs back in any case.
            if (plan.kind == FaultKind::Unplug && sleepFor(std::chrono::milliseconds(plan.replugAfterMs), stop))
                backend_.plug();
        });
        return;
    }
    // The timers are bound to this object, so resetting it in settle cancels any that have not
    // fired.
    timerContext_ = std::make_unique<QObject>();
    QTimer::singleShot(plan.atMs, timerContext_.get(), [this, plan] {
        inject(plan);
        if (plan.kind == FaultKind::Unplug)
            QTimer::singleShot(plan.replugAfterMs, timerContext_.get(), [this] { backend_.plug(); });
    });
}

void FaultInjector::injectNow(const FaultPlan& plan) {
    settle();
    fired_ = false;
    inject(plan);
}

void FaultInjector::inject(const FaultPlan& plan) {
    // Starts from the current fault set so faults already set stay in place.
    sim::InstrumentFaults faults = instrument_.faults();
    switch (plan.kind) {
    case FaultKind::None:
        return;
    case FaultKind::Unplug:
        backend_.unplug();
        break;
    case FaultKind::StallBlock:
        faults.stallBlock = plan.number;
        break;
    case FaultKind::ShortBlock:
        faults.shortBlock = plan.number;
        break;
    case FaultKind::StallStream:
        faults.stallStream = plan.number;
        break;
    case FaultKind::FailAck:
        faults.failAckBlock = plan.number;
        break;
    case FaultKind::MissingStatus:
        faults.ignoreStatus = true;
        break;
    }
    if (plan.kind != FaultKind::Unplug)
        instrument_.setFaults(faults);
    // Set from the worker thread or the timer and read by settle.
    fired_ = true;
}

bool FaultInjector::settle() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    timerContext_.reset(); // timers not yet fired go with it
    // Clears every instrument fault and replugs even when nothing fired.
    instrument_.setFaults({});
    backend_.plug();
    backend_.waitForEvents();
    return fired_.load();
}

} // namespace tralvex::soak
