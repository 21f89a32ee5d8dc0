/*
 * Keeps two draggable markers over a host chart, each drawn as a one-pixel line with a flag handle
 * above the plot. Both widgets are children of the host widget. A marker is either pinned to the
 * left or right stop, or free at a fraction of the span between the stops. A free marker may carry
 * a placed value whose fraction is resolved once the axis can map it. Every change repositions the
 * widgets through place and emits markersUpdated with both values. MarkerHost hides the axis, so
 * Chart and other hosts share the same code.
 */
#include "marker_overlay.h"

#include "speed_button.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

const QColor kMarker1Color(0x80, 0x00, 0x80); // purple
const QColor kMarker2Color(0x00, 0x80, 0x00); // green

QString markerHint(int index) {
    return QStringLiteral("Маркер %1 (перемещая маркер влево или вправо, можно детальнее просмотреть параметры "
                          "сигнала)")
        .arg(index + 1);
}

// A solid vertical line that lets the mouse through to the chart.
class MarkerLine : public QWidget {
public:
    MarkerLine(QWidget* parent, const QColor& color) : QWidget(parent), color_(color) {
        // Mouse events pass through, so presses and drags over the line reach the chart beneath
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), color_);
    }

private:
    QColor color_;
};

} // namespace

// The handle of one marker: a small flag pointing down at its line, dragged sideways.
class MarkerHandle : public QWidget {
public:
    MarkerHandle(QWidget* parent, MarkerOverlay& overlay, int index)
        : QWidget(parent), overlay_(overlay), index_(index) {
        setFixedSize(MarkerOverlay::kHandleWidth, MarkerOverlay::kHandleHeight);
        setCursor(Qt::PointingHandCursor);
        setHint(this, markerHint(index));
    }
    bool dragging() const { return dragging_; }

protected:
    bool event(QEvent* event) override {
        // Tooltip events are swallowed while dragging, so the hint does not pop up over the moving
        // handle.
        if (event->type() == QEvent::ToolTip && dragging_) {
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int w = width();
        const int h = height();
        // The flag is full width at the top and narrows to a two-pixel tip at the bottom centre,
        // right above the line.
        const QPolygon flag({QPoint(0, 0), QPoint(w - 1, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1),
                             QPoint(w / 2 - 1, h - 1), QPoint(0, h / 2)});
        // The colour is read from the overlay at each paint, so setColor only needs an update().
        const QColor color = overlay_.color(index_);
        painter.setPen(color.darker(150));
        painter.setBrush(color);
        painter.drawPolygon(flag);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        dragging_ = true;
        pressX_ = event->position().toPoint().x();
        // Raising keeps the dragged handle above its sibling widgets on the host.
        raise();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) {
            return;
        }
        const int dx = event->position().toPoint().x() - pressX_;
        // The handle's x in the host plus the drag offset plus kLineOffset gives the line's
        // column; dragTo then pins or frees the marker.
        overlay_.dragTo(index_, x() + dx + MarkerOverlay::kLineOffset);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a left-button release that ends a drag emits dragFinished.
        if (event->button() != Qt::LeftButton || !dragging_) {
            return;
        }
        dragging_ = false;
        overlay_.finishDrag(index_);
    }

private:
    MarkerOverlay& overlay_;
    int index_;
    bool dragging_ = false;
    int pressX_ = 0;
};

namespace {

// The markers' view of a Chart: its bottom axis.
class ChartMarkerHost : public MarkerHost {
public:
    explicit ChartMarkerHost(Chart& chart) : chart_(chart) {}
    QWidget& hostWidget() override { return chart_; }
    QRect plotArea() const override { return chart_.plotRect(); }
    double xToPixel(double x) const override { return chart_.valueToPixel(Chart::Axis::Bottom, x); }
    double pixelToX(double pixel) const override { return chart_.pixelToValue(Chart::Axis::Bottom, pixel); }

private:
    Chart& chart_;
};

} // namespace

MarkerOverlay::MarkerOverlay(Chart& chart) : MarkerOverlay(std::make_unique<ChartMarkerHost>(chart)) {
    // refresh re-places both markers and re-emits their values after each chart redraw.
    connect(&chart, &Chart::afterDraw, this, &MarkerOverlay::refresh);
}

MarkerOverlay::MarkerOverlay(std::unique_ptr<MarkerHost> host) : MarkerOverlay(*host) {
    // host_ was bound to the pointee before the move, and moving the unique_ptr keeps that
    // address, so the overlay now owns its host.
    ownHost_ = std::move(host);
}

// Parented to the host widget; the lines and handles are created as children of the same widget.
MarkerOverlay::MarkerOverlay(MarkerHost& host) : QObject(&host.hostWidget()), host_(host) {
    QWidget* parent = &host.hostWidget();
    const QColor colors[kCount] = {kMarker1Color, kMarker2Color};
    for (int i = 0; i < kCount; ++i) {
        Marker& m = markers_[static_cast<std::size_t>(i)];
        m.color = colors[i];
        m.line = new MarkerLine(parent, m.color);
        m.line->setObjectName(QStringLiteral("marker%1Line").arg(i + 1));
        m.handle = new MarkerHandle(parent, *this, i);
        m.handle->setObjectName(QStringLiteral("marker%1").arg(i + 1));
        m.line->show();
        m.handle->show();
    }
    // Marker 1 starts on the left stop and marker 2 on the right.
    markers_[0].pin = Pin::Left;
    markers_[1].pin = Pin::Right;
    placeAll();
}

MarkerOverlay::~MarkerOverlay() = default;

void MarkerOverlay::refresh() {
    placeAll();
    notify();
}

int MarkerOverlay::leftStop() const {
    return host_.plotArea().left() + 1;
}

int MarkerOverlay::rightStop() const {
    // plotRect().right() is one column left of the X maximum's pixel.
    return host_.plotArea().right();
}

// Pinned markers take their stop; free ones take left + fraction × (right - left), rounded, with
// the fraction clamped to 0..1. A pending value is mapped through the axis here without storing
// the result. For example, stops 10 and 110 with fraction 0.25 give column 35.
int MarkerOverlay::column(int index) const {
    const Marker& m = markers_.at(static_cast<std::size_t>(index));
    const int left = leftStop();
    const int right = rightStop();
    switch (m.pin) {
    case Pin::Left:
        return left;
    case Pin::Right:
        return right;
    case Pin::None:
        break;
    }
    // A plot with no span between its stops puts every free marker on the left stop.
    if (right <= left)
        return left;
    double fraction = m.fraction;
    if (m.fractionPending) {
        const double pixel = host_.xToPixel(m.value);
        fraction = std::isfinite(pixel) ? (pixel - left) / (right - left) : 0.0;
    }
    const double pixel = left + std::clamp(fraction, 0.0, 1.0) * (right - left);
    return static_cast<int>(std::lround(pixel));
}

void MarkerOverlay::fixFraction(Marker& m) {
    const int left = leftStop();
    const int right = rightStop();
    // The fraction stays pending while the plot has no span, so the value is mapped again once it
    // has one.
    if (!m.fractionPending || right <= left)
        return;
    const double pixel = host_.xToPixel(m.value);
    // A value the axis maps to a non-finite pixel falls back to fraction 0, the left stop.
    m.fraction = std::isfinite(pixel) ? std::clamp((pixel - left) / (right - left), 0.0, 1.0) : 0.0;
    m.fractionPending = false;
}

double MarkerOverlay::value(int index) const {
    const Marker& m = markers_.at(static_cast<std::size_t>(index));
    const int c = column(index);
    // Pinned markers, and dragged ones whose value is NaN, always read from the axis at their
    // column.
    if (m.pin == Pin::None && std::isfinite(m.value)) {
        // Exact while the axis keeps the placed value at the marker's column.
        const double pixel = host_.xToPixel(m.value);
        // The placed value is returned only while it still maps within half a pixel of the column.
        if (std::isfinite(pixel) && std::abs(pixel - c) <= 0.5) {
            return m.value;
        }
    }
    return host_.pixelToX(c);
}

void MarkerOverlay::setValue(int index, double x) {
    Marker& m = markers_.at(static_cast<std::size_t>(index));
    m.pin = Pin::None;
    m.value = x;
    m.fractionPending = true;
    // Resolved at once when the plot has a span; otherwise place and later calls retry it.
    fixFraction(m);
    place(index);
    notify();
}

void MarkerOverlay::moveToLeftStop(int index) {
    markers_.at(static_cast<std::size_t>(index)).pin = Pin::Left;
    place(index);
    notify();
}

void MarkerOverlay::moveToRightStop(int index) {
    markers_.at(static_cast<std::size_t>(index)).pin = Pin::Right;
    place(index);
    notify();
}

void MarkerOverlay::reset() {
    markers_[0].pin = Pin::Left;
    markers_[1].pin = Pin::Right;
    placeAll();
    notify();
}

void MarkerOverlay::scaleValues(double factor) {
    for (Marker& m : markers_) {
        // Fractions already fixed stay as they are, so value() returns the scaled value only where
        // the axis maps it near the marker's column.
        m.value *= factor;
    }
    placeAll();
    notify();
}

void MarkerOverlay::setVisible(bool visible) {
    // Only the widgets are hidden; placing and notifying go on while the markers are hidden.
    visible_ = visible;
    for (Marker& m : markers_) {
        m.handle->setVisible(visible);
        m.line->setVisible(visible);
    }
}

void MarkerOverlay::setColor(int index, const QColor& color) {
    Marker& m = markers_.at(static_cast<std::size_t>(index));
    m.color = color;
    // The line is always the MarkerLine created in the constructor, so the static cast holds.
    static_cast<MarkerLine*>(m.line)->setColor(color);
    m.handle->update();
}

QColor MarkerOverlay::color(int index) const {
    return markers_.at(static_cast<std::size_t>(index)).color;
}

QWidget* MarkerOverlay::handle(int index) const {
    return markers_.at(static_cast<std::size_t>(index)).handle;
}

QWidget* MarkerOverlay::line(int index) const {
    return markers_.at(static_cast<std::size_t>(index)).line;
}

bool MarkerOverlay::isDragging(int index) const {
    return markers_.at(static_cast<std::size_t>(index)).handle->dragging();
}

void MarkerOverlay::dragTo(int index, int column) {
    Marker& m = markers_.at(static_cast<std::size_t>(index));
    // Columns at or beyond a stop pin the marker there, so it keeps following that stop.
    if (column <= leftStop()) {
        m.pin = Pin::Left;
    } else if (column >= rightStop()) {
        m.pin = Pin::Right;
    } else {
        m.pin = Pin::None;
        // For example, stops 11 and 211 with column 61 give fraction 0.25.
        m.fraction = static_cast<double>(column - leftStop()) / (rightStop() - leftStop());
        // NaN drops any placed value, so value() reads the axis at the marker's column.
        m.value = std::numeric_limits<double>::quiet_NaN();
        m.fractionPending = false;
    }
    place(index);
    notify();
}

void MarkerOverlay::finishDrag(int index) {
    emit dragFinished(index);
}

void MarkerOverlay::place(int index) {
    Marker& m = markers_.at(static_cast<std::size_t>(index));
    // A pending fraction is resolved first, so a value set before the plot had a span is placed
    // once it has one.
    fixFraction(m);
    const QRect plot = host_.plotArea();
    const int c = column(index);
    // The handle is offset so its tip sits over the line, just above the plot but never above the
    // host's top edge.
    m.handle->move(c - kLineOffset, std::max(0, plot.top() - kHandleHeight));
    m.line->setGeometry(c, plot.top(), 1, plot.height());
}

void MarkerOverlay::placeAll() {
    for (int i = 0; i < kCount; ++i) {
        place(i);
    }
}

void MarkerOverlay::notify() {
    // Both values go out on every change, even when only one marker moved.
    emit markersUpdated(value(0), value(1));
}

} // namespace tralvex
