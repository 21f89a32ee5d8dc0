#include "clock.h"

#include <thread>

namespace tralvex {

Nanos RealClock::now() const {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

void RealClock::sleepFor(Nanos d) {
    if (d.count() > 0)
        std::this_thread::sleep_for(d);
}

Clock& realClock() {
    static RealClock clock;
    return clock;
}

AcceleratedClock::AcceleratedClock(double factor)
    : factor_(factor > 0 ? factor : 1.0), origin_(std::chrono::steady_clock::now()) {}

Nanos AcceleratedClock::now() const {
    auto real = std::chrono::steady_clock::now() - origin_;
    return Nanos(static_cast<long long>(static_cast<double>(real.count()) * factor_));
}

void AcceleratedClock::sleepFor(Nanos d) {
    if (d.count() > 0)
        std::this_thread::sleep_for(Nanos(static_cast<long long>(static_cast<double>(d.count()) / factor_)));
}

} // namespace tralvex
