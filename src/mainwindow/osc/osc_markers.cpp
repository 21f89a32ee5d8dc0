// Readouts of the oscilloscope's two measurement markers: times under both markers, the values
// of both channels there, and the differences marker 2 - marker 1.

#include "chart.h"
#include "chart_series.h"
#include "marker_math.h"
#include "marker_overlay.h"
#include "osc/osc_page.h"

#include <QLabel>

#include <span>

namespace tralvex {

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

void OscPage::UpdateOscMarkerReadouts() {
    const double t1 = markerOverlay->value(0);
    const double t2 = markerOverlay->value(1);
    const bool ms = chOsc->title(Chart::Axis::Bottom) == QStringLiteral("Время, мс");
    const QString unit = ms ? QStringLiteral(" мс") : QStringLiteral(" мкс");
    // The values of the traces as drawn: the shared sample arrays may hold another page's
    // measurement by now.
    const double a1 = srOsc_Ch1->valueAt(t1), a2 = srOsc_Ch1->valueAt(t2);
    const double b1 = srOsc_Ch2->valueAt(t1), b2 = srOsc_Ch2->valueAt(t2);

    lbOscMarker1Time->setText(FormatNumber(markerNumberFormat(t1), t1) + unit);
    lbOscMarker2Time->setText(FormatNumber(markerNumberFormat(t2), t2) + unit);
    lbOscMarker2Sub1Time->setText(FormatNumber("%5.2f", t2 - t1) + unit);
    setTextColor(lbOscMarker2Sub1Time, t1 < t2 ? markerOverlay->color(1) : markerOverlay->color(0));

    showVolts(lbOscMarker1VoltA, a1);
    showVolts(lbOscMarker1VoltB, b1);
    showVolts(lbOscMarker2VoltA, a2);
    showVolts(lbOscMarker2VoltB, b2);
    const std::pair<QLabel*, std::optional<MarkerDelta>> deltas[] = {{lbOscMarker2Sub1VoltA, markerDelta(a1, a2)},
                                                                     {lbOscMarker2Sub1VoltB, markerDelta(b1, b2)}};
    for (const auto& [label, delta] : deltas) {
        if (!delta) {
            label->clear();
            continue;
        }
        label->setText(FormatNumber("%5.2f В", delta->value));
        setTextColor(label, delta->rising ? markerOverlay->color(1) : markerOverlay->color(0));
    }
}

} // namespace tralvex
