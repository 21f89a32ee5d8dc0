#pragma once
// The instrument as a usbfs device node in a umockdev testbed: the ioctl handler that real
// libusb talks to when it opens /dev/bus/usb/BBB/DDD. Interrupt URBs on 0x02 go to the simulated
// instrument's firmware model; URBs on 0x81 stay pending until the model has bytes to deliver
// (libusb polls with REAPURBNDELAY, so the model is asked on every poll). Control URBs on endpoint
// 0 are answered with a stall and never reach the model. Runs on umockdev's own thread; tests
// unplug it, plug it again, or make its reset lose the device.

#include "instrument.h"

#include <umockdev.h>

#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tralvex::test {

class UmockdevInstrument {
public:
    explicit UmockdevInstrument(sim::Instrument& instrument);
    ~UmockdevInstrument();
    UmockdevInstrument(const UmockdevInstrument&) = delete;
    UmockdevInstrument& operator=(const UmockdevInstrument&) = delete;

    UMockdevIoctlBase* handler() const { return handler_; }

    // Power gone: pending URBs fail with -ESHUTDOWN, every other ioctl on the open file
    // descriptors answers ENODEV from now on (as the kernel does for a disconnected device).
    void unplug();
    // Plugged in again: file descriptors opened from now on are served.
    void plug();
    // USBDEVFS_RESET answers ENODEV, as for a device that comes back under a new address.
    void setResetLosesDevice(bool on);

    struct Counters {
        int claims = 0; // CLAIMINTERFACE or DISCONNECT_CLAIM
        int releases = 0;
        int resets = 0;
        int controlUrbs = 0;
        int pendingReads = 0; // IN URBs waiting for the instrument
        int opened = 0;       // file descriptors ever opened on the node
        int openClients = 0;  // file descriptors still open
    };
    Counters counters() const;

private:
    struct DataUnref {
        void operator()(UMockdevIoctlData* d) const { g_object_unref(d); }
    };
    using Data = std::unique_ptr<UMockdevIoctlData, DataUnref>;
    // A submitted URB: the local copies of struct usbdevfs_urb and of its buffer. Both are kept
    // until the URB is reaped; umockdev writes them back to libusb's memory then.
    struct Urb {
        UMockdevIoctlClient* client = nullptr; // identity only
        Data urb;
        Data buffer; // none for control URBs
    };

    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    static void onConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);

    // All under mutex_.
    void handle(UMockdevIoctlClient* client);
    void submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void pollInstrument();
    void finish(Urb urb, int status, int actualLength);
    void forgetClosedClients();
    bool dead(UMockdevIoctlClient* client) const { return unplugged_ || deadClients_.count(client) != 0; }

    sim::Instrument& instrument_;
    UMockdevIoctlBase* handler_ = nullptr;
    mutable std::mutex mutex_;
    bool unplugged_ = false;
    bool resetLosesDevice_ = false;
    // Every client ever connected, referenced so that its address stays its identity. umockdev
    // announces no closing, so a client is known closed when it no longer reports connected.
    std::vector<UMockdevIoctlClient*> clients_;
    std::set<UMockdevIoctlClient*> deadClients_; // opened before an unplug or a lost reset
    std::deque<Urb> pending_;                    // IN URBs waiting for the instrument
    std::deque<Urb> done_;                       // complete, waiting to be reaped
    Counters counters_;
};

} // namespace tralvex::test
