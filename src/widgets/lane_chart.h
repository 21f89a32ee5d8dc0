#pragma once

#include "edge_summary.h"
#include "logic_state.h"
#include "marker_overlay.h"
#include "painted_picture.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>

namespace tralvex {

// The logic page's chart: sixteen channels as step traces (A0 on top, B7 at the bottom), their
// sixteen dotted patch traces, the channel baselines and a time axis in µs or ms.
//
// A trace is not a list of points but a description over a bus buffer (first index, count,
// start time, period, see logic::LogicTrace); the buffers belong to the page and must outlive
// the chart. Four descriptions cover the 32 traces: main bus A (series 0..7), main bus B
// (8..15), patch bus A (16..23) and patch bus B (24..31). What each pixel column shows comes
// from an edge summary of the buffer, so drawing costs grow with the pixels, not the samples,
// and a column holding many level changes is drawn as one edge.
//
// Channel c is drawn at baseline 15 - c, its high level 0.7 above; the vertical range is
// -0.1..16.0. Times are kept in µs; the axis shows them divided by 1000 in ms mode, so a unit
// switch changes no stored value.
class LaneChart : public QWidget, public PaintedPicture, public MarkerHost {
    Q_OBJECT

public:
    enum Group { MainA, MainB, PatchA, PatchB };
    static constexpr int kGroups = 4;
    static constexpr int kChannels = 16;
    static constexpr double kYMin = -0.1;
    static constexpr double kYMax = 16.0;
    static constexpr double kHighLevel = 0.7;

    explicit LaneChart(QWidget* parent = nullptr);

    // --- traces ---------------------------------------------------------------------------------
    // Points a group at a buffer and a description; the buffer's summary is rebuilt.
    void setTrace(Group group, const std::uint8_t* buffer, const logic::LogicTrace& trace);
    // The samples of a group changed in place: summary rebuilt, redrawn.
    void samplesChanged(Group group);
    // Only samples first..last of the group changed (a generator edit).
    void samplesChanged(Group group, int first, int last);
    // Moves a group in time (a patch shifted by whole periods).
    void setStartUs(Group group, double startUs);
    void clearTrace(Group group);
    const logic::LogicTrace& trace(Group group) const { return groups_[group].trace; }

    // The series operations over the 32 traces (series 0..31 as described above).
    int pointCount(int series) const;
    // X of the last point in axis units; 0 for an empty series.
    double lastX(int series) const;
    // Y of point i of a series: 15 - c, plus 0.7 when the channel's bit is set.
    double pointY(int series, int index) const;

    // --- axis -----------------------------------------------------------------------------------
    // The window shown, in axis units (µs, or ms when inMs).
    void setWindow(double lo, double hi);
    void setUnitMs(bool inMs);
    bool unitMs() const { return inMs_; }
    double minimum() const { return lo_; }
    double maximum() const { return hi_; }
    // "Время, мкс" or "Время, мс".
    QString axisTitle() const;

    // --- colours --------------------------------------------------------------------------------
    // The colour of channel c's main and patch traces.
    void setChannelColor(int channel, const QColor& color);
    QColor channelColor(int channel) const { return colors_[static_cast<std::size_t>(channel)]; }

    // --- geometry (chart pixels) ----------------------------------------------------------------
    QRect plotArea() const override { return plotFor(size()); }
    double xToPixel(double x) const override;
    double pixelToX(double pixel) const override;
    // Row of a level (0 = B7 baseline .. 15.7 = A0 high) in chart pixels, and back.
    double yToPixel(double y) const;
    double pixelToY(double pixel) const;
    // Middle of channel c's lane, for the labels beside the chart.
    int laneCentre(int channel) const;

    // MarkerHost
    QWidget& hostWidget() override { return *this; }

    // Drawing is coalesced: at most one repaint per event-loop turn, as for any widget.
    void redraw() { update(); }

signals:
    // After every repaint on screen: the page refreshes its scroll bar, markers and readouts.
    void afterDraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintPicture(QPainter& painter, QSize size) override;
    QSize pictureSize() const override { return size(); }

private:
    struct TraceGroup {
        const std::uint8_t* buffer = nullptr;
        logic::LogicTrace trace{0, 0, 0.0, 1.0};
        logic::EdgeSummary summary;
    };
    // Pixels of a picture of the given size.
    struct Frame {
        QRect plot;
        double lo, hi;
        double xToPixel(double x) const;
        double yToPixel(double y) const;
    };

    QRect plotFor(QSize size) const;
    Frame frameFor(QSize size) const;
    void drawGroup(QPainter& painter, const Frame& f, Group group) const;
    void drawAxis(QPainter& painter, const Frame& f, QSize size) const;
    const TraceGroup& groupOf(int series, int& channel) const;

    std::array<TraceGroup, kGroups> groups_;
    std::array<QColor, kChannels> colors_;
    double lo_ = 0.0;
    double hi_ = 1.0;
    bool inMs_ = false;
};

} // namespace tralvex
