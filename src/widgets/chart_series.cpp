/*
 * Wraps one QCPGraph made by Chart::addSeries; the points live only in the graph's data container,
 * kept sorted by key. Every mutator ends in changed(), which refreshes the point markers when
 * present and asks the chart for a coalesced redraw. Point markers are a second graph on the same
 * axes that holds copies of only the in-range points; it is refreshed on each data change and each
 * range change of either axis. Hit tests call the chart's ensureLayout first so pixel conversions
 * match the current size.
 */
#include "chart_series.h"

#include "marker_math.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tralvex {

Series::Series(Chart& chart, QCPGraph* graph, Chart::Axis valueAxis)
    : chart_(chart), graph_(graph), valueAxis_(valueAxis) {}

void Series::changed() {
    // The markers hold copies of the points, so they must be refreshed before the redraw.
    if (markers_)
        updatePointMarkers();
    chart_.scheduleReplot();
}

void Series::clear() {
    graph_->data()->clear();
    changed();
}

void Series::add(double x, double y) {
    graph_->data()->add(QCPGraphData(x, y));
    changed();
}

void Series::setData(std::span<const double> xs, std::span<const double> ys) {
    // Only the first n pairs are used: 5 xs and 3 ys give 3 points.
    const std::size_t n = std::min(xs.size(), ys.size());
    QVector<QCPGraphData> points(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        points[static_cast<qsizetype>(i)] = QCPGraphData(xs[i], ys[i]);
    }
    const bool sorted = std::is_sorted(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n));
    // true lets the container skip sorting; false makes it sort the points by X.
    graph_->data()->set(points, sorted);
    changed();
}

void Series::setUniform(std::span<const double> ys, double x0, double dx) {
    QVector<QCPGraphData> points(static_cast<qsizetype>(ys.size()));
    for (std::size_t i = 0; i < ys.size(); ++i) {
        points[static_cast<qsizetype>(i)] = QCPGraphData(x0 + static_cast<double>(i) * dx, ys[i]);
    }
    // A negative dx gives descending X, which the container then sorts into ascending order.
    // Example: x0 1, dx 0.5 gives 1, 1.5, 2.
    graph_->data()->set(points, dx >= 0.0);
    changed();
}

int Series::count() const {
    return graph_->data()->size();
}

double Series::lastX() const {
    const auto& data = *graph_->data();
    // The last element has the largest X because the container is sorted.
    return data.isEmpty() ? 0.0 : (data.constEnd() - 1)->key;
}

double Series::x(int index) const {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("Series::x: index out of range");
    }
    return graph_->data()->at(index)->key;
}

double Series::y(int index) const {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("Series::y: index out of range");
    }
    return graph_->data()->at(index)->value;
}

std::vector<double> Series::xValues() const {
    const auto& data = *graph_->data();
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(data.size()));
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        out.push_back(it->key);
    }
    return out;
}

std::vector<double> Series::yValues() const {
    const auto& data = *graph_->data();
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(data.size()));
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        out.push_back(it->value);
    }
    return out;
}

void Series::scaleX(double factor) {
    auto& data = *graph_->data();
    for (auto it = data.begin(); it != data.end(); ++it) {
        it->key *= factor;
    }
    // A positive factor keeps the order (ms to us: 0.002 becomes 2); zero, negative or NaN factors
    // can reorder keys, so the container is re-sorted.
    if (!(factor > 0.0)) {
        data.sort();
    }
    changed();
}

void Series::setColor(const QColor& color) {
    QPen pen = graph_->pen();
    pen.setColor(color);
    graph_->setPen(pen);
    changed();
}

QColor Series::color() const {
    return graph_->pen().color();
}

double Series::valueAt(double x) const {
    // Copies both coordinate lists on each call, O(n) per lookup.
    const std::vector<double> xs = xValues(), ys = yValues();
    return seriesValueAt(xs, ys, x);
}

void Series::setLineWidth(int pixels) {
    QPen pen = graph_->pen();
    pen.setWidth(pixels);
    graph_->setPen(pen);
    changed();
}

namespace {

// A graph drawn over the whole chart rather than inside its plot rectangle, so a marker on the
// plot's edge shows whole.
class UnclippedGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    // The viewport is the whole plot widget.
    QRect clipRect() const override { return parentPlot()->viewport(); }
};

} // namespace

void Series::setPointMarkers(const QColor& fill, int diameter) {
    if (!markers_) {
        // Created on the first call only; later calls just restyle it.
        markers_ = new UnclippedGraph(graph_->keyAxis(), graph_->valueAxis());
        markers_->setLineStyle(QCPGraph::lsNone);
        markers_->removeFromLegend();
        for (QCPAxis* axis : {graph_->keyAxis(), graph_->valueAxis()})
            QObject::connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), &chart_,
                             [this] { updatePointMarkers(); });
    }
    // The outline colour is read from the pen now; call this again after setColor for the markers
    // to follow.
    markers_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, graph_->pen().color(), fill, diameter));
    changed();
}

void Series::updatePointMarkers() {
    // Only the points inside the axes' ranges: the unclipped markers would otherwise show outside
    // the plot. A point a rounding error outside the range is on the edge and still shown.
    const QCPRange keys = graph_->keyAxis()->range();
    const QCPRange values = graph_->valueAxis()->range();
    // Example: range 0..10 gives 1e-8 slack, so a key of 10.000000001 is kept.
    const double keySlack = keys.size() * 1e-9, valueSlack = values.size() * 1e-9;
    QVector<double> xs, ys;
    for (const QCPGraphData& point : *graph_->data()) {
        if (point.key >= keys.lower - keySlack && point.key <= keys.upper + keySlack &&
            point.value >= values.lower - valueSlack && point.value <= values.upper + valueSlack) {
            xs.push_back(point.key);
            ys.push_back(point.value);
        }
    }
    // true: the points are already in ascending X, since the loop walks the sorted container.
    markers_->setData(xs, ys, true);
    markers_->setVisible(graph_->visible());
}

void Series::setVisible(bool visible) {
    graph_->setVisible(visible);
    changed();
}

bool Series::isVisible() const {
    return graph_->visible();
}

void Series::setName(const QString& name) {
    // No redraw is scheduled; the new name shows at the next redraw.
    graph_->setName(name);
}

QString Series::name() const {
    return graph_->name();
}

std::optional<double> Series::lineDistance(QPointF pixel) const {
    if (!isVisible() || count() == 0) {
        return std::nullopt;
    }
    chart_.ensureLayout();
    // Chart pixels are the plot's pixels: the plot fills the chart from its origin.
    const double distance = graph_->selectTest(pixel, false);
    // QCustomPlot's selectTest returns a negative distance when the pixel is not near the line.
    if (distance < 0.0) {
        return std::nullopt;
    }
    return distance;
}

std::optional<int> Series::pointAt(QPointF pixel, double tolerance) const {
    if (!isVisible() || count() == 0) {
        return std::nullopt;
    }
    chart_.ensureLayout();
    QCPAxis* keyAxis = graph_->keyAxis();
    QCPAxis* valueAxis = graph_->valueAxis();
    double k1 = keyAxis->pixelToCoord(pixel.x() - tolerance);
    double k2 = keyAxis->pixelToCoord(pixel.x() + tolerance);
    // Reversed or logarithmic axes can map the left pixel to the larger key.
    if (k1 > k2) {
        std::swap(k1, k2);
    }
    const auto& data = *graph_->data();
    std::optional<int> best;
    double bestDistance = tolerance;
    // Only points whose keys fall in k1..k2 are visited; with <=, a later point at an equal
    // distance wins.
    for (auto it = data.findBegin(k1, false); it != data.findEnd(k2, false); ++it) {
        const double dx = keyAxis->coordToPixel(it->key) - pixel.x();
        const double dy = valueAxis->coordToPixel(it->value) - pixel.y();
        const double distance = std::hypot(dx, dy);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(it - data.constBegin());
        }
    }
    return best;
}

} // namespace tralvex
