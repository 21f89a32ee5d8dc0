/*
 * Puts one ChartPlot, resized to fill the widget, behind an axis-and-series interface, and maps
 * each Axis value to one of its QCustomPlot axes through axisOf. Setters that can change label
 * sizes or the plot rectangle (ranges, scale, titles, visibility, margins) go through
 * invalidateLayout; the rest only schedule a redraw. scheduleReplot merges requests into one
 * single-shot timer that waits out what is left of kMinReplotIntervalMs since the last replot(),
 * and keeps the request pending while the chart is hidden until showEvent. Every conversion first
 * runs ensureLayout, so pixel results match the widget's current size even before any redraw.
 */
#include "chart.h"

#include <QLocale>

#include "chart_plot.h"
#include "chart_series.h"

#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

namespace tralvex {

namespace {

// Gap between a vertical axis and its tick labels, wide enough for a trigger level handle.
constexpr int kVerticalTickLabelPadding = 10;

} // namespace

// The plot is the chart's first child and Qt parent ownership deletes it; overlay children added
// later stack above it.
Chart::Chart(QWidget* parent) : QWidget(parent), plot_(new ChartPlot(this)) {
    plot_->setGeometry(rect());
    plot_->setInteractions({});
    plot_->legend->setVisible(false);
    plot_->setBackground(QBrush(Qt::white));
    // Margins are left, top, right, bottom: no bottom margin, since the bottom axis labels need
    // none beyond their own room.
    plot_->plotLayout()->setMargins(QMargins(15, 10, 15, 0));
    // The axis rect's own 15 px minimum would add to the outer margins; the tick labels still get
    // their room.
    plot_->axisRect()->setMinimumMargins(QMargins(0, 0, 0, 0));

    // The top axis is only the plot's top frame line.
    plot_->xAxis2->setVisible(true);
    plot_->xAxis2->setTicks(false);
    plot_->xAxis2->setTickLabels(false);
    plot_->xAxis2->setPadding(0);
    // Nothing links the right axis to the left one, so series on Right scale only with this axis'
    // own range.
    plot_->yAxis2->setVisible(true);
    // Tick labels the Russian way ("0,5", no thousands groups) whatever the system's locale, and
    // with digits enough to stay distinct on long time axes (100217 and 100218 s).
    QLocale locale(QLocale::Russian, QLocale::Russia);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    plot_->setLocale(locale);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2})
        axis->setNumberPrecision(12);
    plot_->xAxis->setRange(0.0, 1.0);
    plot_->yAxis->setRange(-20.0, 20.0);
    plot_->yAxis2->setRange(-20.0, 20.0);
    plot_->yAxis2->grid()->setVisible(false);
    plot_->yAxis->setTickLabelPadding(kVerticalTickLabelPadding);
    plot_->yAxis2->setTickLabelPadding(kVerticalTickLabelPadding);

    // QCustomPlot also emits afterReplot while drawing a picture; ExportScope sets exporting_ for
    // that time.
    connect(plot_, &QCustomPlot::afterReplot, this, [this] {
        // A picture export draws the plot at another size; overlays must not follow that.
        if (!exporting_) {
            emit afterDraw();
        }
    });

    replotTimer_.setSingleShot(true);
    replotTimer_.setTimerType(Qt::PreciseTimer);
    connect(&replotTimer_, &QTimer::timeout, this, &Chart::replot);
    sinceReplot_.start();
}

Chart::~Chart() = default;

QCPAxis* Chart::axisOf(Axis axis) const {
    switch (axis) {
    case Axis::Bottom:
        return plot_->xAxis;
    case Axis::Left:
        return plot_->yAxis;
    case Axis::Right:
        return plot_->yAxis2;
    }
    // Reached only for a value outside the three enumerators; it falls back to the bottom axis.
    return plot_->xAxis;
}

void Chart::setMinMax(Axis axis, double min, double max) {
    QCPAxis* a = axisOf(axis);
    // Exact comparison: an unchanged range returns without dirtying the layout or scheduling a
    // redraw.
    if (a->range().lower == min && a->range().upper == max) {
        return;
    }
    a->setRange(min, max);
    // A new range can change tick label widths and so the plot rectangle, hence a layout pass and
    // not just a redraw.
    invalidateLayout();
}

double Chart::minimum(Axis axis) const {
    return axisOf(axis)->range().lower;
}

double Chart::maximum(Axis axis) const {
    return axisOf(axis)->range().upper;
}

void Chart::setLogarithmic(Axis axis, bool on) {
    QCPAxis* a = axisOf(axis);
    // Returning early keeps the current ticker when the scale already matches.
    if (isLogarithmic(axis) == on) {
        return;
    }
    a->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (on) {
        a->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    } else {
        // Turning log off installs a fresh default ticker, not the one the axis had before.
        a->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    invalidateLayout();
}

bool Chart::isLogarithmic(Axis axis) const {
    return axisOf(axis)->scaleType() == QCPAxis::stLogarithmic;
}

void Chart::setTitle(Axis axis, const QString& title) {
    QCPAxis* a = axisOf(axis);
    if (a->label() == title) {
        return;
    }
    a->setLabel(title);
    invalidateLayout();
}

QString Chart::title(Axis axis) const {
    return axisOf(axis)->label();
}

void Chart::setAxisVisible(Axis axis, bool visible) {
    axisOf(axis)->setVisible(visible);
    // No early return: each call dirties the layout, even when the visibility is unchanged.
    invalidateLayout();
}

bool Chart::isAxisVisible(Axis axis) const {
    return axisOf(axis)->visible();
}

void Chart::setGridVisible(Axis axis, bool visible) {
    axisOf(axis)->grid()->setVisible(visible);
    scheduleReplot();
}

bool Chart::isGridVisible(Axis axis) const {
    return axisOf(axis)->grid()->visible();
}

void Chart::setAxisColor(Axis axis, const QColor& color) {
    QCPAxis* a = axisOf(axis);
    a->setTickLabelColor(color);
    a->setLabelColor(color);
    scheduleReplot();
}

void Chart::setOuterMargins(const QMargins& margins) {
    plot_->plotLayout()->setMargins(margins);
    invalidateLayout();
}

QMargins Chart::outerMargins() const {
    return plot_->plotLayout()->margins();
}

Series* Chart::addSeries(Axis valueAxis, const QColor& color, const QString& name) {
    // Series are always keyed on the bottom axis, so Bottom as value axis is taken as Left.
    if (valueAxis == Axis::Bottom) {
        valueAxis = Axis::Left;
    }
    QCPGraph* graph = plot_->addGraph(plot_->xAxis, axisOf(valueAxis));
    graph->setPen(QPen(color, 1));
    graph->setName(name);
    // Aliased lines are what a fast line series draws, and several times cheaper.
    graph->setAntialiased(false);
    graph->setAdaptiveSampling(true);
    // The Series keeps a reference back to this chart for redraw requests and layout.
    series_.push_back(std::make_unique<Series>(*this, graph, valueAxis));
    scheduleReplot();
    return series_.back().get();
}

int Chart::seriesCount() const {
    return static_cast<int>(series_.size());
}

// Indices follow creation order; an index outside 0..count-1 gives nullptr.
Series* Chart::series(int index) const {
    if (index < 0 || index >= seriesCount()) {
        return nullptr;
    }
    return series_[static_cast<std::size_t>(index)].get();
}

void Chart::clearAllSeries() {
    for (auto& s : series_) {
        // Each clear schedules a redraw, but the shared timer turns them into a single one.
        s->clear();
    }
}

// Const, but it changes the plot through its pointer and the mutable layoutDirty_; conversions
// made before a redraw rely on it.
void Chart::ensureLayout() const {
    const QRect r = rect();
    if (plot_->geometry() != r) {
        plot_->setGeometry(r);
    }
    // A hidden plot gets its resize event only when shown; its viewport must follow now.
    if (plot_->viewport() != r) {
        plot_->setViewport(r);
        // The axis rectangle is computed inside the viewport, so a new viewport needs a layout
        // pass.
        layoutDirty_ = true;
    }
    if (layoutDirty_) {
        plot_->layoutNow();
        layoutDirty_ = false;
    }
}

void Chart::invalidateLayout() {
    layoutDirty_ = true;
    scheduleReplot();
}

QRect Chart::plotRect() const {
    ensureLayout();
    return plot_->axisRect()->rect();
}

double Chart::valueToPixel(Axis axis, double value) const {
    ensureLayout();
    return axisOf(axis)->coordToPixel(value);
}

double Chart::pixelToValue(Axis axis, double pixel) const {
    ensureLayout();
    return axisOf(axis)->pixelToCoord(pixel);
}

void Chart::replot() {
    // Stopping the timer keeps a scheduled redraw from drawing the same state again.
    replotTimer_.stop();
    replotPending_ = false;
    ensureLayout();
    // rpQueuedRefresh draws into the plot's buffer and leaves the widget repaint to the event
    // loop; the redraw also lays the plot out, hence the dirty flag is cleared.
    plot_->replot(QCustomPlot::rpQueuedRefresh);
    layoutDirty_ = false;
    sinceReplot_.restart();
}

void Chart::scheduleReplot() {
    replotPending_ = true;
    if (!isVisible() || replotTimer_.isActive()) {
        return;
    }
    // Example: last redraw 15 ms ago gives a 25 ms wait; 60 ms ago gives 0, the next turn of the
    // event loop.
    const auto wait = std::max<qint64>(0, kMinReplotIntervalMs - sinceReplot_.elapsed());
    replotTimer_.start(static_cast<int>(wait));
}

void Chart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The plot redraws itself on its own resize event, which emits afterDraw().
    plot_->setGeometry(rect());
    // Conversions made before the plot's own resize redraw then recompute the layout.
    layoutDirty_ = true;
}

void Chart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A redraw requested while hidden happens now.
    if (replotPending_) {
        scheduleReplot();
    }
}

void Chart::showLegendAbove() {
    QCustomPlot* plot = customPlot();
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, plot->legend);
    // A tiny stretch factor leaves the legend row at its minimum height; the axis rectangle takes
    // the rest.
    plot->plotLayout()->setRowStretchFactor(0, 0.001);
    plot->legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot->legend->setBorderPen(Qt::NoPen);
    plot->legend->setVisible(true);
    scheduleReplot();
}

void Chart::installPlotEventFilter(QObject* filter) {
    // Mouse moves without a button held reach the filter too (hover feedback).
    customPlot()->setMouseTracking(true);
    customPlot()->installEventFilter(filter);
}

void Chart::setPlotCursor(const QCursor& cursor) {
    customPlot()->setCursor(cursor);
}

QObject* Chart::plotEventTarget() const {
    // Mouse events go to the plot widget, not to the Chart.
    return customPlot();
}

QCustomPlot* Chart::customPlot() const {
    return plot_;
}

} // namespace tralvex
