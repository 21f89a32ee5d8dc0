/*
 * Stands in for a USB library. Attach and detach notifications are queued by post and run one at a
 * time on eventLoop's thread with the mutex released, so callbacks may call back into the backend.
 * init starts that thread and announces devices already present; uninit stops it and drops
 * undelivered events. Transfers to the plugged-in instrument go to the Instrument model, and a
 * read polls it on the instrument's clock until bytes come, the deadline passes, the device goes
 * away or a stop is requested. Handles come from a counter that starts at 1, with 0 meaning none.
 */
#include "simulated_backend.h"

#include "diagnostic_log.h"

#include <algorithm>
#include <cstring>

namespace tralvex::sim {

// The handle is only reserved here; the attach event for it is queued by init.
SimulatedBackend::SimulatedBackend(Instrument& instrument, bool pluggedIn) : instrument_(instrument) {
    if (pluggedIn)
        instrumentHandle_ = nextHandle_++;
}

SimulatedBackend::~SimulatedBackend() {
    uninit();
}

bool SimulatedBackend::init(Callbacks callbacks) {
    // A second init first stops the old thread, so only one event thread and one set of callbacks
    // exist at a time.
    uninit();
    if (initFails_)
        return false;
    std::lock_guard lock(mutex_);
    callbacks_ = std::move(callbacks);
    running_ = true;
    // The new thread blocks on mutex_ until init returns, so the attach events queued below are
    // already there when it first looks.
    thread_ = std::thread([this] { eventLoop(); });
    // Devices already present are announced as a USB library's enumeration would.
    DeviceHandle device = instrumentHandle_;
    if (device != 0)
        events_.push_back([this, device] { callbacks_.attach(device); });
    for (DeviceHandle other : others_)
        events_.push_back([this, other] { callbacks_.attach(other); });
    wake_.notify_all();
    return true;
}

void SimulatedBackend::uninit() {
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        // Pending events are dropped, so no attach or detach is delivered after uninit. The join
        // still waits for one that is being delivered.
        events_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    // Callbacks are cleared only after the join, when no event can still use them. The notify lets
    // waitForEvents return now that running_ is false.
    callbacks_ = {};
    idle_.notify_all();
}

void SimulatedBackend::eventLoop() {
    std::unique_lock lock(mutex_);
    while (running_) {
        if (events_.empty()) {
            idle_.notify_all();
            wake_.wait(lock, [this] { return !running_ || !events_.empty(); });
            continue;
        }
        auto event = std::move(events_.front());
        events_.pop_front();
        // Keeps waitForEvents waiting while the popped event runs, even though the queue is
        // already empty.
        delivering_ = true;
        lock.unlock();
        event(); // callbacks run without our lock: they call back into setInterface
        lock.lock();
        delivering_ = false;
    }
}

void SimulatedBackend::post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    // Before init or after uninit the event is dropped.
    if (!running_)
        return;
    events_.push_back(std::move(event));
    wake_.notify_all();
}

void SimulatedBackend::waitForEvents() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_ || (events_.empty() && !delivering_); });
}

void SimulatedBackend::unplug() {
    DeviceHandle device;
    {
        std::lock_guard lock(mutex_);
        device = instrumentHandle_;
        instrumentHandle_ = 0;
    }
    // The model is reset even when nothing was plugged in; only a real unplug logs and posts a
    // detach.
    instrument_.reset(); // power is gone: the instrument forgets its orders
    if (device != 0)
        LogLine(LogArea::Simulator, "прибор отсоединён");
    if (device != 0)
        post([this, device] { callbacks_.detach(device); });
}

void SimulatedBackend::plug() {
    DeviceHandle device;
    {
        std::lock_guard lock(mutex_);
        if (instrumentHandle_ != 0)
            return;
        // Each plug takes a new handle: plugged as 1, unplugged, plugged again gives 2, and
        // transfers still using 1 get NoDevice.
        device = instrumentHandle_ = nextHandle_++;
    }
    LogLine(LogArea::Simulator, "прибор присоединён");
    post([this, device] { callbacks_.attach(device); });
}

DeviceHandle SimulatedBackend::plugSecondInstrument() {
    DeviceHandle device;
    {
        std::lock_guard lock(mutex_);
        device = nextHandle_++;
        // Second instruments stay present until the backend is destroyed, since unplug removes
        // only the main handle.
        others_.insert(device);
    }
    post([this, device] { callbacks_.attach(device); });
    return device;
}

bool SimulatedBackend::present(DeviceHandle device) const {
    std::lock_guard lock(mutex_);
    return device != 0 && (device == instrumentHandle_ || others_.count(device) != 0);
}

bool SimulatedBackend::setInterface(DeviceHandle device) {
    return present(device);
}

void SimulatedBackend::resetDevice(DeviceHandle device) {
    std::unique_lock lock(mutex_);
    // Only the main instrument is reset. The lock is released first so Instrument::reset runs
    // without holding mutex_.
    if (device != 0 && device == instrumentHandle_) {
        lock.unlock();
        instrument_.reset();
    }
}

UsbStatus SimulatedBackend::transferInterrupt(DeviceHandle device, std::uint8_t pipe, std::uint8_t* buffer,
                                              std::size_t length, std::size_t& transferred, unsigned timeoutMs,
                                              std::stop_token stop) {
    transferred = 0;
    Clock& clock = instrument_.clock();
    auto isInstrument = [this, device] {
        std::lock_guard lock(mutex_);
        return device != 0 && device == instrumentHandle_;
    };
    if (!isInstrument())
        return present(device) ? UsbStatus::Timeout : UsbStatus::NoDevice; // a second unit never answers
    // Full-speed interrupt pipes move one 64-byte packet per millisecond.
    auto wirePace = [&](std::size_t bytes) {
        if (instrument_.scenario().usbTiming)
            clock.sleepFor(std::chrono::milliseconds((std::max<std::size_t>(bytes, 1) + 63) / 64));
    };
    if (pipe == kPipeOut) {
        wirePace(length);
        instrument_.write(buffer, length);
        transferred = length;
        return UsbStatus::Ok;
    }
    if (pipe != kPipeIn)
        return UsbStatus::Error;
    // The deadline is on the instrument's clock, so an accelerated or instant clock scales the
    // timeout the same way it scales the instrument.
    const Nanos deadline = clock.now() + std::chrono::milliseconds(timeoutMs);
    // Waits are cut into short steps so an unplug is noticed while a read waits; a stop request
    // ends the wait at once.
    const Nanos step = std::chrono::milliseconds(5);
    for (;;) {
        if (stop.stop_requested())
            return UsbStatus::Cancelled;
        if (!isInstrument())
            return UsbStatus::NoDevice;
        InstrumentReply reply = instrument_.read(length);
        if (!reply.bytes.empty()) {
            wirePace(reply.bytes.size());
            std::memcpy(buffer, reply.bytes.data(), reply.bytes.size());
            transferred = reply.bytes.size();
            return UsbStatus::Ok;
        }
        Nanos now = clock.now();
        if (now >= deadline)
            return UsbStatus::Timeout;
        // Sleeps until whichever comes first: the instrument's next ready time, the deadline, or 5
        // ms from now. A false return means a stop was requested.
        if (!clock.waitUntil(std::min({reply.readyAt, deadline, now + step}), stop))
            return UsbStatus::Cancelled;
    }
}

} // namespace tralvex::sim
