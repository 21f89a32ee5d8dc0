/*
 * Drives a page's run buttons through measurements. A click on an idle button starts a run: that
 * button turns red, the other button and the other pages are disabled, the configuration is sent
 * and a TWaitDataThread is started. The worker's finished signal reaches runFinished on the window
 * thread. There a current frame goes to processFrame, and then a single run ends, a cyclic run
 * sends again with a new worker while its button stays down, or the page returns to idle. At most
 * one worker exists at a time, in worker_, and the sentAt_/changedAt_ numbers decide whether a
 * frame is current.
 */
#include "common/capture_cycle.h"
#include "error_reporter.h"

#include "common/wait_data_thread.h"
#include "speed_button.h"

#include <utility>

namespace tralvex {

CaptureCycle::CaptureCycle(PageContext& ctx, QWidget* page, SpeedButton* cyclic, SpeedButton* single, Handlers handlers,
                           CaptureTexts texts)
    : QObject(page), ctx_(ctx), page_(page), cyclic_(cyclic), single_(single), handlers_(std::move(handlers)),
      texts_(std::move(texts)) {
    // A page with one run button passes no cyclic button, so cyclic_ is checked for null here and
    // wherever else it is used.
    if (cyclic_)
        setIdle(cyclic_);
    setIdle(single_);
}

CaptureCycle::~CaptureCycle() {
    // The owner should have called stopForClose(); never leave a thread running.
    if (worker_) {
        worker_->requestStop();
        worker_->wait();
    }
}

void CaptureCycle::cyclicClick() {
    if (!cyclic_)
        return;
    // Down is already toggled when the handler runs: down means an idle button was just pressed,
    // up means the red reset button was pressed.
    if (cyclic_->isDown())
        start(cyclic_, single_);
    else
        stop();
}

void CaptureCycle::singleClick() {
    if (single_->isDown())
        start(single_, cyclic_);
    else
        stop();
}

bool CaptureCycle::isMeasuring() const {
    return (cyclic_ && cyclic_->textColor() == SpeedButton::TextColor::Red) ||
           single_->textColor() == SpeedButton::TextColor::Red;
}

void CaptureCycle::start(SpeedButton* pressed, SpeedButton* other) {
    // Starting again while this button is already red does nothing.
    if (pressed->textColor() == SpeedButton::TextColor::Red)
        return;
    if (other)
        other->setEnabled(false);
    pressed->setText(texts_.resetCaption);
    pressed->setTextColor(SpeedButton::TextColor::Red);
    ctx_.shell.setStatusText(texts_.waitText);
    setHint(pressed, texts_.waitText);
    ctx_.shell.setOtherPagesEnabled(page_, false);
    send();
    startWorker();
}

void CaptureCycle::stop() {
    ctx_.usb.UsbReset(ctx_.acq.Adc8Bit);
    if (worker_) {
        // The worker leaves after the read in progress; runFinished restores the buttons.
        worker_->requestStop();
        return;
    }
    // Red without a worker cannot happen through the buttons; end in a consistent idle state.
    endRun();
}

void CaptureCycle::send() {
    if (handlers_.workerSends)
        pendingWrites_ = handlers_.workerSends();
    else
        handlers_.sendConfig();
    // Sends and settingsChanged draw from one counter, so a frame is current only if this send
    // came after the last change: with a change at 3 and a send at 4 the frame counts, and a
    // further change at 5 during the wait makes it stale.
    sentAt_ = ++sequence_;
}

void CaptureCycle::resend() {
    ctx_.usb.UsbReset(ctx_.acq.Adc8Bit);
    send();
}

void CaptureCycle::startWorker() {
    auto* worker = new TWaitDataThread(ctx_.usb, this);
    // With sendConfig nothing is latched, so the exchange also leaves pendingWrites_ empty for the
    // next send.
    worker->setOpeningWrites(std::exchange(pendingWrites_, {}));
    // Queued, so runFinished runs on the window thread only after run() has returned.
    connectGuarded(worker, &QThread::finished, this, &CaptureCycle::runFinished, Qt::QueuedConnection);
    worker_ = worker;
    worker->start(QThread::NormalPriority);
}

void CaptureCycle::setIdle(SpeedButton* button) {
    const bool cyclic = button == cyclic_;
    button->setText(cyclic ? texts_.cyclicCaption : texts_.singleCaption);
    button->setTextColor(SpeedButton::TextColor::Green);
    setHint(button, cyclic ? texts_.cyclicHint : texts_.singleHint);
    button->setDown(false);
}

void CaptureCycle::endRun() {
    if (cyclic_) {
        cyclic_->setEnabled(true);
        setIdle(cyclic_);
    }
    single_->setEnabled(true);
    setIdle(single_);
    ctx_.shell.setStatusText({});
    ctx_.shell.setOtherPagesEnabled(page_, true);
}

void CaptureCycle::runFinished() {
    TWaitDataThread* worker = worker_;
    // A notification of a worker that stopForClose() already joined, or not of the current one.
    if (!worker || !worker->isFinished())
        return;
    // The thread has finished, so this returns at once, and after it the flag and the frame can be
    // read without a lock.
    worker->wait();
    const bool gotFrame = worker->FrameReady();
    // A stale frame still counts as arrived for the cyclic repeat below, but it is not processed.
    const bool frameReady = gotFrame && frameIsCurrent();
    const Frame frame = frameReady ? worker->frame() : Frame{};
    worker_ = nullptr;
    worker->deleteLater();

    // A cyclic run disables the single button, so an enabled single button means a single run has
    // just ended.
    if (single_->isEnabled()) {
        // A single measurement ends with its frame.
        if (cyclic_)
            cyclic_->setEnabled(true);
        setIdle(single_);
        ctx_.shell.setStatusText({});
        if (frameReady)
            process(frame);
        ctx_.shell.setOtherPagesEnabled(page_, true);
        return;
    }
    // A worker stopped by the reset button got no frame, so the run falls through to endRun.
    if (cyclic_ && cyclic_->isDown() && gotFrame) {
        if (frameReady)
            process(frame);
        send();
        startWorker();
        return;
    }
    endRun();
}

void CaptureCycle::process(const Frame& frame) {
    handlers_.processFrame(frame);
    emit frameProcessed();
}

void CaptureCycle::stopForClose() {
    if (!worker_)
        return;
    ctx_.usb.UsbReset(ctx_.acq.Adc8Bit);
    worker_->requestStop();
    worker_->wait();
    // Its queued end notification finds no worker and does nothing.
    delete worker_;
    worker_ = nullptr;
    endRun();
}

} // namespace tralvex
