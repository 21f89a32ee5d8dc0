#include "libusb_backend.h"

#include <libusb.h>

#include <climits>
#include <sys/time.h>

namespace tralvex {

namespace {
constexpr int kInterface = 0;
// The event thread wakes at least this often; shutdown normally interrupts it at once.
constexpr long kEventWaitUs = 100000;
} // namespace

// One opened instrument. Closed by closeDevice when the last holder lets go.
struct LibusbBackend::Device {
    libusb_device* device = nullptr; // referenced while the record lives
    libusb_device_handle* handle = nullptr;
    std::atomic<bool> claimed{false};
};

LibusbBackend::~LibusbBackend() {
    uninit();
}

bool LibusbBackend::init(Callbacks callbacks) {
    uninit();
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return false;
    libusb_context* context = nullptr;
    if (libusb_init(&context) != LIBUSB_SUCCESS)
        return false;
    context_ = context;
    callbacks_ = std::move(callbacks);
    stopping_ = false;

    // May run on any thread that handles libusb events, and inside the registration below for
    // devices already present: it only queues, the event thread does the rest.
    auto hotplug = [](libusb_context*, libusb_device* device, libusb_hotplug_event event, void* self) -> int {
        static_cast<LibusbBackend*>(self)->queueHotplug(device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        return 0; // stay registered
    };
    int rc = libusb_hotplug_register_callback(
        context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_ENUMERATE,
        kVendorId, kProductId, LIBUSB_HOTPLUG_MATCH_ANY, hotplug, this, &hotplugHandle_);
    if (rc != LIBUSB_SUCCESS) {
        dropQueuedEvents();
        libusb_exit(context);
        context_ = nullptr;
        callbacks_ = {};
        return false;
    }
    eventThread_ = std::thread([this] { eventLoop(); });
    return true;
}

void LibusbBackend::uninit() {
    if (!context_)
        return;
    stopping_ = true; // from here on hotplug news is dropped and nothing more is delivered
    libusb_hotplug_deregister_callback(context_, hotplugHandle_);
    libusb_interrupt_event_handler(context_);
    if (eventThread_.joinable())
        eventThread_.join();

    dropQueuedEvents();
    std::map<DeviceHandle, std::shared_ptr<Device>> attached;
    {
        std::lock_guard lock(mutex_);
        attached.swap(devices_);
    }
    // Releases and closes every device no transfer holds; a transfer still running closes its
    // device when it returns, and libusb must stay open until then.
    attached.clear();
    {
        std::unique_lock lock(mutex_);
        allClosed_.wait(lock, [this] { return openDevices_ == 0; });
    }
    libusb_exit(context_);
    context_ = nullptr;
    callbacks_ = {};
}

void LibusbBackend::dropQueuedEvents() {
    std::deque<Event> queued;
    {
        std::lock_guard lock(mutex_);
        queued.swap(events_);
    }
    for (const Event& e : queued)
        if (e.device)
            libusb_unref_device(e.device);
}

void LibusbBackend::queueHotplug(libusb_device* device, bool arrived) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    events_.push_back({arrived ? Event::Arrived : Event::Left, libusb_ref_device(device), 0});
}

void LibusbBackend::eventLoop() {
    while (!stopping_) {
        deliverEvents(); // first the devices found while registering
        timeval wait{0, kEventWaitUs};
        libusb_handle_events_timeout_completed(context_, &wait, nullptr);
    }
}

void LibusbBackend::deliverEvents() {
    for (;;) {
        Event e{};
        {
            std::lock_guard lock(mutex_);
            if (events_.empty() || stopping_)
                return;
            e = events_.front();
            events_.pop_front();
        }
        switch (e.kind) {
        case Event::Arrived:
            openArrived(e.device);
            break;
        case Event::Left: {
            DeviceHandle gone = 0;
            {
                std::lock_guard lock(mutex_);
                for (const auto& [handle, record] : devices_)
                    if (record->device == e.device)
                        gone = handle;
            }
            libusb_unref_device(e.device);
            if (gone != 0)
                forget(gone);
            break;
        }
        case Event::Lost:
            forget(e.handle);
            break;
        }
    }
}

void LibusbBackend::openArrived(libusb_device* device) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : devices_) {
            if (entry.second->device == device) { // reported twice (enumeration and hotplug)
                libusb_unref_device(device);
                return;
            }
        }
    }
    libusb_device_handle* handle = nullptr;
    if (libusb_open(device, &handle) != LIBUSB_SUCCESS) {
        libusb_unref_device(device); // busy or not ours to open: no attach, as if never seen
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++openDevices_; // before the record exists: its deleter counts it down
    }
    std::shared_ptr<Device> record(new Device{device, handle}, [this](Device* d) { closeDevice(d); });
    DeviceHandle id;
    {
        std::lock_guard lock(mutex_);
        id = ++lastHandle_;
        devices_[id] = std::move(record);
    }
    // A refused device (a second instrument) is closed again at once.
    if (!(callbacks_.attach && callbacks_.attach(id)))
        take(id);
}

void LibusbBackend::forget(DeviceHandle handle) {
    std::shared_ptr<Device> record = take(handle);
    if (record && callbacks_.detach)
        callbacks_.detach(handle);
    // Closed here unless a transfer still runs on it; that transfer closes it when it returns.
}

std::shared_ptr<LibusbBackend::Device> LibusbBackend::take(DeviceHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(handle);
    if (it == devices_.end())
        return nullptr;
    std::shared_ptr<Device> record = std::move(it->second);
    devices_.erase(it);
    return record; // let go by the caller, outside the lock: closing takes it
}

std::shared_ptr<LibusbBackend::Device> LibusbBackend::find(DeviceHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(handle);
    return it == devices_.end() ? nullptr : it->second;
}

void LibusbBackend::closeDevice(Device* device) {
    if (device->claimed)
        libusb_release_interface(device->handle, kInterface); // fails harmlessly once unplugged
    libusb_close(device->handle);
    libusb_unref_device(device->device);
    delete device;
    std::lock_guard lock(mutex_);
    --openDevices_;
    allClosed_.notify_all(); // under the lock: uninit may return and destroy us right after
}

bool LibusbBackend::setInterface(DeviceHandle device) {
    std::shared_ptr<Device> record = find(device);
    if (!record)
        return false;
    libusb_set_auto_detach_kernel_driver(record->handle, 1); // not supported everywhere; harmless
    // Alternate setting 0 is the interface's state after configuration: claiming is all it takes.
    if (libusb_claim_interface(record->handle, kInterface) != LIBUSB_SUCCESS)
        return false;
    record->claimed = true;
    return true;
}

void LibusbBackend::resetDevice(DeviceHandle device) {
    std::shared_ptr<Device> record = find(device);
    if (!record)
        return;
    // libusb releases and claims the interface again around the reset itself.
    if (libusb_reset_device(record->handle) == LIBUSB_ERROR_NOT_FOUND) {
        // The device came back as a new one (or could not be claimed again): this handle is
        // dead, and the new device arrives through hotplug.
        {
            std::lock_guard lock(mutex_);
            if (!stopping_)
                events_.push_back({Event::Lost, nullptr, device});
        }
        libusb_interrupt_event_handler(context_);
    }
}

UsbStatus LibusbBackend::transferInterrupt(DeviceHandle device, std::uint8_t pipe, std::uint8_t* buffer,
                                           std::size_t length, std::size_t& transferred, unsigned timeoutMs,
                                           std::stop_token stop) {
    transferred = 0;
    if ((pipe != kPipeOut && pipe != kPipeIn) || length > static_cast<std::size_t>(INT_MAX))
        return UsbStatus::Error;
    std::shared_ptr<Device> record = find(device);
    if (!record)
        return UsbStatus::NoDevice;
    if (stop.stop_requested())
        return UsbStatus::Cancelled;
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (!transfer)
        return UsbStatus::Error;
    // Asynchronous, so that another thread can cancel it; this thread handles events until it
    // completes, as libusb's own synchronous transfer does.
    int completed = 0;
    auto done = [](libusb_transfer* t) { *static_cast<int*>(t->user_data) = 1; };
    libusb_fill_interrupt_transfer(transfer, record->handle, pipe, buffer, static_cast<int>(length), done, &completed,
                                   timeoutMs == 0 ? 1 : timeoutMs);
    int rc = libusb_submit_transfer(transfer);
    if (rc != LIBUSB_SUCCESS) {
        libusb_free_transfer(transfer);
        return rc == LIBUSB_ERROR_NO_DEVICE ? UsbStatus::NoDevice : UsbStatus::Error;
    }
    {
        // Cancelling wakes the event handling below with the transfer's completion.
        std::stop_callback cancel(stop, [transfer] { libusb_cancel_transfer(transfer); });
        while (!completed) {
            int r = libusb_handle_events_completed(context_, &completed);
            if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED)
                libusb_cancel_transfer(transfer);
        }
    } // the callback has finished (or never runs) once `cancel` is gone
    transferred = transfer->actual_length > 0 ? static_cast<std::size_t>(transfer->actual_length) : 0;
    const libusb_transfer_status status = transfer->status;
    libusb_free_transfer(transfer);
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return UsbStatus::Ok;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return UsbStatus::Timeout;
    case LIBUSB_TRANSFER_CANCELLED:
        return stop.stop_requested() ? UsbStatus::Cancelled : UsbStatus::Error;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return UsbStatus::NoDevice;
    default:
        return UsbStatus::Error;
    }
}

} // namespace tralvex
