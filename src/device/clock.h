#pragma once
// Time source for the device session and the simulated instrument. The session's pauses
// (50 ms around a reset) and the simulator's notion of "now" both go through a Clock, so
// tests can run whole captures on an instant clock while the application uses real time.

#include <atomic>
#include <chrono>
#include <stop_token>

namespace tralvex {

using Nanos = std::chrono::nanoseconds;

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary, fixed origin.
    virtual Nanos now() const = 0;
    virtual void sleepFor(Nanos d) = 0;
    void sleepUntil(Nanos t) {
        Nanos n = now();
        if (t > n)
            sleepFor(t - n);
    }
    // Like sleepFor, but returns early once `stop` is requested; false when it was. A clock
    // that does not wait in real time only checks before and after.
    virtual bool waitFor(Nanos d, const std::stop_token& stop);
    bool waitUntil(Nanos t, const std::stop_token& stop) {
        Nanos n = now();
        return waitFor(t > n ? t - n : Nanos(0), stop);
    }
};

// Wall-clock time (steady clock).
class RealClock final : public Clock {
public:
    Nanos now() const override;
    void sleepFor(Nanos d) override;
    bool waitFor(Nanos d, const std::stop_token& stop) override;
};

// The process-wide real clock.
Clock& realClock();

// Virtual time that moves only when someone sleeps: a sleep returns at once and advances "now".
// Shared by several threads, it behaves like a clock that runs as fast as the code allows.
class InstantClock final : public Clock {
public:
    Nanos now() const override { return Nanos(ticks_.load()); }
    void sleepFor(Nanos d) override {
        if (d.count() > 0)
            ticks_.fetch_add(d.count());
    }
    void advance(Nanos d) { sleepFor(d); }

private:
    std::atomic<long long> ticks_{0};
};

// Real time running `factor` times faster: a sleep of 1 s with factor 100 takes 10 ms.
class AcceleratedClock final : public Clock {
public:
    // The factors that make sense: beyond them "now" in nanoseconds would overflow within days
    // of real time, or a capture of half a second would take a day to wait for.
    static constexpr double kMinFactor = 0.001;
    static constexpr double kMaxFactor = 10000.0;

    explicit AcceleratedClock(double factor);
    Nanos now() const override;
    void sleepFor(Nanos d) override;
    bool waitFor(Nanos d, const std::stop_token& stop) override;
    double factor() const { return factor_; }

private:
    double factor_;
    std::chrono::steady_clock::time_point origin_;
};

} // namespace tralvex
