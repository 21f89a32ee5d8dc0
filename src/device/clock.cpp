/*
 * Implements the waits of the real and accelerated clocks. Each turns a requested duration into
 * real time, unchanged for RealClock and divided by the factor for AcceleratedClock, and then
 * sleeps or waits on a stop token. now() maps the steady clock onto the clock's own time.
 */
#include "clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tralvex {

namespace {
// A real-time sleep that a stop request ends at once.
bool waitReal(Nanos d, const std::stop_token& stop) {
    if (stop.stop_requested())
        return false;
    if (d.count() <= 0)
        return true;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate never holds and nothing else notifies this local variable, so only the timeout
    // or the stop token ends the wait.
    wake.wait_for(lock, stop, d, [] { return false; });
    return !stop.stop_requested();
}
} // namespace

bool Clock::waitFor(Nanos d, const std::stop_token& stop) {
    if (stop.stop_requested())
        return false;
    sleepFor(d);
    return !stop.stop_requested();
}

Nanos RealClock::now() const {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

void RealClock::sleepFor(Nanos d) {
    if (d.count() > 0)
        std::this_thread::sleep_for(d);
}

bool RealClock::waitFor(Nanos d, const std::stop_token& stop) {
    return waitReal(d, stop);
}

Clock& realClock() {
    static RealClock clock;
    return clock;
}

AcceleratedClock::AcceleratedClock(double factor)
    : factor_(factor > 0 ? factor : 1.0), origin_(std::chrono::steady_clock::now()) {}

Nanos AcceleratedClock::now() const {
    auto real = std::chrono::steady_clock::now() - origin_;
    // Real elapsed time is scaled up: with factor 100, 20 ms since construction reads as 2 s.
    return Nanos(static_cast<long long>(static_cast<double>(real.count()) * factor_));
}

void AcceleratedClock::sleepFor(Nanos d) {
    if (d.count() > 0)
        std::this_thread::sleep_for(Nanos(static_cast<long long>(static_cast<double>(d.count()) / factor_)));
}

bool AcceleratedClock::waitFor(Nanos d, const std::stop_token& stop) {
    return waitReal(Nanos(static_cast<long long>(static_cast<double>(d.count()) / factor_)), stop);
}

} // namespace tralvex
