// The recorder's view: time base, ranges and zero offsets, channels, what the chart draws of the
// records, the scroll bar with its hold timers, and the marker readouts.

#include "axis_rules.h"
#include "chart.h"
#include "chart_series.h"
#include "common/signal_text.h"
#include "marker_math.h"
#include "marker_overlay.h"
#include "rec/rec_page.h"
#include "rec/rec_rules.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace tralvex {

// --- time base, ranges, channels ----------------------------------------------------------------

void RecPage::spbtRecTimeDiv50sClick(SpeedButton* button) {
    // A null button, from a page switch or setting, falls back to the group's checked button; with
    // none checked nothing changes.
    if (!button)
        button = qobject_cast<SpeedButton*>(timeDivGroup->checkedButton());
    if (!button)
        return;
    RecordTag = button->tag();
    UpdateRecTimeBase();
    // Remembered after the time base is applied; pageActivated replays it and tagDivSetting
    // reports its tag.
    LastRecTimeButton = button;
}

void RecPage::UpdateRecTimeBase() {
    // The acquisition state is shared by the pages: only the page in front sets it, and
    // switching to this page runs this again.
    if (ctx.shell.isActivePage(this))
        applyToAcquisition();
    // The bottom axis spans one frame: (sampleCount − 1) samples of RecordTag ×
    // kRecorderSampleSeconds each.
    setBottomRange(0.0, (sampleCount() - 1) * RecordTag * kRecorderSampleSeconds);
    drawVisible();
}

void RecPage::applyToAcquisition() {
    AcquisitionState& acq = ctx.acq;
    acq.ChannelOnA = sbRecOnCh1->isDown();
    acq.ChannelOnB = sbRecOnCh2->isDown();
    acq.applySampleCountRule();
    acq.SamplePeriod = RecordTag * kRecorderSampleSeconds;
}

int RecPage::sampleCount() const {
    const int samples = ctx.acq.Adc8Bit ? 1024 : 512;
    // Both channels share one frame, so each gets half: 8-bit with both on gives 512 per channel.
    return sbRecOnCh1->isDown() && sbRecOnCh2->isDown() ? samples / 2 : samples;
}

void RecPage::spbtRecVoltDiv20Ch1Click(SpeedButton* button) {
    voltDivClick(1, button);
}

void RecPage::spbtRecVoltDiv20Ch2Click(SpeedButton* button) {
    voltDivClick(2, button);
}

void RecPage::voltDivClick(int channel, SpeedButton* button) {
    if (!button)
        button = qobject_cast<SpeedButton*>(voltDivGroups[channel == 1 ? 0 : 1]->checkedButton());
    if (!button)
        return;
    // The button's tag is the range in millivolts: 5000 gives a ±5 V axis with the flag off, 2000
    // gives ±2 V with it on.
    const double mv = button->tag();
    // Ranges of 2 V and below use the 1/2 divider; the next recording takes it to the instrument.
    (channel == 1 ? RecordRangeMvA : RecordRangeMvB) = mv;
    (channel == 1 ? RecordRangeX10A : RecordRangeX10B) = mv <= 2000.0;
    // The symmetric range is set first because zeroChange shifts whatever limits the axis
    // currently has.
    chRec->setMinMax(channel == 1 ? Chart::Axis::Left : Chart::Axis::Right, -mv / 1000.0, mv / 1000.0);
    zeroChange(channel);
}

void RecPage::trbarRecZeroCh1Change() {
    zeroChange(1);
}

void RecPage::trbarRecZeroCh2Change() {
    zeroChange(2);
}

void RecPage::zeroChange(int channel) {
    const Chart::Axis axis = channel == 1 ? Chart::Axis::Left : Chart::Axis::Right;
    const QSlider* bar = channel == 1 ? trbarRecZeroCh1 : trbarRecZeroCh2;
    const auto [min, max] = ZeroShiftedRange(chRec->minimum(axis), chRec->maximum(axis), bar->value());
    chRec->setMinMax(axis, min, max);
    focusIfActive();
}

void RecPage::sbRecOnCh1Click() {
    channelClick(1);
}

void RecPage::sbRecOnCh2Click() {
    channelClick(2);
}

void RecPage::channelClick(int channel) {
    const bool a = channel == 1;
    SpeedButton* self = a ? sbRecOnCh1 : sbRecOnCh2;
    // One channel always stays on.
    if (!sbRecOnCh1->isDown() && !sbRecOnCh2->isDown())
        self->setDown(true);
    const bool on = self->isDown();
    if (a)
        self->setText(on ? QStringLiteral("Канал А - включен") : QStringLiteral("Канал А - выключен"));
    else
        self->setText(on ? QStringLiteral("Канал B - включен") : QStringLiteral("Канал B - выключен"));
    // A channel turned off loses its record and its drawn points.
    if (!on) {
        (a ? recordA : recordB).clear(RecordPeriod);
        (a ? srRec_Ch1 : srRec_Ch2)->clear();
    }
    // The channel set changes the sample count, so the time base is recomputed.
    UpdateRecTimeBase();
}

// --- drawing ------------------------------------------------------------------------------------

double RecPage::RecorderLastTime() const {
    // Channel A is asked first; a disabled channel's record is ignored even when it has points.
    if (sbRecOnCh1->isDown() && recordA.count() > 0)
        return recordA.lastTime();
    if (sbRecOnCh2->isDown() && recordB.count() > 0)
        return recordB.lastTime();
    return 0.0;
}

void RecPage::setBottomRange(double min, double max) {
    chRec->setMinMax(Chart::Axis::Bottom, min, max);
}

void RecPage::drawVisible() {
    const double min = chRec->minimum(Chart::Axis::Bottom);
    const double max = chRec->maximum(Chart::Axis::Bottom);
    // Kept at one column at least, so a plot not yet laid out still gets a reduction.
    const int columns = std::max(1, chRec->plotRect().width());
    // Remembered so chRecAfterDraw can tell when a resize needs a new reduction.
    drawnColumns = columns;
    const std::pair<const RecorderRecord*, Series*> channels[] = {{&recordA, srRec_Ch1}, {&recordB, srRec_Ch2}};
    for (const auto& [record, series] : channels) {
        // xs and ys are reused for both channels; setData takes them before the next record
        // overwrites them.
        record->visiblePoints(min, max, columns, xs, ys);
        series->setData(xs, ys);
    }
    // A single replot covers both series.
    chRec->scheduleReplot();
}

void RecPage::focusIfActive() {
    if (ctx.shell.isActivePage(this))
        setFocus();
}

// --- scrolling ------------------------------------------------------------------------------------

void RecPage::chRecAfterDraw() {
    placeZeroTrackBars();
    // A resized plot has other columns than the points were reduced for.
    if (chRec->plotRect().width() != drawnColumns)
        drawVisible();
    // For 100 ms after the user scrolls, the bar is left alone so it does not jump under the
    // mouse.
    if (!timerNoSetScrBar->isActive()) {
        const RecScrollBarState s = RecScrollBarFor(RecorderLastTime(), chRec->minimum(Chart::Axis::Bottom),
                                                    chRec->maximum(Chart::Axis::Bottom), RecordWorker != nullptr);
        if (s.maximum == kRecScrollWhole) {
            // The whole record is in view: nothing to scroll.
            scbrRec->setRange(0, 0);
            scbrRec->setPageStep(kRecScrollWhole);
        } else {
            scbrRec->setPageStep(std::max(s.pageSize, 1));
            // The scroll bar's range excludes the page: a 100 s record with a 10 s view gives page
            // 10 and range 0 to 91.
            scbrRec->setRange(0, s.pageSize > 0 ? s.maximum - s.pageSize + 1 : s.maximum);
            scbrRec->setValue(s.position);
        }
    }
    UpdateRecMarkerReadouts();
}

void RecPage::scbrRecScroll(int position) {
    focusIfActive();
    // The bar counts whole seconds, so d is the shift of the view in seconds.
    const int d = position - scbrRec->value();
    const bool recording = RecordWorker != nullptr;
    // While recording, even a zero move goes on to restart the hold timers.
    if (d == 0 && !recording)
        return;
    // When RecScrollRange refuses the move, the view stays where it was.
    if (const auto range = RecScrollRange(chRec->minimum(Chart::Axis::Bottom), chRec->maximum(Chart::Axis::Bottom), d,
                                          RecorderLastTime())) {
        setBottomRange(range->min, range->max);
        drawVisible();
    }
    if (recording)
        timerRecNoSetMinMax->start();
    timerNoSetScrBar->start();
}

void RecPage::timerRecNoSetMinMaxTimer() {
    timerRecNoSetMinMax->stop();
}

void RecPage::timerNoSetScrBarTimer() {
    timerNoSetScrBar->stop();
}

// --- markers --------------------------------------------------------------------------------------

namespace {

void setTextColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void showVolts(QLabel* label, double volts) {
    if (hasValue(volts))
        label->setText(FormatNumber("%5.2f В", volts));
    else
        label->clear();
}

} // namespace

void RecPage::UpdateRecMarkerReadouts() {
    const double t1 = markerOverlay->value(0);
    const double t2 = markerOverlay->value(1);
    double a1 = NoValue, a2 = NoValue, b1 = NoValue, b2 = NoValue;
    // With fewer than two points a record gives no value and the readouts stay blank; valueAt also
    // gives NoValue outside the record.
    if (recordA.count() >= 2) {
        a1 = RecorderValueAt(recordA, t1);
        a2 = RecorderValueAt(recordA, t2);
    }
    if (recordB.count() >= 2) {
        b1 = RecorderValueAt(recordB, t1);
        b2 = RecorderValueAt(recordB, t2);
    }
    const QString unit = QStringLiteral(" с");
    lbRecMarker1Time->setText(FormatNumber(markerNumberFormat(t1), t1) + unit);
    lbRecMarker2Time->setText(FormatNumber(markerNumberFormat(t2), t2) + unit);
    lbRecMarker2Sub1Time->setText(FormatNumber("%5.2f", t2 - t1) + unit);
    // The difference label takes marker 2's colour when it lies later than marker 1, else marker
    // 1's colour.
    setTextColor(lbRecMarker2Sub1Time, t2 > t1 ? markerOverlay->color(1) : markerOverlay->color(0));

    showVolts(lbRecMarker1VoltA, a1);
    showVolts(lbRecMarker1VoltB, b1);
    showVolts(lbRecMarker2VoltA, a2);
    showVolts(lbRecMarker2VoltB, b2);
    const std::pair<QLabel*, std::optional<MarkerDelta>> deltas[] = {{lbRecMarker2Sub1VoltA, markerDelta(a1, a2)},
                                                                     {lbRecMarker2Sub1VoltB, markerDelta(b1, b2)}};
    for (const auto& [label, delta] : deltas) {
        // With no delta, for example when a value is missing, the label is cleared.
        if (!delta) {
            label->clear();
            continue;
        }
        label->setText(FormatNumber("%5.2f В", delta->value));
        // A rising delta shows in marker 2's colour, a falling one in marker 1's colour.
        setTextColor(label, delta->rising ? markerOverlay->color(1) : markerOverlay->color(0));
    }
}

} // namespace tralvex
