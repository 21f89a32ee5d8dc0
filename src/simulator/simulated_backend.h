#pragma once
// The simulated instrument behind the same UsbBackend interface as real hardware: attach and
// detach arrive on an event thread of their own, transfers go to the Instrument model and wait
// on its clock. Tests unplug and plug it, or plug in a second instrument.

#include "instrument.h"
#include "usb_backend.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace tralvex::sim {

class SimulatedBackend final : public UsbBackend {
public:
    explicit SimulatedBackend(Instrument& instrument, bool pluggedIn = true);
    ~SimulatedBackend() override;

    bool init(Callbacks callbacks) override;
    void uninit() override;
    bool setInterface(DeviceHandle device) override;
    void resetDevice(DeviceHandle device) override;
    UsbStatus transferInterrupt(DeviceHandle device, std::uint8_t pipe, std::uint8_t* buffer, std::size_t length,
                                std::size_t& transferred, unsigned timeoutMs, std::stop_token stop = {}) override;

    // Test controls. Events are delivered on the event thread; waitForEvents() returns once
    // every event posted so far has been delivered.
    void unplug();
    void plug();
    DeviceHandle plugSecondInstrument();
    void waitForEvents();
    void setInitFails(bool fails) { initFails_ = fails; }
    Instrument& instrument() { return instrument_; }

private:
    void post(std::function<void()> event);
    void eventLoop();
    bool present(DeviceHandle device) const;

    Instrument& instrument_;
    bool initFails_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> events_;
    bool delivering_ = false;
    bool running_ = false;
    std::thread thread_;
    Callbacks callbacks_;
    DeviceHandle instrumentHandle_ = 0; // 0 while unplugged
    std::set<DeviceHandle> others_;     // second instruments
    DeviceHandle nextHandle_ = 1;
};

} // namespace tralvex::sim
