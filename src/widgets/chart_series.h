#pragma once

#include "chart.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>
#include <span>
#include <vector>

class QCPGraph;

namespace tralvex {

// One fast line of a Chart (a channel's trace): points (x, y) kept in ascending X, drawn as a
// polyline against the chart's bottom axis and one vertical axis. A point added with an X below
// the last one is inserted in X order. NaN in Y breaks the line. Every change schedules a coalesced redraw of the
// chart.
//
// Created by Chart::addSeries and owned by the chart.
class Series {
public:
    Series(Chart& chart, QCPGraph* graph, Chart::Axis valueAxis);
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    void clear();
    // Appending in ascending X is amortised O(1).
    void add(double x, double y);
    // Replaces all points: the fast path for a whole frame, or for the decimated visible part of
    // a long record. xs and ys must have the same length (the shorter one decides otherwise).
    // Unsorted X is sorted.
    void setData(std::span<const double> xs, std::span<const double> ys);
    // Replaces all points with ys[i] at x0 + i * dx (a frame of evenly spaced samples).
    void setUniform(std::span<const double> ys, double x0, double dx);

    int count() const;
    // X of the last point (the largest X); 0 when the series is empty.
    double lastX() const;
    double x(int index) const;
    double y(int index) const;
    std::vector<double> xValues() const;
    std::vector<double> yValues() const;
    // The line's value at x, interpolated between the two neighbouring points; NoValue outside
    // the points or with fewer than two.
    double valueAt(double x) const;
    // Multiplies every X by factor (> 0), keeping the points where they are drawn when the
    // bottom axis changes its unit (ms <-> us, Hz <-> kHz).
    void scaleX(double factor);

    void setColor(const QColor& color);
    QColor color() const;
    void setLineWidth(int pixels);
    // Round markers of `diameter` pixels on every point inside the axes' ranges, outlined in the
    // line's colour and drawn whole even on the plot's edge.
    void setPointMarkers(const QColor& fill, int diameter);
    void setVisible(bool visible);
    bool isVisible() const;
    void setName(const QString& name);
    QString name() const;
    Chart::Axis valueAxis() const { return valueAxis_; }

    // Hit tests in chart pixels, for clicks on a trace. lineDistance: distance from the pixel to
    // the drawn line, or nullopt when the series is hidden, empty or far away.
    std::optional<double> lineDistance(QPointF pixel) const;
    // Index of the point nearest to the pixel among those within tolerance pixels, or nullopt.
    std::optional<int> pointAt(QPointF pixel, double tolerance = 4.0) const;

private:
    void changed();
    void updatePointMarkers();

    Chart& chart_;
    QCPGraph* graph_;
    Chart::Axis valueAxis_;
    QCPGraph* markers_ = nullptr; // point markers, when asked for
};

} // namespace tralvex
