// The oscilloscope's ranges and channels: volts buttons (axis range and input divider), the zero
// offset track bars on the chart's edges and the channel on/off buttons.

#include "axis_rules.h"
#include "chart.h"
#include "chart_series.h"
#include "osc/osc_page.h"

#include "common/capture_cycle.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QSlider>

namespace tralvex {

void OscPage::spbtOscVoltDiv20Ch1Click(SpeedButton* button) {
    voltDivClick(1, button);
}

void OscPage::spbtOscVoltDiv20Ch2Click(SpeedButton* button) {
    voltDivClick(2, button);
}

void OscPage::voltDivClick(int channel, SpeedButton* button) {
    const std::size_t i = channel == 1 ? 0 : 1;
    if (!button)
        button = qobject_cast<SpeedButton*>(voltDivGroups[i]->checkedButton());
    if (!button)
        return;
    const double mv = button->tag();
    // Ranges of 2 V and below use the 1/2 divider; the next send takes it to the instrument.
    if (channel == 1) {
        OscRangeMvA = mv;
        ctx.oscRanges.rangeMvA = mv;
        OscRangeX10A = mv <= 2000.0;
    } else {
        OscRangeMvB = mv;
        ctx.oscRanges.rangeMvB = mv;
        OscRangeX10B = mv <= 2000.0;
    }
    chOsc->setMinMax(channel == 1 ? Chart::Axis::Left : Chart::Axis::Right, -mv / 1000.0, mv / 1000.0);
    zeroChange(channel);
}

void OscPage::trbarOscZeroCh1Change() {
    zeroChange(1);
}

void OscPage::trbarOscZeroCh2Change() {
    zeroChange(2);
}

void OscPage::zeroChange(int channel) {
    const Chart::Axis axis = channel == 1 ? Chart::Axis::Left : Chart::Axis::Right;
    const QSlider* bar = channel == 1 ? trbarOscZeroCh1 : trbarOscZeroCh2;
    const auto [min, max] = ZeroShiftedRange(chOsc->minimum(axis), chOsc->maximum(axis), bar->value());
    chOsc->setMinMax(axis, min, max);
    focusIfActive();
    // The trigger level is read from the axis, so it moved with it.
    RestartOscCapture(false);
}

void OscPage::sbOscOnCh1Click() {
    channelClick(1);
}

void OscPage::sbOscOnCh2Click() {
    channelClick(2);
}

void OscPage::channelClick(int channel) {
    const bool a = channel == 1;
    SpeedButton* self = a ? sbOscOnCh1 : sbOscOnCh2;
    // One channel always stays on.
    if (!sbOscOnCh1->isDown() && !sbOscOnCh2->isDown())
        self->setDown(true);
    const bool on = self->isDown();
    if (a)
        self->setText(on ? QStringLiteral("Канал А - включен") : QStringLiteral("Канал А - выключен"));
    else
        self->setText(on ? QStringLiteral("Канал B - включен") : QStringLiteral("Канал B - выключен"));
    if (!on)
        (a ? srOsc_Ch1 : srOsc_Ch2)->clear();
    bool& channelOn = a ? ctx.acq.ChannelOnA : ctx.acq.ChannelOnB;
    // A frame in flight holds the old channel set.
    if (channelOn != on)
        cycle->settingsChanged();
    channelOn = on;

    // The trigger follows the remaining channel.
    SpeedButton* source = a ? spbtOscTriggerSourceCh1 : spbtOscTriggerSourceCh2;
    SpeedButton* otherSource = a ? spbtOscTriggerSourceCh2 : spbtOscTriggerSourceCh1;
    source->setEnabled(on);
    if (!on && source->isDown())
        otherSource->setDown(true);

    // During a cyclic run the next frame's conversion applies the new channel set.
    if (!spbtOscRun->isDown()) {
        ctx.acq.applySampleCountRule();
        ctx.acq.SamplePeriod = 0.0; // counts as a new time base
        UpdateOscTimeBase();
    }
    UpdateOscTimeCaptions();
    RestartOscCapture(false);
}

} // namespace tralvex
