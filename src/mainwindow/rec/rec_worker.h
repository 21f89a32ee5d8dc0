#pragma once

#include "usb_cmd.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <stop_token>

namespace tralvex {

class UsbSession;

// The chart recorder's stream reader: reads frame after frame of the instrument's recorder
// stream (eight 128-byte blocks into a buffer of its own, all eight even after a short one) and
// hands each whole frame to the window thread, waiting until the window has processed it before
// reading on. A short read or a stop request ends the loop (a stop cuts the read in progress
// short and drops the frame being read); FrameReady() and StreamEnded() then tell which.
//
// The hand-over is a blocking queued call into the receiver's thread, so the window alone
// touches the page's state and the buffer is never overwritten while it is converted. The window
// thread must therefore never simply wait() for a running worker: stopAndJoin() keeps serving the
// hand-over while it waits.
class TWaitDataRecThread : public QThread {
    Q_OBJECT

public:
    using FrameHandler = std::function<void(const Frame&)>;
    // handler runs on receiver's thread for every whole frame.
    TWaitDataRecThread(UsbSession& usb, QObject* receiver, FrameHandler handler, QObject* parent = nullptr);
    ~TWaitDataRecThread() override;

    // Safe from any thread: the read in progress ends at once, a hand-over in progress is
    // finished first.
    void requestStop() { stop_.request_stop(); }
    bool stopRequested() const { return stop_.stop_requested(); }
    // False once a short read (or a stop in the middle of a frame) ended the loop.
    bool FrameReady() const { return frameReady_.load(); }
    // True when the stream stopped by itself: a read came back short without a stop request.
    bool StreamEnded() const { return streamEnded_.load(); }

    // On the receiver's (window) thread: asks the loop to stop and waits for it to end, running
    // a pending hand-over meanwhile so the worker can leave it.
    void stopAndJoin();

protected:
    void run() override;

private:
    UsbSession& usb_;
    QObject* receiver_;
    FrameHandler handler_;
    std::stop_source stop_;
    std::atomic<bool> frameReady_{false};
    std::atomic<bool> streamEnded_{false};
    Frame buffer_{};
};

} // namespace tralvex
