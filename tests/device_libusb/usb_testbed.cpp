#include "usb_testbed.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tralvex::test {

namespace {

std::string threeDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

std::string nodePath(const EmulatedDevice& d) {
    return "/dev/bus/usb/001/" + threeDigits(d.devnum);
}
std::string sysPath(const EmulatedDevice& d) {
    return "/sys/devices/usb1/1-" + std::to_string(d.devnum);
}

// Device descriptor and configuration descriptor as the instrument reports them.
std::string descriptorsHex(const EmulatedDevice& d) {
    const unsigned vendor = d.vendor, product = d.product;
    // USB 2.00, class from the interface, EP0 64 bytes; no strings; one configuration.
    std::vector<unsigned> bytes = {0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40};
    bytes.insert(bytes.end(), {vendor & 0xFF, vendor >> 8, product & 0xFF, product >> 8});
    bytes.insert(bytes.end(), {0x00, 0x01, 0x00, 0x00, 0x00, 0x01});
    // Configuration 1 (32 bytes in all), bus-powered, 100 mA.
    bytes.insert(bytes.end(), {0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0x80, 0x32});
    // Interface 0, alternate setting 0, two endpoints, vendor class 0xFF.
    bytes.insert(bytes.end(), {0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0x00, 0x00, 0x00});
    // Interrupt IN 0x81 and interrupt OUT 0x02, 64-byte packets, every 1 ms.
    bytes.insert(bytes.end(), {0x07, 0x05, 0x81, 0x03, 0x40, 0x00, 0x01});
    bytes.insert(bytes.end(), {0x07, 0x05, 0x02, 0x03, 0x40, 0x00, 0x01});
    std::string hex;
    char pair[4];
    for (unsigned b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

// The udev database entry and sysfs attributes of a device, in umockdev's record format.
std::string udevRecord(const EmulatedDevice& d) {
    std::ostringstream r;
    r << "P: " << sysPath(d).substr(std::strlen("/sys")) << '\n'
      << "N: bus/usb/001/" << threeDigits(d.devnum) << '\n'
      << "E: SUBSYSTEM=usb\n"
      << "E: DEVTYPE=usb_device\n"
      << "E: DRIVER=usb\n"
      << "E: BUSNUM=001\n"
      << "E: DEVNUM=" << threeDigits(d.devnum) << '\n'
      << "E: DEVNAME=" << nodePath(d) << '\n'
      << "A: busnum=1\\n\n"
      << "A: devnum=" << d.devnum << "\\n\n"
      << "A: bConfigurationValue=1\\n\n"
      << "A: speed=12\\n\n"
      << "H: descriptors=" << descriptorsHex(d) << '\n';
    return r.str();
}

} // namespace

UsbTestbed::UsbTestbed() : testbed_(umockdev_testbed_new()) {}

UsbTestbed::~UsbTestbed() {
    g_object_unref(testbed_);
}

void UsbTestbed::plug(const EmulatedDevice& device) {
    const std::string node = nodePath(device);
    if (device.handler) {
        // The handler goes first, so libusb can open the node as soon as the "add" event arrives.
        umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr); // left from an earlier plug
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), device.handler, &error)) {
            std::string message = error ? error->message : "attach_ioctl failed";
            g_clear_error(&error);
            throw std::runtime_error(message);
        }
    }
    const std::string record = udevRecord(device);
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
        std::string message = error ? error->message : "add_from_string failed";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
}

void UsbTestbed::unplug(const EmulatedDevice& device) {
    // Removing the record sends no event of its own.
    const std::string path = sysPath(device);
    umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, path.c_str());
}

} // namespace tralvex::test
