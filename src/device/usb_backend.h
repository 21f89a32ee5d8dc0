#pragma once
// The small USB library interface the device session needs. Two implementations: the libusb
// backend (real hardware) and the simulated instrument (in process). Both deliver attach and
// detach notifications on a thread of their own, like a USB library's hotplug thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>

namespace tralvex {

// Opaque handle of one attached device; 0 means no device.
using DeviceHandle = std::uintptr_t;

constexpr std::uint16_t kVendorId = 0x10C4;
constexpr std::uint16_t kProductId = 0xEA67;
constexpr std::uint8_t kPipeOut = 0x02; // interrupt OUT: commands
constexpr std::uint8_t kPipeIn = 0x81;  // interrupt IN: replies and data frames

enum class UsbStatus {
    Ok,
    Timeout,   // nothing (or not all) arrived in time; `transferred` holds what did
    NoDevice,  // unplugged or never attached
    Cancelled, // a stop request cut the transfer short; `transferred` holds what arrived
    Error,
};

class UsbBackend {
public:
    struct Callbacks {
        // Answer true to take the device over. Runs on the backend's event thread.
        std::function<bool(DeviceHandle)> attach;
        std::function<void(DeviceHandle)> detach;
    };

    virtual ~UsbBackend() = default;

    // Starts watching for 10C4:EA67; devices already present are reported through `attach`
    // (possibly before init returns). Returns false when the USB library cannot be opened.
    virtual bool init(Callbacks callbacks) = 0;
    // Stops the event thread and releases every device; no callback runs after it returns.
    virtual void uninit() = 0;

    // Claims interface 0, alternate setting 0. Called from the attach callback.
    virtual bool setInterface(DeviceHandle device) = 0;
    // Resets the USB device (the instrument aborts what it was doing).
    virtual void resetDevice(DeviceHandle device) = 0;
    // One interrupt transfer: pipe kPipeOut writes `length` bytes, kPipeIn reads up to `length`.
    // A stop request from another thread ends a waiting transfer at once (Cancelled), so a reset
    // or a stop never waits for a long read to time out.
    virtual UsbStatus transferInterrupt(DeviceHandle device, std::uint8_t pipe, std::uint8_t* buffer,
                                        std::size_t length, std::size_t& transferred, unsigned timeoutMs,
                                        std::stop_token stop = {}) = 0;
};

} // namespace tralvex
