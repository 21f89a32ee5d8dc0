// The spectrum page's capture cycle: run buttons, configuration send, the frame wait on a worker,
// completion on the window thread, processing of the frame into spectra and the parameters.

#include "chart.h"
#include "fft_page.h"
#include "speed_button.h"
#include "wait_data_thread.h"

#include <QCheckBox>
#include <QComboBox>

namespace tralvex {

namespace {

const QString kResetCaption = QStringLiteral("          Сброс          ");
const QString kWaitText = QStringLiteral("Ждем окончания измерения (для прекращения ожидания нажмите кнопку сброс)");

} // namespace

void FftPage::spbtFFTRunClick() {
    if (spbtFFTRun->isDown())
        startRun(spbtFFTRun, spbtFFTRunSingle);
    else
        stopRun();
}

void FftPage::spbtFFTRunSingleClick() {
    if (spbtFFTRunSingle->isDown())
        startRun(spbtFFTRunSingle, spbtFFTRun);
    else
        stopRun();
}

void FftPage::startRun(SpeedButton* pressed, SpeedButton* other) {
    if (pressed->textColor() == SpeedButton::TextColor::Red)
        return;
    other->setEnabled(false);
    pressed->setText(kResetCaption);
    pressed->setTextColor(SpeedButton::TextColor::Red);
    ctx.shell.setStatusText(kWaitText);
    setHint(pressed, kWaitText);
    ctx.shell.setOtherPagesEnabled(this, false);
    SendSpectrumConfig();
    startWaitThread();
}

void FftPage::stopRun() {
    ctx.usb.UsbReset(ctx.acq.Adc8Bit);
    if (WaitThread) {
        // The worker leaves after the read in progress; SpectrumRunFinished restores the buttons.
        WaitThread->requestStop();
        return;
    }
    spbtFFTRun->setEnabled(true);
    spbtFFTRunSingle->setEnabled(true);
    setRunButtonIdle(spbtFFTRun);
    setRunButtonIdle(spbtFFTRunSingle);
    ctx.shell.setStatusText({});
    ctx.shell.setOtherPagesEnabled(this, true);
}

void FftPage::startWaitThread() {
    auto* worker = new TWaitDataThread(ctx.usb, this);
    connect(worker, &QThread::finished, this, &FftPage::SpectrumRunFinished, Qt::QueuedConnection);
    WaitThread = worker;
    worker->start(QThread::NormalPriority);
}

void FftPage::setRunButtonIdle(SpeedButton* button) {
    const bool cyclic = button == spbtFFTRun;
    button->setText(cyclic ? QStringLiteral("Цикл. измерение") : QStringLiteral("Одно измерение"));
    button->setTextColor(SpeedButton::TextColor::Green);
    setHint(button, cyclic ? QStringLiteral("Запустить циклическое измерение")
                           : QStringLiteral("Запустить однократное измерение"));
    button->setDown(false);
}

void FftPage::SendSpectrumConfig() {
    ctx.usb.UsbWrite(BuildSpectrumCapture(ctx.acq, SpectrumRangeX10A, SpectrumRangeX10B, latch_));
}

void FftPage::SpectrumRunFinished() {
    TWaitDataThread* worker = WaitThread;
    // A notification of a worker that stopForClose() already joined, or not of the current one.
    if (!worker || !worker->isFinished())
        return;
    worker->wait();
    bool FrameReady = worker->FrameReady();
    if (FrameReady)
        RawFrame = worker->frame();
    WaitThread = nullptr;
    worker->deleteLater();

    if (spbtFFTRunSingle->isEnabled()) {
        spbtFFTRun->setEnabled(true);
        setRunButtonIdle(spbtFFTRunSingle);
        ctx.shell.setStatusText({});
        if (FrameReady)
            ProcessSpectrumFrame(true);
        ctx.shell.setOtherPagesEnabled(this, true);
        return;
    }
    if (FrameReady && spbtFFTRun->isDown()) {
        ProcessSpectrumFrame(true);
        SendSpectrumConfig();
        startWaitThread();
        return;
    }
    spbtFFTRunSingle->setEnabled(true);
    setRunButtonIdle(spbtFFTRun);
    ctx.shell.setStatusText({});
    ctx.shell.setOtherPagesEnabled(this, true);
}

void FftPage::ProcessSpectrumFrame(bool convert) {
    SpectrumProcessing processing;
    processing.window = static_cast<FftWindowType>(cbFFTWinParam->currentIndex());
    processing.weightA = chboxFFTFiltrationOnCh1->isChecked();
    processing.weightB = chboxFFTFiltrationOnCh2->isChecked();
    // A frame taken at a rate that is no longer selected is dropped without drawing.
    if (!ProcessSpectrumSamples(ctx.acq, convert ? &RawFrame : nullptr, latch_, processing, ctx.responses, convert,
                                SpectrumA, SpectrumB))
        return;
    ShowSignalParams();
    DrawSpectrum(true);

    // The last part of the spectrum at the current magnification when the axis reaches past it.
    const double last = SpectrumLastFreq();
    if (last < chFFT->maximum(Chart::Axis::Bottom))
        chFFT->setMinMax(Chart::Axis::Bottom, last * (1.0 - 1.0 / SpectrumZoom), last);
}

void FftPage::ShowSignalParams() {
    ctx.shell.checkSoundAlerts();
    ShowSignalParamLabels(paramLabels, ctx.acq);
}

} // namespace tralvex
