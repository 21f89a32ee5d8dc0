#include "common/wait_data_thread.h"

#include "usb.h"

#include <chrono>

namespace tralvex {

TWaitDataThread::TWaitDataThread(UsbSession& usb, QObject* parent) : QThread(parent), usb_(usb) {}

TWaitDataThread::~TWaitDataThread() {
    // Destroying a running QThread aborts the program: an owner that forgot to join gets a
    // stopped and joined worker instead.
    requestStop();
    wait();
}

void TWaitDataThread::run() {
    using Clock = std::chrono::steady_clock;
    frameReady_.store(false);
    const std::stop_token stop = stop_.get_token();
    for (const TimedWrite& w : writes_) {
        if (stop.stop_requested())
            return;
        usb_.UsbWrite(w.frame);
        if (w.pauseAfter.count() > 0 && !usb_.clock().waitFor(w.pauseAfter, stop))
            return;
    }
    while (!stop.stop_requested()) {
        const Clock::time_point start = Clock::now();
        if (usb_.ReadFrame(frame_, stop)) {
            frameReady_.store(true);
            break;
        }
        // A read that fails at once (no instrument, or a simulated one on a clock that does not
        // wait) would spin a core until the user presses the reset button. A real one waits its
        // timeout first.
        if (Clock::now() - start < std::chrono::milliseconds(2))
            QThread::msleep(2);
    }
}

} // namespace tralvex
