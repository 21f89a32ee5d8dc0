// Drawing the generator pattern with the mouse on the bus B lanes of the chart: the left button
// writes 1, the right one 0, into the channel of the lane the stroke began on; a drag paints
// every step between successive mouse positions, a click without a move writes one step.

#include "lane_chart.h"
#include "logic/lan_page.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

// kSteps is the pattern length as an int, used to bound step indices and to check whether the bus
// B trace is complete.
constexpr int kSteps = static_cast<int>(logic::kPatternSteps);

} // namespace

// Returns true when the event is used for drawing, so the chart does not handle it too. Only mouse
// press, move and release are looked at.
bool LanPage::chartMouseEvent(QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->position();
    // period is the length of one pattern step in chart x units.
    const double period = state.GeneratorSamplePeriod / state.axis.divisor();
    // Sets or clears the stroke's channel bit in step k, following stroke.value. Callers keep k
    // within 0..kSteps-1.
    const auto write = [this](int k) {
        std::uint8_t& b = state.BusBSamples[static_cast<std::size_t>(k)];
        b = static_cast<std::uint8_t>(stroke.value ? b | stroke.mask : b & ~stroke.mask);
    };

    if (type == QEvent::MouseButtonPress) {
        // Every press first cancels any stroke still open.
        stroke.active = false;
        const QRect plot = chLAN->plotArea();
        // The comparisons are strict, so a press on the plot border does not start a stroke.
        const bool inside =
            at.x() > plot.left() && at.x() < plot.right() && at.y() > plot.top() && at.y() < plot.bottom();
        // The lanes fill chart y values strictly between 0 and 8. A press outside them, outside
        // the plot, or outside generator mode is passed on to the chart.
        const double v = chLAN->pixelToY(at.y());
        if (state.LanRegim != logic::kBusBGenerator || !inside || !(v > 0 && v < 8))
            return false;
        // When the bus B trace is not complete, a new pattern is made first, so the stroke has
        // steps to paint on.
        if (chLAN->pointCount(8) != kSteps)
            spbtNewGeneratorDataClick();
        // Any other button keeps the stroke.value of the previous stroke.
        if (mouse->button() == Qt::LeftButton)
            stroke.value = true;
        else if (mouse->button() == Qt::RightButton)
            stroke.value = false;
        // Lane floor(v) maps to bit 7 - floor(v). For example, v = 0.3 selects bit 7 and v = 7.9
        // selects bit 0.
        stroke.mask = static_cast<std::uint8_t>(1u << (7 - static_cast<int>(v)));
        stroke.active = stroke.clickPending = true;
        stroke.lastX = static_cast<int>(at.x());
        return true;
    }

    // Moves and releases that belong to no stroke started here are passed on.
    if (!stroke.active)
        return false;
    if (type == QEvent::MouseMove) {
        // Any movement turns the stroke into a drag, so the release no longer writes a single
        // step.
        stroke.clickPending = false;
        const double t0 = chLAN->pixelToX(stroke.lastX);
        const double t1 = chLAN->pixelToX(at.x());
        const double end = chLAN->lastX(8);
        // The time span between the previous and the current position is clamped to 0..end, where
        // end is the last x of the generator trace. It is then turned into steps: with period 1,
        // t0 = 2.4 and t1 = 5.7 paint steps 2..5. The last step is also capped at kSteps-1.
        const double lo = std::min(std::max(std::min(t0, t1), 0.0), end);
        const double hi = std::min(std::max(t0, t1), end);
        const int first = static_cast<int>(lo / period);
        const int last = std::min(static_cast<int>(std::max(hi, 0.0) / period), kSteps - 1);
        for (int k = first; k <= last; ++k)
            write(k);
        RefreshGeneratorRange(first, last);
        // The next move paints from this position, so a fast drag leaves no gaps between events.
        stroke.lastX = static_cast<int>(at.x());
        return true;
    }

    // A release with no move writes the one step under the release point. A point before step 0 or
    // past the last step writes nothing.
    if (stroke.clickPending) {
        const double k = std::trunc(chLAN->pixelToX(at.x()) / period);
        if (k >= 0 && k < kSteps) {
            write(static_cast<int>(k));
            RefreshGeneratorRange(static_cast<int>(k), static_cast<int>(k));
        }
    }
    // The release always ends the stroke and is consumed, even when it wrote nothing.
    stroke.active = stroke.clickPending = false;
    return true;
}

} // namespace tralvex
