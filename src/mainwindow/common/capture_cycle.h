#pragma once

#include "shell/page.h"
#include "usb_cmd.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tralvex {

class SpeedButton;
class TWaitDataThread;
struct TimedWrite;

// The run buttons' captions and hints and the waiting text.
struct CaptureTexts {
    QString cyclicCaption = QStringLiteral("Цикл. измерение");
    QString singleCaption = QStringLiteral("Одно измерение");
    QString cyclicHint = QStringLiteral("Запустить циклическое измерение");
    QString singleHint = QStringLiteral("Запустить однократное измерение");
    QString resetCaption = QStringLiteral("          Сброс          ");
    QString waitText = QStringLiteral("Ждем окончания измерения (для прекращения ожидания нажмите кнопку сброс)");
};

// The run/wait cycle of a page that measures in frames (oscilloscope, spectrum, logic): the two
// run buttons (cyclic and single), the configuration send, the frame wait on a TWaitDataThread,
// the completion on the window thread, the repeat while the cyclic button is down, and stopping.
// A page with a single run button passes no cyclic button.
//
// While a measurement runs the pressed button is red and reads "Сброс", the other one is
// disabled, and so are the other pages. Pressing the red button resets the instrument and asks
// the worker to stop; its end notification restores the idle state.
//
// Frames taken with old settings are dropped exactly: setting changes and configuration sends
// are numbered in one sequence, and a frame counts only when the last send came after the last
// change the page reported through settingsChanged().
class CaptureCycle : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        // Writes the configuration frame (the page latches what the frame will be processed with).
        std::function<void()> sendConfig{};
        // A whole, current frame, on the window thread.
        std::function<void(const Frame&)> processFrame{};
        // Instead of sendConfig: latches the settings and returns the frames the worker writes,
        // with their pauses, before it waits (a send too slow for the window thread).
        std::function<std::vector<TimedWrite>()> workerSends{};
    };

    CaptureCycle(PageContext& ctx, QWidget* page, SpeedButton* cyclic, SpeedButton* single, Handlers handlers,
                 CaptureTexts texts = {});
    ~CaptureCycle() override;

    // The click handlers of the two run buttons (the button's new Down state is already set).
    void cyclicClick();
    void singleClick();
    // The worker's end notification: completes, repeats or ends the run.
    void runFinished();

    // A run button is red.
    bool isMeasuring() const;
    // A worker waits for a frame.
    bool isWaiting() const { return worker_ != nullptr; }
    // Resets the instrument, stops and joins the worker; idle afterwards. Before the window closes.
    void stopForClose();

    // Sends the configuration again during a wait (after a reset, so the instrument drops the
    // capture in progress); the worker goes on waiting for the new frame.
    void resend();
    // The page changed a setting the frame depends on (time base, channels, width): a frame of
    // an earlier send is dropped.
    void settingsChanged() { changedAt_ = ++sequence_; }
    bool frameIsCurrent() const { return sentAt_ > changedAt_; }

    SpeedButton* cyclicButton() const { return cyclic_; }
    SpeedButton* singleButton() const { return single_; }

signals:
    // A current frame has been handed to the page and processed.
    void frameProcessed();

private:
    void start(SpeedButton* pressed, SpeedButton* other);
    void stop();
    void send();
    void startWorker();
    void setIdle(SpeedButton* button);
    void endRun();
    void process(const Frame& frame);

    PageContext& ctx_;
    QWidget* page_;
    SpeedButton* cyclic_;
    SpeedButton* single_;
    Handlers handlers_;
    CaptureTexts texts_;
    TWaitDataThread* worker_ = nullptr;
    std::vector<TimedWrite> pendingWrites_;
    std::uint64_t sequence_ = 0;
    std::uint64_t sentAt_ = 0;
    std::uint64_t changedAt_ = 0;
};

} // namespace tralvex
