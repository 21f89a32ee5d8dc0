// The spectrum page's capture cycle: run buttons, configuration send, the frame wait on a worker,
// completion on the window thread, processing of the frame into spectra and the parameters.

#include "chart.h"
#include "common/capture_cycle.h"
#include "fft/fft_page.h"
#include "speed_button.h"

#include <QCheckBox>
#include <QComboBox>

namespace tralvex {

void FftPage::spbtFFTRunClick() {
    cycle->cyclicClick();
}

void FftPage::spbtFFTRunSingleClick() {
    cycle->singleClick();
}

void FftPage::SendSpectrumConfig() {
    ctx.usb.UsbWrite(BuildSpectrumCapture(ctx.acq, SpectrumRangeX10A, SpectrumRangeX10B, latch_));
}

void FftPage::SpectrumRunFinished() {
    cycle->runFinished();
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
