#pragma once
// The instrument on the real USB bus through libusb: a hotplug watch for 10C4:EA67, interface 0
// claimed on attach, synchronous interrupt transfers on 0x02 and 0x81, and the USB reset.
//
// One event thread handles libusb's events. The hotplug callback only queues what happened
// (libusb must not open a device inside it, and it may run on any thread that handles events);
// the event thread opens arrived devices and delivers attach and detach. A device record is
// shared by the map of attached devices and by every transfer running on it, so a device that
// leaves while another thread still reads from it is closed only when that read returns.

#include "usb_backend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct libusb_context;
struct libusb_device;

namespace tralvex {

class LibusbBackend final : public UsbBackend {
public:
    LibusbBackend() = default;
    ~LibusbBackend() override;
    LibusbBackend(const LibusbBackend&) = delete;
    LibusbBackend& operator=(const LibusbBackend&) = delete;

    bool init(Callbacks callbacks) override;
    void uninit() override;
    bool setInterface(DeviceHandle device) override;
    void resetDevice(DeviceHandle device) override;
    // A timeout of 0 waits 1 ms (libusb would read 0 as "wait forever"). A stop request cancels
    // the transfer in flight.
    UsbStatus transferInterrupt(DeviceHandle device, std::uint8_t pipe, std::uint8_t* buffer, std::size_t length,
                                std::size_t& transferred, unsigned timeoutMs, std::stop_token stop = {}) override;

private:
    struct Device;
    struct Event {
        enum Kind { Arrived, Left, Lost } kind;
        libusb_device* device = nullptr; // Arrived, Left: referenced until handled
        DeviceHandle handle = 0;         // Lost: the reset found the device gone
    };

    void queueHotplug(libusb_device* device, bool arrived);
    void dropQueuedEvents();
    void eventLoop();
    void deliverEvents();
    void openArrived(libusb_device* device);
    void forget(DeviceHandle handle);
    std::shared_ptr<Device> take(DeviceHandle handle);
    std::shared_ptr<Device> find(DeviceHandle handle);
    void closeDevice(Device* device);

    libusb_context* context_ = nullptr; // set and cleared only by init/uninit
    int hotplugHandle_ = 0;
    std::thread eventThread_;
    std::atomic<bool> stopping_{false};
    Callbacks callbacks_; // used by the event thread only while it runs

    std::mutex mutex_;
    std::condition_variable allClosed_;
    std::deque<Event> events_;
    std::map<DeviceHandle, std::shared_ptr<Device>> devices_;
    int openDevices_ = 0;         // records not yet closed, including those only transfers hold
    DeviceHandle lastHandle_ = 0; // handles are never reused, so a stale one finds nothing
};

} // namespace tralvex
