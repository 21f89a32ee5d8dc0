// The spectrum display: both spectra in volts or decibels, the frequency axis with its unit,
// magnification, logarithmic scale and scroll bar, and the readouts of the two markers.

#include "chart.h"
#include "chart_series.h"
#include "fft/fft_page.h"

#include "common/capture_cycle.h"
#include "fft/fft_texts.h"
#include "marker_math.h"
#include "marker_overlay.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <span>

namespace tralvex {

namespace {

// The bottom axis title also records the axis unit: the axis update, the log start and the marker
// readouts compare against these two strings to tell Hz from kHz.
const QString kTitleHz = QStringLiteral("Частота, Гц");
const QString kTitleKhz = QStringLiteral("Частота, кГц");

void setTextColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

// When the dB button is down, the second button of that channel selects DbRelative if it is down
// and DbAbsolute if not.
SpectrumScale FftPage::scale(int channel) const {
    const bool a = channel == 1;
    if (!(a ? spbtFFTCh1dB : spbtFFTCh2dB)->isDown())
        return SpectrumScale::Volts;
    return (a ? spbtFFTCh10dB : spbtFFTCh20dB)->isDown() ? SpectrumScale::DbRelative : SpectrumScale::DbAbsolute;
}

void FftPage::DrawSpectrum(bool newData) {
    // The spacing uses the rate latched with the frame, the current sample count and the unit that
    // the rate tag selects.
    const double spacing =
        SpectrumLineSpacing(latch_.SpectrumSampleRate, ctx.acq.SampleCount, SpectrumAxisInKhz(SpectrumRateTag));
    drawChannel(1, newData, spacing);
    drawChannel(2, newData, spacing);
}

void FftPage::drawChannel(int channel, bool newData, double spacing) {
    const bool a = channel == 1;
    Series* series = a ? srFFT_Ch1 : srFFT_Ch2;
    const bool on = a ? ctx.acq.ChannelOnA : ctx.acq.ChannelOnB;
    // Without new data, only a channel that already shows more than one point is redrawn, and a
    // channel that is off is cleared only when new data arrive.
    if (on && (newData || series->count() > 1)) {
        // The plotted values replace the samples: the markers and the data file read them there.
        const std::size_t lines = ctx.acq.SampleCount / 2;
        std::span<double> shown(a ? ctx.acq.VoltsA : ctx.acq.VoltsB);
        shown = shown.first(lines);
        SpectrumDisplayValues(std::span<const double>(a ? SpectrumA : SpectrumB).first(lines), scale(channel), shown);
        series->setUniform(shown, 0.0, spacing);
    } else if (!on && newData) {
        series->clear();
    }
}

// The x of the last drawn line of the first channel that is on and drawn, in the axis unit, or 0
// if there is none.
double FftPage::SpectrumLastFreq() const {
    if (ctx.acq.ChannelOnA && srFFT_Ch1->count() > 0)
        return srFFT_Ch1->lastX();
    if (ctx.acq.ChannelOnB && srFFT_Ch2->count() > 0)
        return srFFT_Ch2->lastX();
    return 0.0;
}

// --- frequency axis ---------------------------------------------------------------------------

void FftPage::UpdateSpectrumFreqAxis() {
    AcquisitionState& acq = ctx.acq;
    const double oldPeriod = acq.SamplePeriod;
    const auto oldCount = acq.SampleCount;
    // SetSampleRate changes the shared period, rate and count, so the old values are kept for the
    // comparison below.
    acq.SetSampleRate(SpectrumRateTag);
    // A frame in flight was taken at the old rate or count.
    if (acq.SamplePeriod != oldPeriod || acq.SampleCount != oldCount)
        cycle->settingsChanged();
    const double lastLine = SpectrumLastLineHz(acq.SampleRate, acq.SampleCount);

    // The axis returns to the whole spectrum when the period or count changed since it was last
    // set, or when the zoom goes back to 1 from another factor.
    if (acq.SamplePeriod != oldPeriod || acq.SampleCount != axisSampleCount ||
        (chFFT->tag() != SpectrumZoom && SpectrumZoom == 1)) {
        // The whole spectrum from 0; points already drawn move to the new unit with the markers.
        axisSampleCount = acq.SampleCount;
        chFFT->setTag(1);
        const bool khz = SpectrumAxisInKhz(SpectrumRateTag);
        const QString title = chFFT->title(Chart::Axis::Bottom);
        // For example, a line drawn at 2500 under the Hz title moves to 2.5 when the axis turns to
        // kHz (factor 0.001).
        double unitFactor = 1.0;
        if (khz && title == kTitleHz)
            unitFactor = 0.001;
        else if (!khz && title == kTitleKhz)
            unitFactor = 1000.0;
        if (unitFactor != 1.0) {
            srFFT_Ch1->scaleX(unitFactor);
            srFFT_Ch2->scaleX(unitFactor);
            markerOverlay->scaleValues(unitFactor);
        }
        chFFT->setTitle(Chart::Axis::Bottom, khz ? kTitleKhz : kTitleHz);
        chFFT->setMinMax(Chart::Axis::Bottom, 0.0, khz ? lastLine / 1000.0 : lastLine);
    }

    // The chart's tag holds the zoom the axis shows now. SpectrumMagnify goes from that zoom and
    // range to the new zoom, and setting the tag afterwards stops a repeated call from magnifying
    // twice.
    if (chFFT->tag() != SpectrumZoom) {
        const FreqRange range =
            SpectrumMagnify({chFFT->minimum(Chart::Axis::Bottom), chFFT->maximum(Chart::Axis::Bottom)}, chFFT->tag(),
                            SpectrumZoom, SpectrumLastFreq());
        chFFT->setMinMax(Chart::Axis::Bottom, range.min, range.max);
        chFFT->setTag(SpectrumZoom);
    }
    startLogAxisAtFirstLine();
}

void FftPage::startLogAxisAtFirstLine() {
    // A logarithmic axis has no place for 0 Hz: it starts at the first line, where the data do.
    if (!chFFT->isLogarithmic(Chart::Axis::Bottom))
        return;
    const double unit = chFFT->title(Chart::Axis::Bottom) == kTitleKhz ? 1000.0 : 1.0;
    // For example, 100000 Hz over 1000 samples puts the first line at 100, or at 0.1 on a kHz
    // axis.
    const double firstLine = ctx.acq.SampleRate / ctx.acq.SampleCount / unit;
    const double max = chFFT->maximum(Chart::Axis::Bottom);
    // The minimum is only raised, and only when that still leaves a range below the maximum.
    if (chFFT->minimum(Chart::Axis::Bottom) < firstLine && firstLine < max)
        chFFT->setMinMax(Chart::Axis::Bottom, firstLine, max);
}

void FftPage::spbtFFTFrecScale1Click(SpeedButton* button) {
    // Called without a button, the zoom comes from the scale group's checked button; if none is
    // checked, nothing changes.
    if (!button)
        button = qobject_cast<SpeedButton*>(scaleGroup->checkedButton());
    if (!button)
        return;
    SpectrumZoom = button->tag();
    UpdateSpectrumFreqAxis();
}

void FftPage::spbtFFTFlogClick() {
    chFFT->setLogarithmic(Chart::Axis::Bottom, spbtFFTFlog->isDown());
    if (spbtFFTFlog->isDown())
        startLogAxisAtFirstLine();
    else
        UpdateSpectrumFreqAxis();
}

// --- volts and decibels -----------------------------------------------------------------------

void FftPage::spbtFFTCh1dBClick() {
    dbClick(1);
}

void FftPage::spbtFFTCh2dBClick() {
    dbClick(2);
}

void FftPage::spbtFFTCh10dBClick() {
    referenceClick(1);
}

void FftPage::spbtFFTCh20dBClick() {
    referenceClick(2);
}

void FftPage::dbClick(int channel) {
    const bool a = channel == 1;
    SpeedButton* db = a ? spbtFFTCh1dB : spbtFFTCh2dB;
    SpeedButton* ref = a ? spbtFFTCh10dB : spbtFFTCh20dB;
    const Chart::Axis axis = a ? Chart::Axis::Left : Chart::Axis::Right;
    if (db->isDown()) {
        ref->setEnabled(true);
        chFFT->setMinMax(axis, -61.0, 25.0);
        db->setText(QStringLiteral("дБ"));
    } else {
        ref->setEnabled(false);
        // Going back to volts also releases the reference button, so scale() gives Volts and the
        // marker check sees no reference left down.
        ref->setDown(false);
        const SpeedButton* volts = a ? LastFFTVoltButtonA : LastFFTVoltButtonB;
        // The volts axis ends at the last volts button's tag divided by 1000: a tag of 5000 gives
        // 0 to 5, and 20 is used when no button has been chosen.
        chFFT->setMinMax(axis, 0.0, (volts ? volts->tag() : 20000) / 1000.0);
        db->setText(QStringLiteral("В"));
    }
    DrawSpectrum(false);
}

void FftPage::referenceClick(int channel) {
    const bool a = channel == 1;
    const bool down = (a ? spbtFFTCh10dB : spbtFFTCh20dB)->isDown();
    chFFT->setMinMax(a ? Chart::Axis::Left : Chart::Axis::Right, -61.0, down ? 1.0 : 25.0);
    DrawSpectrum(false);
}

// --- scrolling --------------------------------------------------------------------------------

void FftPage::chFFTAfterDraw() {
    // The bar counts whole units of the frequency axis over the drawn lines; the thumb is the view.
    const double last = SpectrumLastFreq();
    const double min = chFFT->minimum(Chart::Axis::Bottom);
    const double max = chFFT->maximum(Chart::Axis::Bottom);
    // Scroll units are whole axis units: a last line at 500 with a view of 100 to 200 gives a page
    // of 100, a range of 0 to 401 and a value of 100.
    const int maximum = static_cast<int>(std::lround(last));
    const int page = static_cast<int>(std::lround(std::min(last, max - min)));
    // When the view covers everything, the empty range with a page step far larger than any axis
    // leaves the bar nothing to scroll.
    if (page == maximum) {
        // Everything is in view: nothing to scroll.
        scbrFFT->setRange(0, 0);
        scbrFFT->setPageStep(1'000'000);
    } else {
        scbrFFT->setPageStep(std::max(page, 1));
        // A view narrower than one unit rounds to a page of 0, so the step stays 1 and the range
        // reaches the full maximum.
        scbrFFT->setRange(0, page > 0 ? maximum - page + 1 : maximum);
        scbrFFT->setValue(static_cast<int>(std::lround(min)));
    }
    UpdateSpectrumMarkerReadouts();
}

void FftPage::scbrFFTScroll(int position) {
    focusIfActive();
    // The view moves by the distance the thumb moved from the bar's current value, bounded by the
    // last line; no range means the view cannot move.
    const auto range = SpectrumScroll({chFFT->minimum(Chart::Axis::Bottom), chFFT->maximum(Chart::Axis::Bottom)},
                                      position - scbrFFT->value(), SpectrumLastFreq());
    if (range) {
        chFFT->setMinMax(Chart::Axis::Bottom, range->min, range->max);
        // A log axis scrolled to the left may begin below the first line again.
        startLogAxisAtFirstLine();
    } else
        scbrFFT->setSliderPosition(scbrFFT->value()); // the window stays: so does the thumb
}

// --- markers ----------------------------------------------------------------------------------

void FftPage::UpdateSpectrumMarkerReadouts() {
    const double f1 = markerOverlay->value(0);
    const double f2 = markerOverlay->value(1);
    const bool khz = chFFT->title(Chart::Axis::Bottom) == kTitleKhz;
    const QString unit = khz ? QStringLiteral(" кГц") : QStringLiteral(" Гц");
    const QString unitA = spbtFFTCh1dB->isDown() ? QStringLiteral("дБ") : QStringLiteral("В");
    const QString unitB = spbtFFTCh2dB->isDown() ? QStringLiteral("дБ") : QStringLiteral("В");
    // The spectra as drawn: the shared sample arrays may hold another page's measurement by now.
    const double a1 = srFFT_Ch1->valueAt(f1), a2 = srFFT_Ch1->valueAt(f2);
    const double b1 = srFFT_Ch2->valueAt(f1), b2 = srFFT_Ch2->valueAt(f2);

    lbFFTMarker1Frec->setText(SpectrumMarkerFreqText(f1, unit));
    lbFFTMarker2Frec->setText(SpectrumMarkerFreqText(f2, unit));
    // The difference takes the colour of whichever marker lies further along the axis.
    lbFFTMarker2Sub1Frec->setText(FormatNumber("%5.2f", f2 - f1) + unit);
    setTextColor(lbFFTMarker2Sub1Frec, f1 < f2 ? markerOverlay->color(1) : markerOverlay->color(0));

    lbFFTMarker1VoltA->setText(SpectrumMarkerValueText(a1, unitA));
    lbFFTMarker1VoltB->setText(SpectrumMarkerValueText(b1, unitB));
    lbFFTMarker2VoltA->setText(SpectrumMarkerValueText(a2, unitA));
    lbFFTMarker2VoltB->setText(SpectrumMarkerValueText(b2, unitB));

    // A difference between a volts and a decibel reading (or two dB references) means nothing.
    const bool sameScale =
        spbtFFTCh1dB->isDown() == spbtFFTCh2dB->isDown() && spbtFFTCh10dB->isDown() == spbtFFTCh20dB->isDown();
    // The two channels' labels, deltas and units go through one loop; unit refers to unitA or
    // unitB, which outlive the loop.
    const struct {
        QLabel* label;
        std::optional<MarkerDelta> delta;
        const QString& unit;
    } deltas[] = {{lbFFTMarker2Sub1VoltA, markerDelta(a1, a2), unitA},
                  {lbFFTMarker2Sub1VoltB, markerDelta(b1, b2), unitB}};
    for (const auto& d : deltas) {
        // A pair of readings for which markerDelta returns nothing empties the label, as a scale
        // mismatch does.
        if (!sameScale || !d.delta) {
            d.label->clear();
            continue;
        }
        d.label->setText(SpectrumMarkerValueText(d.delta->value, d.unit));
        setTextColor(d.label, d.delta->rising ? markerOverlay->color(1) : markerOverlay->color(0));
    }
}

} // namespace tralvex
