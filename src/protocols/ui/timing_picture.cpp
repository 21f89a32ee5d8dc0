/*
 * Draws small reference timing diagrams. Each TimingLine is a named row drawn as a level waveform,
 * a row of bevelled bus cells with a label each, or both. The waveform is made of steps from the
 * line's levels, with vertical edges where the level changes. A line's step width comes from its
 * level count, or from its cell count when it has no levels, so the UART picture's eleven bits and
 * eleven labels line up column for column.
 */
#include "timing_picture.h"

#include <QPainter>

namespace tralvex {

namespace {
constexpr int kLineHeight = 26;
constexpr int kNameWidth = 44;
} // namespace

TimingPicture::TimingPicture(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimingPicture::setTraces(std::vector<TimingLine> lines) {
    lines_ = std::move(lines);
    // The height hint depends on the line count, so the layout is asked to re-measure before the
    // repaint.
    updateGeometry();
    update();
}

QSize TimingPicture::sizeHint() const {
    // Each line takes 26 px plus a 6 px margin, so two lines ask for 58 px.
    return {260, static_cast<int>(lines_.size()) * kLineHeight + 6};
}

void TimingPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double right = width() - 6;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        const TimingLine& line = lines_[k];
        const int top = 4 + static_cast<int>(k) * kLineHeight;
        const int high = top + 4;
        const int low = top + kLineHeight - 6;
        p.setPen(Qt::black);
        p.drawText(QRect(2, top, kNameWidth - 4, kLineHeight - 2), Qt::AlignVCenter | Qt::AlignLeft, line.name);
        p.setPen(QPen(QColor(0, 0, 160), 1.5));
        const std::size_t steps =
            line.levels.empty() ? static_cast<std::size_t>(line.cells.size()) : line.levels.size();
        // A line with neither levels nor cells draws only its name.
        if (steps == 0)
            continue;
        const double w = (right - kNameWidth) / static_cast<double>(steps);
        for (std::size_t i = 0; i < line.levels.size(); ++i) {
            const double x0 = kNameWidth + w * static_cast<double>(i);
            const int y = line.levels[i] ? high : low;
            p.drawLine(QPointF(x0, y), QPointF(x0 + w, y));
            if (i > 0 && line.levels[i] != line.levels[i - 1])
                p.drawLine(QPointF(x0, high), QPointF(x0, low));
        }
        for (int i = 0; i < line.cells.size(); ++i) {
            const double x0 = kNameWidth + w * i;
            const double x1 = x0 + w;
            // The bevel is at most 3 px and at most a quarter of the cell, so a narrow cell still
            // shows a flat top and bottom.
            const double bevel = std::min(3.0, w / 4);
            p.drawLine(QPointF(x0 + bevel, high), QPointF(x1 - bevel, high));
            p.drawLine(QPointF(x0 + bevel, low), QPointF(x1 - bevel, low));
            p.drawLine(QPointF(x0, (high + low) / 2.0), QPointF(x0 + bevel, high));
            p.drawLine(QPointF(x0, (high + low) / 2.0), QPointF(x0 + bevel, low));
            p.drawLine(QPointF(x1, (high + low) / 2.0), QPointF(x1 - bevel, high));
            p.drawLine(QPointF(x1, (high + low) / 2.0), QPointF(x1 - bevel, low));
            p.setPen(Qt::black);
            p.drawText(QRectF(x0, high, w, low - high), Qt::AlignCenter, line.cells[i]);
            p.setPen(QPen(QColor(0, 0, 160), 1.5));
        }
    }
}

} // namespace tralvex
