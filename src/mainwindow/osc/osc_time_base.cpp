// The oscilloscope's time base: time/div buttons (sample rate and their captions for one or two
// channels), magnification, the bottom axis with its unit, and the scroll bar under the chart.

#include "chart.h"
#include "chart_series.h"
#include "marker_overlay.h"
#include "osc/osc_page.h"

#include "common/capture_cycle.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

const QString kTitleMs = QStringLiteral("Время, мс");
const QString kTitleUs = QStringLiteral("Время, мкс");

// Caption and the period / rate of the hint, with two channels and with one.
struct TimeDivTexts {
    int tag;
    const char* captionTwo;
    const char* captionOne;
    const char* periodTwo;
    const char* rateTwo;
    const char* periodOne;
    const char* rateOne;
};
constexpr TimeDivTexts kTimeDivTexts[] = {
    {5, "10мкс", "5мкс", "10 мкс", "100 кГц", "5 мкс", "200 кГц"},
    {10, "20мкс", "10мкс", "20 мкс", "50 кГц", "10 мкс", "100 кГц"},
    {20, "40мкс", "20мкс", "40 мкс", "25 кГц", "20 мкс", "50 кГц"},
    {50, "0,1мс", "50мкс", "0,1 мс", "10 кГц", "50 мкс", "20 кГц"},
    {100, "0,2мс", "0,1мс", "0,2 мс", "5 кГц", "0,1 мс", "10 кГц"},
    {200, "0,4мс", "0,2мс", "0,4 мс", "2,5 кГц", "0,2 мс", "5 кГц"},
    {500, "1мс", "0,5мс", "1 мс", "1 кГц", "0,5 мс", "2 кГц"},
    {1000, "2мс", "1мс", "2 мс", "500 Гц", "1 мс", "1 кГц"},
    {2000, "4мс", "2мс", "4 мс", "250 Гц", "2 мс", "500 Гц"},
    {5000, "10мс", "5мс", "10 мс", "100 Гц", "5 мс", "200 Гц"},
    {10000, "20мс", "10мс", "20 мс", "50 Гц", "10 мс", "100 Гц"},
};

double round3(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

} // namespace

void OscPage::spbtOscTimeDiv10msClick(SpeedButton* button) {
    if (!button)
        button = qobject_cast<SpeedButton*>(timeDivGroup->checkedButton());
    if (!button)
        return;
    TimeDivTag = button->tag();
    UpdateOscTimeBase();
    LastOscTimeButton = button;
}

void OscPage::spbtOscTimeScale1Click(SpeedButton* button) {
    if (!button)
        button = qobject_cast<SpeedButton*>(timeScaleGroup->checkedButton());
    if (!button)
        return;
    TimeScale = button->tag();
    UpdateOscTimeBase();
}

void OscPage::UpdateOscTimeBase() {
    AcquisitionState& acq = ctx.acq;
    const double oldPeriod = acq.SamplePeriod;
    const auto oldCount = acq.SampleCount;
    acq.SetSampleRate(1'000'000.0 / TimeDivTag);
    // A frame in flight was taken at the old rate or count.
    if (acq.SamplePeriod != oldPeriod || acq.SampleCount != oldCount)
        cycle->settingsChanged();

    if (acq.SamplePeriod != oldPeriod || (chOsc->tag() != TimeScale && TimeScale == 1)) {
        // A new time base: the whole frame from 0, in ms above 50 us per sample, else in us. Points
        // already drawn move to the new unit so they stay where they are.
        chOsc->setTag(1);
        const double span = (acq.SampleCount - 1) * acq.SamplePeriod;
        const QString title = chOsc->title(Chart::Axis::Bottom);
        double unitFactor = 1.0;
        double maximum = 0.0;
        if (TimeDivTag > 50) {
            maximum = span * 1000.0;
            if (title == kTitleUs)
                unitFactor = 0.001;
            chOsc->setTitle(Chart::Axis::Bottom, kTitleMs);
        } else {
            maximum = span * 1'000'000.0;
            if (title == kTitleMs)
                unitFactor = 1000.0;
            chOsc->setTitle(Chart::Axis::Bottom, kTitleUs);
        }
        if (unitFactor != 1.0) {
            srOsc_Ch1->scaleX(unitFactor);
            srOsc_Ch2->scaleX(unitFactor);
            markerOverlay->scaleValues(unitFactor);
        }
        chOsc->setMinMax(Chart::Axis::Bottom, 0.0, maximum);
    }

    if (chOsc->tag() == TimeScale)
        return;
    // Magnify or reduce around the centre of the view, within the drawn trace.
    const double a = chOsc->tag();
    const double s = TimeScale;
    const double min = chOsc->minimum(Chart::Axis::Bottom);
    const double max = chOsc->maximum(Chart::Axis::Bottom);
    const double half = (max - min) / 2.0;
    const double mid = (max + min) / 2.0;
    const double last = OscLastTime();
    double newMin = round3(mid - a * half / s);
    double newMax = round3(mid + a * half / s);
    if (a / s < 1.0 && last < max) {
        newMin = 0.0;
        newMax = a * max / s;
    }
    if (a / s >= 1.0) {
        if (newMin < 0.0) {
            newMin = 0.0;
            newMax = a * max / s;
        } else if (newMax > last) {
            newMin -= newMax - last;
            newMax = last;
        }
    }
    chOsc->setMinMax(Chart::Axis::Bottom, newMin, newMax);
    chOsc->setTag(TimeScale);
}

void OscPage::UpdateOscTimeCaptions() {
    const bool two = sbOscOnCh1->isDown() && sbOscOnCh2->isDown();
    for (SpeedButton* button : timeDivButtons) {
        for (const TimeDivTexts& t : kTimeDivTexts) {
            if (t.tag != button->tag())
                continue;
            button->setText(QString::fromUtf8(two ? t.captionTwo : t.captionOne));
            setHint(button, QStringLiteral("Задание периода дискретизации Tд = %1 (Fд = %2)")
                                .arg(QString::fromUtf8(two ? t.periodTwo : t.periodOne),
                                     QString::fromUtf8(two ? t.rateTwo : t.rateOne)));
        }
    }
}

double OscPage::OscLastTime() const {
    double last = 0.0;
    if (ctx.acq.ChannelOnB && srOsc_Ch2->count() > 0)
        last = srOsc_Ch2->lastX();
    if (ctx.acq.ChannelOnA && srOsc_Ch1->count() > 0)
        last = srOsc_Ch1->lastX();
    return last;
}

void OscPage::chOscAfterDraw() {
    placeZeroTrackBars();
    // The bar counts whole units of the time axis over the drawn trace; the thumb is the view.
    const double last = OscLastTime();
    const double min = chOsc->minimum(Chart::Axis::Bottom);
    const double max = chOsc->maximum(Chart::Axis::Bottom);
    const int maximum = static_cast<int>(std::lround(last));
    const int page = static_cast<int>(std::lround(std::min(last, max - min)));
    if (page == maximum) {
        // The whole trace is in view: nothing to scroll.
        scbrOsc->setRange(0, 0);
        scbrOsc->setPageStep(1'000'000);
    } else {
        scbrOsc->setPageStep(std::max(page, 1));
        scbrOsc->setRange(0, page > 0 ? maximum - page + 1 : maximum);
        scbrOsc->setValue(static_cast<int>(std::lround(min)));
    }
    UpdateOscMarkerReadouts();
}

void OscPage::scbrOscScroll(int position) {
    focusIfActive();
    const int d = position - scbrOsc->value();
    double newMin = round3(chOsc->minimum(Chart::Axis::Bottom) + d);
    double newMax = round3(chOsc->maximum(Chart::Axis::Bottom) + d);
    if (newMin < 1.0) {
        newMax -= newMin;
        newMin = 0.0;
    }
    const double last = OscLastTime();
    if (last < newMax) {
        newMin -= newMax - last;
        newMax = last;
    }
    if (newMin >= 0.0 && last >= newMax)
        chOsc->setMinMax(Chart::Axis::Bottom, newMin, newMax);
    else
        scbrOsc->setSliderPosition(scbrOsc->value()); // the window stays: so does the thumb
}

} // namespace tralvex
