// The oscilloscope's trigger: on/off, source and edge buttons, the level handles dragged on the
// chart, and the throttled restart of a waiting capture when a trigger setting changes.

#include "osc/osc_page.h"

#include "common/capture_cycle.h"
#include "speed_button.h"
#include "trigger_level_handle.h"

#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QTimer>

namespace tralvex {

namespace {

// A restart re-sends at most once per this many milliseconds; the timer catches up afterwards.
constexpr qint64 kRestartThrottleMs = 300;

} // namespace

void OscPage::spbtOscTriggerOnClick() {
    if (spbtOscTriggerOn->isDown()) {
        // Takes effect with the next send.
        spbtOscTriggerOn->setText(QStringLiteral("Включена"));
        return;
    }
    // A capture waiting for an edge that never comes is replaced by a free-running one.
    RestartOscCapture(true);
    spbtOscTriggerOn->setText(QStringLiteral("Выключена"));
}

void OscPage::spbtOscTriggerSourceCh1Click() {
    RestartOscCapture(false);
}

void OscPage::RestartOscCapture(bool force) {
    if (!cycle->isWaiting())
        return; // no wait in progress
    // Without a trigger the next frame comes soon anyway and carries the new setting.
    if (!force && !spbtOscTriggerOn->isDown())
        return;
    if (tickMs() - LastSendTick <= kRestartThrottleMs) {
        if (!timerResetOscTrigger->isActive()) {
            restartArmedAfterSend = LastSendTick;
            timerResetOscTrigger->start();
        }
        return;
    }
    cycle->resend();
}

void OscPage::timerResetOscTriggerTimer() {
    timerResetOscTrigger->stop();
    // Nothing to restart once the wait has ended meanwhile, nor when a send since the timer was
    // armed carried the current settings already. Otherwise the timer's 300 ms have passed since
    // the last send; asking the clock again could lose the restart to millisecond rounding.
    if (!cycle->isWaiting())
        return;
    if (LastSendTick == restartArmedAfterSend)
        cycle->resend();
}

QString OscPage::triggerLevelHint(int channel) {
    return channel == 1 ? QStringLiteral("Задание уровня для синхронизации по каналу A")
                        : QStringLiteral("Задание уровня для синхронизации по каналу B");
}

void OscPage::imOscTriggerMarkerCh1MouseMove(int channel, double level) {
    QWidget* handle = levelHandles[channel == 1 ? 0 : 1]->handle();
    if (!handle->statusTip().isEmpty()) {
        // While dragging the status bar shows the level, not the handle's hint: the hint goes
        // until the mouse is released, and the one shown since the mouse entered is withdrawn.
        setHint(handle, QString());
        QStatusTipEvent noTip{QString()};
        QCoreApplication::sendEvent(handle, &noTip);
    }
    TriggerLevel = level;
    ctx.shell.setStatusText(FormatNumber("Уровень = %6.2f В", level));
}

void OscPage::imOscTriggerMarkerCh1MouseUp(int channel) {
    RestartOscCapture(false);
    setHint(levelHandles[channel == 1 ? 0 : 1]->handle(), triggerLevelHint(channel));
    // Back to the waiting text while a capture waits, else nothing.
    ctx.shell.setStatusText(isMeasuring() ? CaptureTexts().waitText : QString());
}

} // namespace tralvex
