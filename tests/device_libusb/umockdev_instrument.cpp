/*
 * Serves the usbfs ioctls that libusb issues on an emulated device node: interrupt OUT transfers
 * go to a simulated instrument, and interrupt IN transfers wait until the instrument has bytes.
 * Each umockdev callback takes mutex_, and handle then dispatches on the request code. submit
 * resolves the URB and its buffer, finish stamps status and length and moves the URB into done_,
 * and reap hands back the oldest finished URB of the calling client. IN URBs in pending_ are
 * filled only inside reap, by pollInstrument, so replies arrive as libusb polls. Unplugging or a
 * lost reset marks clients dead, and after that only reaping is still served.
 */
#include "umockdev_instrument.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tralvex::test {

namespace {
// Interrupt URBs are accepted only on these two addresses: 0x81 has the USB direction bit set (IN)
// and 0x02 is OUT.
constexpr unsigned char kEndpointOut = 0x02;
constexpr unsigned char kEndpointIn = 0x81;

// The block must have been resolved with at least sizeof(usbdevfs_urb) bytes, as submit does;
// every Urb's urb member satisfies this.
usbdevfs_urb& fields(UMockdevIoctlData* urb) {
    return *reinterpret_cast<usbdevfs_urb*>(urb->data);
}
} // namespace

// Both signals carry this as user data, so the object must outlive every emission; the destructor
// disconnects them before anything else.
UmockdevInstrument::UmockdevInstrument(sim::Instrument& instrument)
    : instrument_(instrument), handler_(umockdev_ioctl_base_new()) {
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(onConnected), this);
}

UmockdevInstrument::~UmockdevInstrument() {
    // The testbed may still hold the handler: no signal may reach us after this.
    g_signal_handlers_disconnect_by_data(handler_, this);
    // Taking the lock after disconnecting makes the destructor wait for any callback still running
    // on umockdev's thread before the queues are cleared.
    std::lock_guard lock(mutex_);
    pending_.clear();
    done_.clear();
    // Drops the references taken in onConnected.
    for (UMockdevIoctlClient* client : clients_)
        g_object_unref(client);
    g_object_unref(handler_);
}

// Setting unplugged_ makes dead() true for every client, including clients that connect before the
// next plug.
void UmockdevInstrument::unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    instrument_.reset(); // power is gone: the instrument forgets its orders
    // Failed IN URBs move to done_ rather than vanishing, because reap is still served for dead
    // clients and libusb must get them back.
    while (!pending_.empty()) {
        Urb urb = std::move(pending_.front());
        pending_.pop_front();
        finish(std::move(urb), -ESHUTDOWN, 0);
    }
}

void UmockdevInstrument::plug() {
    std::lock_guard lock(mutex_);
    // Clients already in deadClients_ stay dead; only descriptors opened after this are served
    // again.
    unplugged_ = false;
}

void UmockdevInstrument::setResetLosesDevice(bool on) {
    std::lock_guard lock(mutex_);
    resetLosesDevice_ = on;
}

UmockdevInstrument::Counters UmockdevInstrument::counters() const {
    std::lock_guard lock(mutex_);
    Counters c = counters_;
    // These three fields are computed from the current state, not counted; opened never drops,
    // because clients_ only grows until destruction.
    c.pendingReads = static_cast<int>(pending_.size());
    c.opened = static_cast<int>(clients_.size());
    c.openClients = static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](UMockdevIoctlClient* client) {
        return umockdev_ioctl_client_get_connected(client) != FALSE;
    }));
    return c;
}

gboolean UmockdevInstrument::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* me = static_cast<UmockdevInstrument*>(self);
    std::lock_guard lock(me->mutex_);
    // Every request is answered through umockdev_ioctl_client_complete inside handle, so the ioctl
    // is always reported as taken here.
    me->handle(client);
    return TRUE;
}

void UmockdevInstrument::onConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* me = static_cast<UmockdevInstrument*>(self);
    std::lock_guard lock(me->mutex_);
    // The reference keeps the pointer valid, so it can serve as the client's identity in
    // Urb::client and deadClients_ even after the descriptor closes.
    me->clients_.push_back(static_cast<UMockdevIoctlClient*>(g_object_ref(client)));
    // A descriptor opened while unplugged is dead from the start and stays dead after plug.
    if (me->unplugged_)
        me->deadClients_.insert(client);
}

void UmockdevInstrument::forgetClosedClients() {
    // URBs of a closed file descriptor must not take the instrument's replies.
    auto closed = [](const Urb& u) { return !umockdev_ioctl_client_get_connected(u.client); };
    // Called at the start of each reap, the only point where stale URBs could be handed out or
    // take instrument replies.
    std::erase_if(pending_, closed);
    std::erase_if(done_, closed);
}

void UmockdevInstrument::handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    auto answer = [client](long result, int error) { umockdev_ioctl_client_complete(client, result, error); };

    // A disconnected device still hands back the URBs it failed; everything else is refused.
    if (request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB) {
        // For a dead client, reap still returns its finished URBs and answers ENODEV once none are
        // left.
        reap(client, arg);
        return;
    }
    if (dead(client)) {
        answer(-1, ENODEV);
        return;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        // Writes the capability word into the caller's 4-byte argument; REAP_AFTER_DISCONNECT
        // matches reap being served for dead clients.
        Data caps(umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr));
        *reinterpret_cast<guint32*>(caps->data) = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        answer(0, 0);
        return;
    }
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL: // reconnecting a kernel driver after a release: there is none
        answer(-1, ENODATA);
        return;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
        ++counters_.claims;
        answer(0, 0);
        return;
    case USBDEVFS_RELEASEINTERFACE:
        ++counters_.releases;
        answer(0, 0);
        return;
    case USBDEVFS_RESET:
        ++counters_.resets;
        // The model is reset whether or not the device is lost; only the resetting client becomes
        // dead, and other open clients keep working.
        instrument_.reset();
        if (resetLosesDevice_) {
            deadClients_.insert(client); // the device answers under a new address now
            answer(-1, ENODEV);
        } else {
            answer(0, 0);
        }
        return;
    case USBDEVFS_SUBMITURB:
        submit(client, arg);
        return;
    case USBDEVFS_DISCARDURB:
        discard(client, arg);
        return;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
        answer(0, 0);
        return;
    // Unknown requests are logged and answered ENOTTY, so an unexpected libusb call shows up in
    // the test output.
    default:
        std::fprintf(stderr, "umockdev instrument: unexpected ioctl 0x%lx\n", request);
        answer(-1, ENOTTY);
        return;
    }
}

// The ioctl succeeds once a URB is queued, even when its later status is a stall; only rejected
// URBs fail the call itself.
void UmockdevInstrument::submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    Urb urb;
    urb.client = client;
    urb.urb.reset(umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr));
    if (!urb.urb) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    const usbdevfs_urb& u = fields(urb.urb.get());
    if (u.type == USBDEVFS_URB_TYPE_CONTROL) {
        // String descriptors and the like: the instrument has none, and a setup packet must never
        // be read as an instrument command.
        ++counters_.controlUrbs;
        // The URB is finished with a stall status and no buffer resolved, so reaping it reports
        // -EPIPE with zero length.
        finish(std::move(urb), -EPIPE, 0);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    // Bulk and isochronous URBs, other endpoints, and zero or negative lengths are refused with
    // ENOENT and never queued.
    if (u.type != USBDEVFS_URB_TYPE_INTERRUPT || (u.endpoint != kEndpointOut && u.endpoint != kEndpointIn) ||
        u.buffer_length <= 0) {
        umockdev_ioctl_client_complete(client, -1, ENOENT);
        return;
    }
    const int length = u.buffer_length;
    const unsigned char endpoint = u.endpoint;
    // Resolves buffer_length bytes at the pointer stored inside the URB; a 64-byte URB resolves 64
    // bytes, which are written back when the URB is reaped.
    urb.buffer.reset(umockdev_ioctl_data_resolve(urb.urb.get(), offsetof(usbdevfs_urb, buffer),
                                                 static_cast<gsize>(length), nullptr));
    if (!urb.buffer) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    if (endpoint == kEndpointOut) {
        instrument_.write(urb.buffer->data, static_cast<std::size_t>(length));
        // An OUT transfer counts as fully sent at once: actual_length equals buffer_length.
        finish(std::move(urb), 0, length);
    } else {
        // The IN URB gets no data now; pollInstrument fills it during a later reap.
        pending_.push_back(std::move(urb));
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UmockdevInstrument::pollInstrument() {
    // Replies go to the IN URBs in the order they were submitted.
    while (!pending_.empty()) {
        Urb& urb = pending_.front();
        const int length = fields(urb.urb.get()).buffer_length;
        // Asks for at most the URB's buffer_length; an empty reply stops the loop, leaving this
        // URB and all later ones pending in order.
        sim::InstrumentReply reply = instrument_.read(static_cast<std::size_t>(length));
        if (reply.bytes.empty())
            return;
        std::memcpy(urb.buffer->data, reply.bytes.data(), reply.bytes.size());
        // The URB is moved out before pop_front, because urb refers into the deque element that
        // pop_front destroys.
        Urb complete = std::move(urb);
        pending_.pop_front();
        // actual_length is the reply size, so a 10-byte reply to a 64-byte IN URB reports 10.
        finish(std::move(complete), 0, static_cast<int>(reply.bytes.size()));
    }
}

void UmockdevInstrument::finish(Urb urb, int status, int actualLength) {
    // Only the local copy is changed; libusb sees the status and length when reap hands the URB
    // back.
    usbdevfs_urb& u = fields(urb.urb.get());
    u.status = status;
    u.actual_length = actualLength;
    done_.push_back(std::move(urb));
}

void UmockdevInstrument::reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    forgetClosedClients();
    // A dead client does not poll, so a gone device delivers no further replies.
    if (!dead(client))
        pollInstrument();
    auto it = std::find_if(done_.begin(), done_.end(), [client](const Urb& u) { return u.client == client; });
    if (it == done_.end()) {
        // EAGAIN is the nonblocking reap's "nothing ready" for a live client; a dead one gets
        // ENODEV once its finished URBs are used up.
        umockdev_ioctl_client_complete(client, -1, dead(client) ? ENODEV : EAGAIN);
        return;
    }
    Urb urb = std::move(*it);
    done_.erase(it);
    // Hand libusb its own URB back: the pointer it passed receives the URB's address, and the
    // URB and its buffer are written back to its memory when the ioctl completes.
    Data target(umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr));
    umockdev_ioctl_data_set_ptr(target.get(), 0, urb.urb.get());
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UmockdevInstrument::discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // The argument holds libusb's own URB address, compared with client_addr among this client's
    // pending URBs.
    const gulong address = *reinterpret_cast<const gulong*>(arg->data);
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Urb& u) { return u.client == client && u.urb->client_addr == address; });
    // Only pending IN URBs can be discarded; OUT and control URBs are already in done_ by the time
    // submit returns.
    if (it == pending_.end()) {
        // Already complete: the kernel answers EINVAL and the URB is reaped as it is.
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    Urb urb = std::move(*it);
    pending_.erase(it);
    // The discarded URB is finished with -ENOENT and zero length, and is reaped like any other.
    finish(std::move(urb), -ENOENT, 0);
    umockdev_ioctl_client_complete(client, 0, 0);
}

} // namespace tralvex::test
