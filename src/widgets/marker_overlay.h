#pragma once

#include "chart.h"

#include <QColor>
#include <QObject>
#include <QRect>

#include <array>
#include <limits>
#include <memory>

namespace tralvex {

class MarkerHandle;

// What the markers need of the chart they lie on: a widget to be children of, whose pixels are the
// "chart pixels" below, and the horizontal scale of its plot. A Chart provides this by itself
// (MarkerOverlay(Chart&)); the logic page's own chart widget implements it and calls
// MarkerOverlay::refresh() after each of its redraws.
class MarkerHost {
public:
    virtual ~MarkerHost() = default;
    virtual QWidget& hostWidget() = 0;
    // The plot area in chart pixels: X minimum at left(), X maximum at left() + width(); the lines
    // run from top() down over height() rows and the handles sit just above top().
    virtual QRect plotArea() const = 0;
    virtual double xToPixel(double x) const = 0;
    virtual double pixelToX(double pixel) const = 0;
};

// The two vertical measurement markers of a measuring page's chart. Each marker is a small handle
// above the plot (16 x 8 px) that the user drags sideways with the mouse, and a 1 px vertical line
// over the plot rectangle through the handle's centre column. Marker 1 is purple, marker 2 green.
//
// Positions are kept as bottom-axis values, so a marker stays on its point of the trace when the
// range changes. A marker dragged to (or placed at) one of the stops stays pinned to that stop:
// markers 1 and 2 start pinned to the left and right stops. The stops are the first and last
// pixel column strictly inside the plot rectangle. A marker whose value lies outside the visible
// range is drawn at the nearest stop and reads that stop's value until the range shows its value
// again.
//
// The page does not read pixels: it connects markersUpdated() to its readout routine, which gets
// both X values (in the bottom axis' unit) and computes its own readouts, e.g. with the functions
// of marker_math.h. The overlay re-places its widgets after every redraw of the chart.
//
// While a handle is dragged its hint does not pop up.
class MarkerOverlay : public QObject {
    Q_OBJECT

public:
    static constexpr int kCount = 2;
    static constexpr int kHandleWidth = 16;
    static constexpr int kHandleHeight = 8;
    // The line lies in the handle's column kHandleWidth / 2.
    static constexpr int kLineOffset = kHandleWidth / 2;

    // Creates the handles and lines as child widgets of the chart (objectNames "marker1",
    // "marker1Line", "marker2", "marker2Line" until the page renames them) with the handles' hints
    // and hand cursors, and follows the chart's afterDraw(). The overlay is a child of the chart
    // and dies with it.
    explicit MarkerOverlay(Chart& chart);
    // The same on another chart widget, which must outlive the overlay and call refresh() after
    // each redraw. The overlay is a child of host.hostWidget().
    explicit MarkerOverlay(MarkerHost& host);
    ~MarkerOverlay() override;

    // X of marker index (0 or 1) in bottom-axis units: what the readouts use.
    double value(int index) const;
    // Chart pixel column of the marker's line.
    int column(int index) const;

    // Places a marker at an X value (the logic page moves markers to a found time). The marker is
    // not pinned, even when the value lies at or beyond a stop.
    void setValue(int index, double x);
    void moveToLeftStop(int index);
    void moveToRightStop(int index);
    // Marker 1 to the left stop, marker 2 to the right stop.
    void reset();
    // Multiplies the kept value of unpinned markers by factor, along with Series::scaleX when the
    // bottom axis changes its unit.
    void scaleValues(double factor);

    int leftStop() const;
    int rightStop() const;

    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    void setColor(int index, const QColor& color);
    QColor color(int index) const;

    QWidget* handle(int index) const;
    QWidget* line(int index) const;
    bool isDragging(int index) const;

public slots:
    // Re-places the markers for the chart's current scale and size, then emits markersUpdated().
    void refresh();

signals:
    // After every drag step, every programmatic move and every redraw of the chart.
    void markersUpdated(double x1, double x2);
    // The mouse was released after dragging marker index.
    void dragFinished(int index);

private:
    friend class MarkerHandle;
    enum class Pin { None, Left, Right };
    struct Marker {
        Pin pin = Pin::None;
        // Where an unpinned marker stands: a fraction of the way from the left stop to the right
        // stop, so it keeps its place on the chart when the axis or the data change.
        double fraction = 0.0;
        // The value it was put at with setValue(), read exactly while the axis keeps it at the
        // marker's column; NaN when dragged there. `fractionPending`: placed before the chart had
        // a size, the fraction follows from the value at the next placement.
        double value = std::numeric_limits<double>::quiet_NaN();
        bool fractionPending = false;
        QColor color;
        MarkerHandle* handle = nullptr;
        QWidget* line = nullptr;
    };

    explicit MarkerOverlay(std::unique_ptr<MarkerHost> host);
    // Called by the handle while the mouse drags it so that its centre would be at column.
    void dragTo(int index, int column);
    void finishDrag(int index);
    void place(int index);
    void placeAll();
    void fixFraction(Marker& m);
    void notify();

    std::unique_ptr<MarkerHost> ownHost_; // the adapter of a Chart
    MarkerHost& host_;
    std::array<Marker, kCount> markers_;
    bool visible_ = true;
};

} // namespace tralvex
