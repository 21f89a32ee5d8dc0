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
    frameReady_.store(true);
    while (!stopRequested_.load()) {
        bool whole = true;
        // A stop request is honoured between blocks: a frame takes the instrument 2.56 s or
        // more, and the frame being read when the user stops is not wanted any more.
        for (std::size_t block = 0; block < kBlocksPerFrame && !stopRequested_.load(); ++block) {
            if (usb_.UsbRead(buffer_.data() + block * kBlockSize, kBlockSize) != kBlockSize)
                whole = false;
        }
        if (!whole) {
            frameReady_.store(false);
            break;
        }
        if (stopRequested_.load())
            break;
        QMetaObject::invokeMethod(
            receiver_, [this] { handler_(buffer_); }, Qt::BlockingQueuedConnection);
    }
}

} // namespace tralvex
