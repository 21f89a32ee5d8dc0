// The designer's chart: drawing the response and editing its points with the mouse.
#include "filtration.h"

#include "chart.h"
#include "chart_series.h"
#include "numbers.h"
#include "speed_button.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tralvex {

namespace {

// Hit distances in pixels; a point is tested before the line, so a click near a point grabs it
// instead of inserting a new one.
constexpr double kPointTolerance = 5.0; // pixels
constexpr double kLineTolerance = 4.0;

} // namespace

void TfmFiltr::setupSeriesLook() {
    // A red line with round markers on its points.
    if (Series* series = chFiltr->series(0))
        series->setPointMarkers(Qt::white, 7);
}

void TfmFiltr::DrawResponse() {
    const TFreqResponse& r = response();
    const std::size_t n = r.UsedCount();
    std::vector<double> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = r.points[i].frequency;
        // The series is in the shown unit, converted from the stored gain by ShownGain.
        ys[i] = ShownGain(r, r.points[i].gain);
    }
    // The index is checked against the current count as well, since the response may have fewer
    // points than when the drag began.
    if (dragIndex_ >= 0 && static_cast<std::size_t>(dragIndex_) < n) {
        xs[static_cast<std::size_t>(dragIndex_)] = dragFrequency_;
        ys[static_cast<std::size_t>(dragIndex_)] = dragShownGain_;
    }
    srFiltr->setData(xs, ys);
}

std::vector<PixelPoint> TfmFiltr::responsePixels() const {
    // The response is reached directly because this const method cannot call the non-const
    // response().
    const TFreqResponse& r = responses_.EditedResponse();
    const bool log = chFiltr->isLogarithmic(Chart::Axis::Bottom);
    std::vector<PixelPoint> pixels(r.UsedCount());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const double f = r.points[i].frequency;
        // A logarithmic axis cannot place a frequency of 0 or below, so such a point gets NaN
        // pixel coordinates in place of a position.
        if (log && !(f > 0.0)) {
            pixels[i] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
            continue;
        }
        pixels[i] = {chFiltr->valueToPixel(Chart::Axis::Bottom, f),
                     chFiltr->valueToPixel(Chart::Axis::Left, ShownGain(r, r.points[i].gain))};
    }
    return pixels;
}

bool TfmFiltr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chFiltr->plotEventTarget()) {
        // Left presses and releases and every mouse move are consumed here; presses and releases
        // of other buttons go on to the chart.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: { // the second press of a double click is a click too
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                chFiltrMouseDown(mouse);
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            chFiltrMouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                chFiltrMouseUp(mouse);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmFiltr::chFiltrMouseDown(QMouseEvent* event) {
    TFreqResponse& r = response();
    const QPointF at = event->position();
    const std::vector<PixelPoint> pixels = responsePixels();
    std::optional<std::size_t> a = PointNear(pixels, {at.x(), at.y()}, kPointTolerance);
    if (!a) {
        // With no point near, a click near a segment inserts a point there, and that new point is
        // then treated like one that was hit.
        if (std::optional<std::size_t> b = SegmentNear(pixels, {at.x(), at.y()}, kLineTolerance)) {
            // The line's hit tolerance reaches a few pixels past the plot: the new point stays on it.
            const double x =
                std::clamp(at.x(), chFiltr->valueToPixel(Chart::Axis::Bottom, chFiltr->minimum(Chart::Axis::Bottom)),
                           chFiltr->valueToPixel(Chart::Axis::Bottom, chFiltr->maximum(Chart::Axis::Bottom)));
            // Pixel y grows downwards, so the top bound is the pixel of the axis maximum and the
            // bottom bound that of its minimum.
            const double y =
                std::clamp(at.y(), chFiltr->valueToPixel(Chart::Axis::Left, chFiltr->maximum(Chart::Axis::Left)),
                           chFiltr->valueToPixel(Chart::Axis::Left, chFiltr->minimum(Chart::Axis::Left)));
            const double frequency = chFiltr->pixelToValue(Chart::Axis::Bottom, x);
            const double gain = StoredGain(r, chFiltr->pixelToValue(Chart::Axis::Left, y));
            a = InsertPointOnSegment(r, *b, frequency, gain);
            DrawResponse();
        }
    }
    if (!a)
        return;
    // Ctrl removes the point hit; on the line the point just inserted is the one removed, and the
    // series is redrawn only when DeleteResponsePoint reports a removal.
    if (event->modifiers() & Qt::ControlModifier) {
        if (DeleteResponsePoint(r, *a))
            DrawResponse();
        return;
    }
    // The drag starts from the stored point, and dragMoved_ stays false until the first move.
    dragIndex_ = static_cast<int>(*a);
    dragMoved_ = false;
    dragPress_ = at;
    dragFrequency_ = r.points[*a].frequency;
    dragShownGain_ = ShownGain(r, r.points[*a].gain);
    // While a point moves, the status bar shows its readout instead of the chart's hint.
    setHint(chFiltr, QString());
    statusBar()->clearMessage();
}

void TfmFiltr::chFiltrMouseMove(QMouseEvent* event) {
    const QPointF at = event->position();
    // With no drag, moves only set the cursor by the same hit tests a press uses.
    if (dragIndex_ < 0) {
        // The hand cursor over the response, as over any draggable thing.
        const std::vector<PixelPoint> pixels = responsePixels();
        const bool over = PointNear(pixels, {at.x(), at.y()}, kPointTolerance) ||
                          SegmentNear(pixels, {at.x(), at.y()}, kLineTolerance);
        chFiltr->setPlotCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    const TFreqResponse& r = response();
    const auto index = static_cast<std::size_t>(dragIndex_);
    if (index >= r.UsedCount()) {
        endDrag();
        return;
    }
    // The mouse may leave the plot; the point stops at its edges, on the side it moved to.
    double x = at.x();
    double y = at.y();
    const double left = chFiltr->valueToPixel(Chart::Axis::Bottom, chFiltr->minimum(Chart::Axis::Bottom));
    const double right = chFiltr->valueToPixel(Chart::Axis::Bottom, chFiltr->maximum(Chart::Axis::Bottom));
    const double top = chFiltr->valueToPixel(Chart::Axis::Left, chFiltr->maximum(Chart::Axis::Left));
    const double bottom = chFiltr->valueToPixel(Chart::Axis::Left, chFiltr->minimum(Chart::Axis::Left));
    // Clamping applies only on the side the mouse moved to from the press: pressed at x 100 and
    // moved to x -20 with the plot's left edge at 40, the point stops at 40.
    if (x < dragPress_.x())
        x = std::max(x, left);
    else if (x > dragPress_.x())
        x = std::min(x, right);
    if (y < dragPress_.y())
        y = std::max(y, top);
    else if (y > dragPress_.y())
        y = std::min(y, bottom);
    dragMoved_ = true;
    // The gain stays in the shown unit while dragging; it is converted to the stored unit only on
    // release.
    dragShownGain_ = chFiltr->pixelToValue(Chart::Axis::Left, y);
    // DraggedFrequency receives the point's index and the clamped frequency, and its result is
    // what is drawn and later stored.
    dragFrequency_ = DraggedFrequency(r, index, chFiltr->pixelToValue(Chart::Axis::Bottom, x));
    // The readout gives a dB gain to one decimal and a ratio gain to three.
    if (r.dB)
        setStatusText("K=" + formatNumber("%5.1f", dragShownGain_) + " дБ, F=" + formatNumber("%5.2f", dragFrequency_) +
                      " Гц");
    else
        setStatusText("K=" + formatNumber("%5.3f", dragShownGain_) + ", F=" + formatNumber("%5.2f", dragFrequency_) +
                      " Гц");
    DrawResponse();
}

void TfmFiltr::chFiltrMouseUp(QMouseEvent*) {
    if (dragIndex_ < 0)
        return;
    TFreqResponse& r = response();
    const auto index = static_cast<std::size_t>(dragIndex_);
    // endDrag clears dragIndex_ before the point is written, so the following DrawResponse draws
    // the stored data; the drag values themselves are still intact for the write.
    endDrag();
    // A click without a move leaves the point as it was (a gain of 0 shown as -100 dB would
    // otherwise come back as 0.00001).
    if (dragMoved_ && index < r.UsedCount())
        r.points[index] = {dragFrequency_, StoredGain(r, dragShownGain_)};
    DrawResponse();
}

void TfmFiltr::endDrag() {
    // The chart's hint is put back only when a drag had cleared it.
    if (dragIndex_ >= 0)
        setHint(chFiltr, chartHint());
    dragIndex_ = -1;
    setStatusText(QString());
}

void TfmFiltr::setStatusText(const QString& text) {
    // The text is kept as well, so statusText() can return it.
    statusText_ = text;
    lbStatus->setText(text);
}

} // namespace tralvex
