// The recorder's run cycle: starting the stream and its worker, processing every frame on the
// window thread (elapsed time, auto-stop, points, the automatic view) and the end of a
// recording, whether stopped, auto-stopped or cut short by the stream.

#include "chart.h"
#include "chart_series.h"
#include "error_reporter.h"
#include "numbers.h"
#include "rec/rec_page.h"
#include "rec/rec_rules.h"
#include "rec/rec_worker.h"
#include "speed_button.h"
#include "user_error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace tralvex {

const char* const kRecorderStreamEndedText =
    "Запись остановлена: прибор перестал передавать данные.\r\nПроверьте подключение прибора и запустите запись снова.";

namespace {

const QString kRecordingText = QStringLiteral("Идет запись сигнала (для прекращения записи нажмите кнопку сброс)");

} // namespace

void RecPage::spbtRecRunClick() {
    if (spbtRecRun->isDown()) {
        startRecording();
        return;
    }
    // The worker leaves after the frame in progress; RecorderRunFinished ends the recording.
    if (RecordWorker)
        RecordWorker->requestStop();
    else if (isRecording())
        endRecording();
}

void RecPage::startRecording() {
    // The auto-stop time is checked before anything changes: a refused start keeps the record.
    RecAutoStop stop;
    try {
        stop = RecAutoStopFromInput(edRecAvtoStopTime->text(), cbRecAvtoStopTimeDimersion->currentIndex());
    } catch (const UserError&) {
        spbtRecRun->setDown(false);
        selectForCorrection(edRecAvtoStopTime);
        throw;
    }
    applyToAcquisition();
    RecordPeriod = ctx.acq.SamplePeriod;
    RecordStartTick = tickMs();
    recordA.clear(RecordPeriod);
    recordB.clear(RecordPeriod);
    srRec_Ch1->clear();
    srRec_Ch2->clear();
    edRecAvtoStopTime->setText(stop.text);
    RecordAutoStopSeconds = stop.seconds;
    averageA.reset(RecordTag);
    averageB.reset(RecordTag);
    startJournal();
    setRecordingControlsEnabled(false);
    ctx.shell.setOtherPagesEnabled(this, false);
    if (isRecording())
        return;

    spbtRecRun->setText(QStringLiteral("   Сброс    "));
    spbtRecRun->setTextColor(SpeedButton::TextColor::Red);
    ctx.shell.setStatusText(kRecordingText);
    setHint(spbtRecRun, kRecordingText);
    ctx.usb.setReadTimeout(UsbSession::RecorderReadTimeout);
    ctx.acq.RangeX10A = RecordRangeX10A;
    ctx.acq.RangeX10B = RecordRangeX10B;
    ctx.usb.UsbWrite(RecorderStartFrame(ctx.acq.ChannelOnA, ctx.acq.ChannelOnB, RecordRangeX10A, RecordRangeX10B));
    auto* worker = new TWaitDataRecThread(
        ctx.usb, this, [this](const Frame& frame) { ProcessRecorderFrame(frame); }, this);
    connectGuarded(worker, &QThread::finished, this, &RecPage::RecorderRunFinished, Qt::QueuedConnection);
    RecordWorker = worker;
    worker->start(QThread::NormalPriority);
}

void RecPage::setRecordingControlsEnabled(bool enabled) {
    edRecAvtoStopTime->setEnabled(enabled);
    cbRecAvtoStopTimeDimersion->setEnabled(enabled);
    grboxRecVoltsCh1->setEnabled(enabled);
    grboxRecVoltsCh2->setEnabled(enabled);
    grboxRecTimeDiv->setEnabled(enabled);
    // The stream carries the channel set it was started with: the channels stay as they are.
    sbRecOnCh1->setEnabled(enabled);
    sbRecOnCh2->setEnabled(enabled);
}

void RecPage::ProcessRecorderFrame(const Frame& raw) {
    // A frame still handed over while the window closes is dropped.
    if (closing)
        return;
    RawFrame = raw;

    const std::uint32_t secs = RecElapsedSeconds(RecordStartTick, tickMs());
    lbRecSumTimeRec->setText(RecElapsedText(secs, QLocale()));
    if (cbRecAvtoStop->isChecked() && secs >= RecordAutoStopSeconds && spbtRecRun->isDown()) {
        // The stop takes effect after this frame, which is still recorded.
        spbtRecRun->setDown(false);
        spbtRecRunClick();
    }

    AcquisitionState& acq = ctx.acq;
    const double start = RecorderLastTime() > 0.0 ? RecorderLastTime() + RecordPeriod : 0.0;
    acq.ConvertFrame(RawFrame);
    // RecorderAveraging appends every sample at Tag 1 and carries partial means otherwise; the
    // record places point k at k x RecordPeriod, which is start + i x RecordPeriod at Tag 1.
    pointsA.clear();
    pointsB.clear();
    if (acq.ChannelOnA) {
        averageA.add(acq.valid(acq.VoltsA), pointsA);
        recordA.append(pointsA);
    }
    if (acq.ChannelOnB) {
        averageB.add(acq.valid(acq.VoltsB), pointsB);
        recordB.append(pointsB);
    }
    appendToJournal();

    if (!timerRecNoSetMinMax->isActive()) {
        if (RecordTag == 1) {
            setBottomRange(start, RecorderLastTime());
        } else {
            const auto newest = static_cast<long long>(std::max(recordA.count(), recordB.count()));
            const RecAxisRange r = RecAveragingPageRange(newest, acq.SampleCount, RecordPeriod);
            setBottomRange(r.min, r.max);
        }
    }
    drawVisible();
}

void RecPage::RecorderRunFinished() {
    TWaitDataRecThread* worker = RecordWorker;
    // A notification of a worker already joined by stopForClose(), or not of the current one.
    if (!worker || !worker->isFinished())
        return;
    worker->wait();
    const bool streamEnded = worker->StreamEnded() && !closing;
    RecordWorker = nullptr;
    worker->deleteLater();
    endRecording();
    // Neither the user nor the auto-stop ended it: the instrument stopped sending.
    if (streamEnded)
        reportError(window(), UserError(kRecorderStreamEndedText));
}

void RecPage::endRecording() {
    endJournal();
    ctx.usb.setReadTimeout(UsbSession::DefaultReadTimeout);
    // The reset ends the instrument's stream.
    ctx.usb.UsbReset(ctx.acq.Adc8Bit);
    spbtRecRun->setText(QStringLiteral("   Запуск   "));
    spbtRecRun->setTextColor(SpeedButton::TextColor::Green);
    ctx.shell.setStatusText({});
    setHint(spbtRecRun, QStringLiteral("Начать записывать сигнал"));
    spbtRecRun->setDown(false);
    setRecordingControlsEnabled(true);
    ctx.shell.setOtherPagesEnabled(this, true);
}

std::uint32_t RecPage::tickMs() const {
    // The session's clock: instrument time, so a simulated instrument on a fast clock ages the
    // recording as its stream does.
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(ctx.usb.clock().now()).count());
}

} // namespace tralvex
