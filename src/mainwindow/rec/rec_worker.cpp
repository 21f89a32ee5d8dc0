#include "rec/rec_worker.h"

#include "usb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

namespace tralvex {

TWaitDataRecThread::TWaitDataRecThread(UsbSession& usb, QObject* receiver, FrameHandler handler, QObject* parent)
    : QThread(parent), usb_(usb), receiver_(receiver), handler_(std::move(handler)) {}

TWaitDataRecThread::~TWaitDataRecThread() {
    // Destroying a running QThread aborts the program: an owner that forgot to join gets a
    // stopped and joined worker instead.
    if (isRunning())
        stopAndJoin();
}

void TWaitDataRecThread::stopAndJoin() {
    requestStop();
    while (!wait(QDeadlineTimer(5)))
        QCoreApplication::sendPostedEvents(receiver_, QEvent::MetaCall);
}

void TWaitDataRecThread::run() {
    const std::stop_token stop = stop_.get_token();
    frameReady_.store(true);
    streamEnded_.store(false);
    while (!stop.stop_requested()) {
        bool whole = true;
        // A stop cuts the read in progress: the frame being read when the user stops is not
        // wanted any more, and a block of a slow stream takes more than a second to fill.
        for (std::size_t block = 0; block < kBlocksPerFrame && !stop.stop_requested(); ++block) {
            if (usb_.UsbRead(buffer_.data() + block * kBlockSize, kBlockSize, stop) != kBlockSize)
                whole = false;
        }
        if (!whole) {
            frameReady_.store(false);
            streamEnded_.store(!stop.stop_requested());
            break;
        }
        if (stop.stop_requested())
            break;
        QMetaObject::invokeMethod(
            receiver_, [this] { handler_(buffer_); }, Qt::BlockingQueuedConnection);
    }
}

} // namespace tralvex
