// The oscilloscope's capture cycle: run buttons, configuration send, the frame wait on a worker,
// completion on the window thread, processing and drawing; the ADC width and the processing menus.

#include "chart.h"
#include "chart_series.h"
#include "common/capture_cycle.h"
#include "osc/osc_page.h"
#include "speed_button.h"
#include "trigger_level_handle.h"
#include "user_error.h"

#include <QAction>
#include <QCheckBox>

namespace tralvex {

namespace {

const char* const kWidthRefused = "Перед изменением разрядности, пожалуйста, остановите запущенное измерение.";

} // namespace

void OscPage::spbtOscRunClick() {
    cycle->cyclicClick();
}

void OscPage::spbtOscRunSingleClick() {
    cycle->singleClick();
}

void OscPage::SendOscConfig() {
    LastSendTick = tickMs();
    OscSendSettings settings;
    settings.timeDivTag = TimeDivTag;
    settings.rangeX10A = OscRangeX10A;
    settings.rangeX10B = OscRangeX10B;
    if (spbtOscTriggerOn->isDown()) {
        const bool sourceA = spbtOscTriggerSourceCh1->isDown();
        TriggerLevel = levelHandles[sourceA ? 0 : 1]->level();
        settings.trigger = OscTriggerChoice{sourceA, !spbtOscTriggerEdgeFailling->isDown(), TriggerLevel};
    }
    ctx.usb.UsbWrite(BuildOscCapture(ctx.acq, settings, latch));
}

void OscPage::OscRunFinished() {
    cycle->runFinished();
}

bool OscPage::paramsAfterProcessing() const {
    if (miAnalogGetParamAfter)
        return miAnalogGetParamAfter->isChecked();
    return !paramBefore;
}

void OscPage::ProcessOscFrame(bool convert) {
    OscProcessing processing;
    processing.smoothA = SmoothA;
    processing.smoothB = SmoothB;
    processing.paramsAfter = paramsAfterProcessing();
    processing.filterA = chboxOscFiltrationOnCh1->isChecked();
    processing.filterB = chboxOscFiltrationOnCh2->isChecked();
    // A frame taken with another channel set or rate is dropped without drawing.
    if (!ProcessOscSamples(ctx.acq, convert ? &RawFrame : nullptr, latch, processing, ctx.responses))
        return;
    keepShownVolts();

    const TracePoints a = OscTrace(ctx.acq, latch, TimeDivTag, true);
    const TracePoints b = OscTrace(ctx.acq, latch, TimeDivTag, false);
    srOsc_Ch1->setData(a.x, a.y);
    srOsc_Ch2->setData(b.x, b.y);
    ShowSignalParams();

    // The last part of the trace at the current magnification when the axis reaches past it.
    const double last = OscLastTime();
    if (last < chOsc->maximum(Chart::Axis::Bottom))
        chOsc->setMinMax(Chart::Axis::Bottom, last * (1.0 - 1.0 / TimeScale), last);
}

void OscPage::ShowSignalParams() {
    ctx.shell.checkSoundAlerts();
    ShowSignalParamLabels(paramLabels, ctx.acq);
}

// --- ADC width and processing menus -------------------------------------------------------------

void OscPage::miAnalog8bitClick() {
    adcWidthClick(true);
}

void OscPage::miAnalog10bitClick() {
    adcWidthClick(false);
}

void OscPage::adcWidthClick(bool eightBit) {
    if (!isEnabled() || isMeasuring()) {
        // The radio item has already moved its check mark: put it back where it was.
        if (QAction* current = ctx.acq.Adc8Bit ? miAnalog8bit : miAnalog10bit)
            current->setChecked(true);
        throw UserError(kWidthRefused);
    }
    if (QAction* item = eightBit ? miAnalog8bit : miAnalog10bit)
        item->setChecked(true);
    ctx.acq.Adc8Bit = eightBit;
    ctx.usb.UsbWrite(CodeOnlyFrame(eightBit ? cmdAdc8Bit : cmdAdc10Bit));
    // Sample count, rate and axes follow the width on every analogue page.
    sbOscOnCh1Click();
    ctx.shell.adcWidthChanged();
}

void OscPage::miEvenningCh1Click(int level) {
    setSmoothing(0, level);
}

void OscPage::miEvenningCh2Click(int level) {
    setSmoothing(1, level);
}

void OscPage::setSmoothing(int channel, int level) {
    const int item = level >= 0 && level <= 2 ? level : 3;
    smoothingItem[static_cast<std::size_t>(channel)] = item;
    (channel == 0 ? SmoothA : SmoothB) = SmoothingForLevel(item);
    if (QAction* action = miEvenning[static_cast<std::size_t>(channel)][static_cast<std::size_t>(item)])
        action->setChecked(true);
}

void OscPage::spbtOscFiltrationSetCh1Click() {
    ctx.shell.openFilterDesigner(true, ctx.responses);
}

void OscPage::spbtOscFiltrationSetCh2Click() {
    ctx.shell.openFilterDesigner(false, ctx.responses);
}

} // namespace tralvex
