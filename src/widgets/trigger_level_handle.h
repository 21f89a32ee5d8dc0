#pragma once

#include "chart.h"

#include <QColor>
#include <QObject>

namespace tralvex {

class LevelGrip;

// The trigger level of one channel on the oscilloscope chart: a small handle (8 x 16 px) beside
// the channel's vertical axis (Left: left of the plot, Right: right of it) that the user drags up
// and down, and a dotted horizontal line across the plot at the handle's row 7.
//
// The level is the axis value at the line's row. The line keeps its place in the plot when the
// axis range changes (zero offset, volts range), so the level changes with the axis, not the line.
// The line never leaves the plot: its row stays between the rows of the axis maximum and minimum,
// so the level always lies within the axis range. While the handle is dragged its hint does not pop up.
class TriggerLevelHandle : public QObject {
    Q_OBJECT

public:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 16;
    // The line lies on this row of the handle.
    static constexpr int kLineOffset = 7;

    // axis: Chart::Axis::Left or Chart::Axis::Right. Starts in the middle of the plot. The widgets
    // are children of the chart (objectNames "levelHandle" and "levelLine" until the page renames
    // them); the handle is a child of the chart and dies with it.
    TriggerLevelHandle(Chart& chart, Chart::Axis axis, const QColor& color);

    // Value of the axis at the line's row.
    double level() const;
    // Puts the line at the row of value, within the plot.
    void setLevel(double value);
    // Chart pixel row of the line.
    int row() const;

    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // A disabled handle cannot be dragged and is drawn pale.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    QWidget* handle() const;
    QWidget* line() const;
    Chart::Axis axis() const { return axis_; }
    bool isDragging() const;

signals:
    // Every step of a drag, with the new level.
    void levelDragged(double level);
    // The mouse was released after a drag.
    void dragFinished(double level);

private:
    friend class LevelGrip;
    // Rows of the axis maximum and minimum: the line's stops.
    struct Rows {
        int top;
        int bottom;
    };
    Rows rows() const;
    void dragTo(int row);
    void finishDrag();
    void place();

    Chart& chart_;
    Chart::Axis axis_;
    // Row of the line between the rows of the axis maximum (0) and minimum (1), so it keeps its
    // place in the plot when the chart is resized or the range changes.
    double fraction_ = 0.5;
    bool visible_ = true;
    LevelGrip* handle_;
    QWidget* line_;
};

} // namespace tralvex
