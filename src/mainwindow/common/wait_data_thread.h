#pragma once

#include "timed_write.h"
#include "usb_cmd.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <vector>

namespace tralvex {

class UsbSession;

// The wait for one data frame, off the window thread: polls UsbSession::ReadFrame into a frame
// of its own until a whole frame arrives or it is asked to stop. The oscilloscope, spectrum and
// logic pages each start one per capture and connect QThread::finished with a queued connection,
// so their end handler runs on the window thread; there they read FrameReady() and frame().
//
// The worker touches nothing but the session (which serialises transfers) and its own members;
// the page reads the result only after the thread has finished, so no lock is needed.
class TWaitDataThread : public QThread {
    Q_OBJECT

public:
    explicit TWaitDataThread(UsbSession& usb, QObject* parent = nullptr);
    ~TWaitDataThread() override;

    // Frames written in order before the wait, each followed by its pause on the session's
    // clock (the generator pattern goes out this way, so its pauses never hold up the window
    // thread). A stop request ends the writes too. Set before start().
    void setOpeningWrites(std::vector<TimedWrite> writes) { writes_ = std::move(writes); }

    // Ends the loop; the ReadFrame call in progress is cut short. Safe from any thread.
    void requestStop() { stop_.request_stop(); }
    bool stopRequested() const { return stop_.stop_requested(); }

    // Valid once the thread has finished: true when a whole frame arrived, and that frame.
    bool FrameReady() const { return frameReady_.load(); }
    const Frame& frame() const { return frame_; }

protected:
    void run() override;

private:
    UsbSession& usb_;
    std::stop_source stop_;
    std::atomic<bool> frameReady_{false};
    Frame frame_{};
    std::vector<TimedWrite> writes_;
};

} // namespace tralvex
