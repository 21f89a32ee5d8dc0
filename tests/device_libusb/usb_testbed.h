#pragma once
// A umockdev testbed holding emulated USB devices on bus 1: their udev records, sysfs
// attributes and descriptors, as libusb reads them when it enumerates and on hotplug. A device
// given an ioctl handler can be opened; one without is only seen. Unplugging sends the
// "remove" uevent a real unplug sends, then removes the record.

#include <umockdev.h>

#include <cstdint>
#include <string>

namespace tralvex::test {

struct EmulatedDevice {
    int devnum = 5;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    UMockdevIoctlBase* handler = nullptr; // none: the node cannot be opened
};

class UsbTestbed {
public:
    UsbTestbed();
    ~UsbTestbed();
    UsbTestbed(const UsbTestbed&) = delete;
    UsbTestbed& operator=(const UsbTestbed&) = delete;

    // Adds the device; with libusb running this is a hotplug arrival.
    void plug(const EmulatedDevice& device);
    void unplug(const EmulatedDevice& device);

private:
    UMockdevTestbed* testbed_ = nullptr;
};

} // namespace tralvex::test
