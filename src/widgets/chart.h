#pragma once

#include "picture_source.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QCPAxis;
class QCPPainter;
class QCustomPlot;
class QPrinter;

namespace tralvex {

class ChartPlot;
class Series;

// The chart of the oscilloscope, spectrum, recorder, filter designer and calibration pages: one
// QCustomPlot behind the small set of operations those pages need. A bottom axis (X) and two
// vertical axes (Left for channel A, Right for channel B), each with a fixed range that only the
// page changes, optional logarithmic scale, titles and colours; fast line series; pixel <-> value
// conversion; the plot rectangle; an afterDraw() signal after every redraw; picture export and
// printing.
//
// Coordinates: "chart pixels" are the widget coordinates of this Chart. Overlays (markers, level
// handles, zero track bars) are child widgets of the Chart placed in those pixels; they stay above
// the plot because the plot is the Chart's first child.
//
// Redrawing: every change (data, ranges, titles, colours, visibility) schedules a coalesced redraw:
// at the next turn of the event loop, but no sooner than 40 ms after the previous one, so a stream
// of frames costs at most 25 redraws a second. replot() redraws at once. While the chart is hidden
// (a page that is not shown) scheduled redraws wait until it is shown; replot() still draws.
//
// Nothing here depends on the chart having been shown: conversions and the plot rectangle are
// computed for the current size (resize() a chart that was never shown to give it one), and the
// export functions take the picture's size.
class Chart : public QWidget, public PictureSource {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    enum class Axis { Bottom, Left, Right };

    // Default look: white background, no legend, no mouse zooming or panning, a plain frame line
    // on top, Left and Right axes at -20..20, Bottom at 0..1, outer margins 15 px left and right
    // and 10 px at the top (room for the marker handles above the plot).
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // --- axes ---------------------------------------------------------------------------------
    // Sets the visible range. An empty range (min == max) is ignored, as is one that does not
    // change (it schedules no redraw).
    void setMinMax(Axis axis, double min, double max);
    double minimum(Axis axis) const;
    double maximum(Axis axis) const;

    // Logarithmic scale with decade ticks (the spectrum's frequency axis). Values <= 0 have no
    // pixel on such an axis: the range and the data should stay positive while it is on.
    void setLogarithmic(Axis axis, bool on);
    bool isLogarithmic(Axis axis) const;

    void setTitle(Axis axis, const QString& title);
    QString title(Axis axis) const;

    void setAxisVisible(Axis axis, bool visible);
    bool isAxisVisible(Axis axis) const;

    // Grid lines at the axis' ticks. Bottom and Left show a grid initially, Right does not.
    void setGridVisible(Axis axis, bool visible);
    bool isGridVisible(Axis axis) const;

    // Colour of the tick labels and the title (channel A red, channel B blue).
    void setAxisColor(Axis axis, const QColor& color);

    // Space between the widget's border and the axes' labels.
    void setOuterMargins(const QMargins& margins);
    QMargins outerMargins() const;

    // --- series -------------------------------------------------------------------------------
    // A fast line series drawn against the bottom axis and the given vertical axis (Left or
    // Right). The chart owns it; the pointer stays valid as long as the chart.
    Series* addSeries(Axis valueAxis, const QColor& color, const QString& name = {});
    int seriesCount() const;
    Series* series(int index) const;
    // Removes every point of every series (the series themselves stay).
    void clearAllSeries();

    // --- geometry -----------------------------------------------------------------------------
    // The rectangle inside the axes in chart pixels. QCustomPlot's convention puts the Bottom
    // axis' minimum at left() and its maximum at left() + width(), a vertical axis' maximum at
    // top() - 1 and its minimum at bottom(): where exact edges matter, convert the limits with
    // valueToPixel().
    QRect plotRect() const;
    // Pixel of an axis value: an X pixel for Bottom, a Y pixel for Left/Right. Not clamped: values
    // outside the range give pixels outside plotRect().
    double valueToPixel(Axis axis, double value) const;
    double pixelToValue(Axis axis, double pixel) const;

    // --- drawing ------------------------------------------------------------------------------
    void replot();
    void scheduleReplot();
    // Minimum time between two coalesced redraws.
    static constexpr int kMinReplotIntervalMs = 40;

    // --- pictures and printing (chart_export.cpp) ---------------------------------------------
    // Pictures of the chart alone (overlays are not part of them), on a white background. A width
    // or height of 0 means the chart's current size; a chart that was never shown should be given
    // both. The file functions return false when the file cannot be written.
    QImage toImage(int width = 0, int height = 0) override;
    bool savePng(const QString& fileName, int width = 0, int height = 0) override;
    bool saveBmp(const QString& fileName, int width = 0, int height = 0) override;
    bool savePdf(const QString& fileName, int width = 0, int height = 0) override;
    bool saveSvg(const QString& fileName, int width = 0, int height = 0) override;
    QByteArray toSvg(int width = 0, int height = 0) override;
    // Bitmap: an image. Vector: SVG data ("image/svg+xml") together with the image for programs
    // that take no SVG.
    void copyToClipboard(ClipboardFormat format) override;
    // Prints the chart stretched over the printable page less 2 % margins on each side. Sets the
    // printer's resolution to 96 dpi first (at printer resolution text would be scaled twice).
    // Returns false when the printer cannot be painted on.
    bool print(QPrinter& printer) override;
    // Modal print preview on the default printer; printing from it prints as print() does.
    void showPrintPreview(QWidget* parent) override;
    // The standard print dialog, then print() when confirmed. Returns whether it printed.
    bool showPrintDialog(QWidget* parent) override;

    // A number the page keeps with the chart (the oscilloscope and spectrum keep the magnification
    // applied to the bottom axis here). Initially 0; the chart does not use it.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // A legend of the named series in a row of its own above the plot (the calibration chart).
    void showLegendAbove();
    // Mouse events of the plot area go to `filter` first (the designer's point dragging).
    void installPlotEventFilter(QObject* filter);
    void setPlotCursor(const QCursor& cursor);
    // The object those events are delivered to, to recognise them in the filter.
    QObject* plotEventTarget() const;

    // The QCustomPlot behind the chart, for the chart's own widgets and tests. Changing it
    // directly does not schedule a redraw: call scheduleReplot().
    QCustomPlot* customPlot() const;

signals:
    // Emitted after every redraw of the chart (not for picture exports). Overlays re-place
    // themselves here; pages refresh scroll bars and marker readouts.
    void afterDraw();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class Series;
    // Keeps the plot's size and layout in step with the widget, so that conversions are right
    // before the first redraw and between a change and the next redraw.
    void ensureLayout() const;
    void invalidateLayout();
    QCPAxis* axisOf(Axis axis) const;
    QSize exportSize(int width, int height) const;
    void paintForExport(QCPPainter& painter, QSize size);

    ChartPlot* plot_;
    std::vector<std::unique_ptr<Series>> series_;
    QTimer replotTimer_;
    QElapsedTimer sinceReplot_;
    bool replotPending_ = false;
    int tag_ = 0;
    bool exporting_ = false;
    mutable bool layoutDirty_ = true;
};

} // namespace tralvex
