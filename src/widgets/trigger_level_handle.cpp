/*
 * Puts a draggable trigger-level marker on a chart: a small arrow beside the plot and a dotted
 * line across it, both child widgets of the chart. The owner keeps the line's row only as
 * `fraction_`, its share of the way from the axis-maximum row to the axis-minimum row, and
 * `place()` turns that into widget positions after construction, each `setLevel`, each drag step
 * and every `afterDraw` of the chart. The arrow widget turns mouse drags into `dragTo` calls and a
 * left release into `finishDrag`, which emit `levelDragged` and `dragFinished` with the axis value
 * at the line's row.
 */
#include "trigger_level_handle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

// A dotted horizontal line that lets the mouse through to the chart.
class LevelLine : public QWidget {
public:
    LevelLine(QWidget* parent, const QColor& color) : QWidget(parent), color_(color) {
        // Clicks and drags over the line go on to the chart beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Dashes 2 px wide every 4 px: a 10 px line fills columns 0-1, 4-5 and 8-9.
        for (int x = 0; x < width(); x += 4) {
            painter.fillRect(x, 0, 2, height(), color_);
        }
    }

private:
    QColor color_;
};

} // namespace

// The handle: a small arrow pointing from beside the axis into the plot, dragged vertically.
class LevelGrip : public QWidget {
public:
    LevelGrip(QWidget* parent, TriggerLevelHandle& owner, const QColor& color)
        : QWidget(parent), owner_(owner), color_(color) {
        // At this size row `kLineOffset` (7) is the arrow tip, the row `place()` lines up with the
        // line.
        setFixedSize(TriggerLevelHandle::kWidth, TriggerLevelHandle::kHeight);
        setCursor(Qt::SizeVerCursor);
    }
    bool dragging() const { return dragging_; }

protected:
    bool event(QEvent* event) override {
        // No hint pops up over the handle while it is dragged.
        if (event->type() == QEvent::ToolTip && dragging_) {
            // Returning true marks the tooltip event handled, so nothing is shown.
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int w = width();
        const int tip = TriggerLevelHandle::kLineOffset;
        // A Left-axis handle sits left of the plot and so points right into it; a Right-axis
        // handle points left.
        const bool pointsRight = owner_.axis() != Chart::Axis::Right;
        QPolygonF arrow;
        if (pointsRight) {
            // The points span rows 0 to 15 of the 16 px grip, with the tip at 7.5 so it centres on
            // pixel row 7.
            arrow << QPointF(0, tip - 7) << QPointF(w, tip + 0.5) << QPointF(0, tip + 8);
        } else {
            arrow << QPointF(w, tip - 7) << QPointF(0, tip + 0.5) << QPointF(w, tip + 8);
        }
        QColor fill = isEnabled() ? color_ : color_.lighter(170);
        painter.setPen(fill.darker(150));
        painter.setBrush(fill);
        painter.drawPolygon(arrow);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        dragging_ = true;
        // Grab point in the grip's own coordinates; later move positions are measured against it,
        // so the grab point stays under the cursor as the grip moves.
        pressY_ = event->position().toPoint().y();
        raise();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) {
            return;
        }
        const int dy = event->position().toPoint().y() - pressY_;
        // The grip's new top plus `kLineOffset` is the line's chart row: grip at y 100 pressed at
        // 5, mouse now at 12, gives dy 7 and row 114.
        owner_.dragTo(y() + dy + TriggerLevelHandle::kLineOffset);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Other buttons, or a release with no drag under way, emit nothing.
        if (event->button() != Qt::LeftButton || !dragging_) {
            return;
        }
        dragging_ = false;
        owner_.finishDrag();
    }

private:
    TriggerLevelHandle& owner_;
    QColor color_;
    bool dragging_ = false;
    int pressY_ = 0;
};

// Any axis other than Right is treated as Left. The owner's QObject parent is the chart, so it is
// deleted with the chart.
TriggerLevelHandle::TriggerLevelHandle(Chart& chart, Chart::Axis axis, const QColor& color)
    : QObject(&chart), chart_(chart), axis_(axis == Chart::Axis::Right ? Chart::Axis::Right : Chart::Axis::Left),
      handle_(new LevelGrip(&chart, *this, color)), line_(new LevelLine(&chart, color)) {
    handle_->setObjectName(QStringLiteral("levelHandle"));
    line_->setObjectName(QStringLiteral("levelLine"));
    line_->show();
    handle_->show();
    handle_->raise();
    // First placement uses `fraction_` 0.5, the middle of the plot.
    place();
    // Re-placing after every chart draw keeps the line at the same fraction when the plot is
    // resized or the axis range changes.
    connect(&chart_, &Chart::afterDraw, this, &TriggerLevelHandle::place);
}

TriggerLevelHandle::Rows TriggerLevelHandle::rows() const {
    const double top = chart_.valueToPixel(axis_, chart_.maximum(axis_));
    const double bottom = chart_.valueToPixel(axis_, chart_.minimum(axis_));
    return {static_cast<int>(std::lround(top)), static_cast<int>(std::lround(bottom))};
}

int TriggerLevelHandle::row() const {
    const Rows r = rows();
    // Example: top 20, bottom 220, fraction 0.5 gives row 120.
    return r.top + static_cast<int>(std::lround(fraction_ * (r.bottom - r.top)));
}

double TriggerLevelHandle::level() const {
    // The value is read back from the rounded row, so it can differ slightly from the value passed
    // to `setLevel`.
    return chart_.pixelToValue(axis_, row());
}

void TriggerLevelHandle::setLevel(double value) {
    const Rows r = rows();
    const double pixel = chart_.valueToPixel(axis_, value);
    // With an empty or inverted row span, or a value that maps to no finite pixel, `fraction_`
    // keeps its old value. Otherwise the value is clamped to the plot: any value beyond the
    // maximum's row gives 0.
    if (r.bottom > r.top && std::isfinite(pixel)) {
        fraction_ = std::clamp((pixel - r.top) / (r.bottom - r.top), 0.0, 1.0);
    }
    place();
}

void TriggerLevelHandle::setVisible(bool visible) {
    visible_ = visible;
    handle_->setVisible(visible);
    line_->setVisible(visible);
}

void TriggerLevelHandle::setEnabled(bool enabled) {
    // Only the grip is switched; the line is drawn the same either way.
    handle_->setEnabled(enabled);
}

bool TriggerLevelHandle::isEnabled() const {
    return handle_->isEnabled();
}

QWidget* TriggerLevelHandle::handle() const {
    return handle_;
}

QWidget* TriggerLevelHandle::line() const {
    return line_;
}

bool TriggerLevelHandle::isDragging() const {
    return handle_->dragging();
}

void TriggerLevelHandle::dragTo(int row) {
    const Rows r = rows();
    if (r.bottom > r.top) {
        // Example: top 20, bottom 220, row 250 clamps to 220 and gives fraction 1.
        const int clamped = std::clamp(row, r.top, r.bottom);
        fraction_ = static_cast<double>(clamped - r.top) / (r.bottom - r.top);
    }
    place();
    emit levelDragged(level());
}

void TriggerLevelHandle::finishDrag() {
    emit dragFinished(level());
}

void TriggerLevelHandle::place() {
    const QRect plot = chart_.plotRect();
    const int r = row();
    // Beside the axis, in the gap between the axis and its tick labels.
    const int x = axis_ == Chart::Axis::Right ? plot.left() + plot.width() + 1 : plot.left() - kWidth - 1;
    handle_->move(x, r - kLineOffset);
    // The line starts one pixel inside the plot; `max` keeps the width from going negative on a
    // plot 0 px wide.
    line_->setGeometry(plot.left() + 1, r, std::max(0, plot.width() - 1), 1);
}

} // namespace tralvex
