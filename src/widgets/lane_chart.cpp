/*
 * Paints the logic chart: paintPicture fills the background and draws the grid and time ticks. It
 * then draws the four trace groups clipped to the plot and outlines the plot last. Every pixel
 * mapping in one paint goes through a Frame that fixes the plot rectangle and the lo_/hi_ window.
 * Each group reads eight channel bits per byte of its bus buffer. setTrace rebuilds the group's
 * edge summary, which drawGroup queries per pixel column when the visible samples outnumber the
 * columns.
 */
#include "lane_chart.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tralvex {

namespace {

const QColor kGridColor(0xC0, 0xC0, 0xC0);
// Room above the plot for the marker handles, and beside it for the last tick label.
constexpr int kTopMargin = MarkerOverlay::kHandleHeight + 4;
constexpr int kLeftMargin = 4;
constexpr int kRightMargin = 14;
// Tick labels are kept about this many pixels apart.
constexpr int kTickSpacing = 90;

// Picks a tick step of 1, 2 or 5 times a power of ten, at least the span per kTickSpacing pixels.
// For example, span 1000 over 450 pixels gives 5 slots and raw 200, so the step is 2 × 100. A raw
// of 700 passes 1, 2 and 5 × 100 and becomes 1000.
double niceStep(double span, int pixels) {
    const double raw = span / std::max(1.0, pixels / static_cast<double>(kTickSpacing));
    // Zero, negative, NaN or infinite spans fall back to step 1, which keeps log10 and the tick
    // loop defined.
    if (!(raw > 0.0) || !std::isfinite(raw))
        return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    return 10.0 * magnitude;
}

} // namespace

LaneChart::LaneChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chLAN"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Channels 0..7 start red and 8..15 blue; setChannelColor overrides them one channel at a
    // time.
    for (int c = 0; c < kChannels; ++c)
        colors_[static_cast<std::size_t>(c)] = c < 8 ? QColor(Qt::red) : QColor(Qt::blue);
}

// --- traces -------------------------------------------------------------------------------------

void LaneChart::setTrace(Group group, const std::uint8_t* buffer, const logic::LogicTrace& trace) {
    TraceGroup& g = groups_[group];
    g.buffer = buffer;
    g.trace = trace;
    // A null buffer forces an empty trace, so pointCount returns 0 and drawGroup draws nothing.
    if (!buffer)
        g.trace.count = 0;
    // The summary is built from the slice starting at trace.first, so its indices count from that
    // sample.
    g.summary.rebuild(buffer ? buffer + trace.first : nullptr, g.trace.count);
    update();
}

void LaneChart::samplesChanged(Group group) {
    setTrace(group, groups_[group].buffer, groups_[group].trace);
}

void LaneChart::samplesChanged(Group group, int first, int last) {
    TraceGroup& g = groups_[group];
    // Inverted or negative ranges are ignored; the indices go to the summary unchanged, relative
    // to the trace's first sample.
    if (last < first || first < 0)
        return;
    g.summary.refresh(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    update();
}

void LaneChart::setStartUs(Group group, double startUs) {
    // Only the start time moves; the samples and their summary stay valid, so nothing is rebuilt.
    groups_[group].trace.startUs = startUs;
    update();
}

void LaneChart::clearTrace(Group group) {
    logic::LogicTrace empty = groups_[group].trace;
    empty.count = 0;
    setTrace(group, groups_[group].buffer, empty);
}

const LaneChart::TraceGroup& LaneChart::groupOf(int series, int& channel) const {
    // Out-of-range series are clamped to 0..31 rather than rejected. Series 21, for example, gives
    // channel 5 in group 2 (PatchA), drawn dotted on channel 5's lane.
    const int s = std::clamp(series, 0, 2 * kChannels - 1);
    channel = s % kChannels;
    const int group = s / 8; // 0..7 MainA, 8..15 MainB, 16..23 PatchA, 24..31 PatchB
    return groups_[static_cast<std::size_t>(group)];
}

int LaneChart::pointCount(int series) const {
    int channel = 0;
    return static_cast<int>(groupOf(series, channel).trace.count);
}

double LaneChart::lastX(int series) const {
    int channel = 0;
    return groupOf(series, channel).trace.lastUs() / (inMs_ ? 1000.0 : 1.0);
}

double LaneChart::pointY(int series, int index) const {
    int channel = 0;
    const TraceGroup& g = groupOf(series, channel);
    const std::uint8_t v = g.buffer[g.trace.first + static_cast<std::size_t>(index)];
    // Each group's byte holds eight channels, hence bit channel % 8. Channel 10 with byte 0x04 has
    // bit 2 set and gives 5 + 0.7 = 5.7.
    return (15 - channel) + ((v >> (channel % 8) & 1) != 0 ? kHighLevel : 0.0);
}

// --- axis -----------------------------------------------------------------------------------------

void LaneChart::setWindow(double lo, double hi) {
    // Rejects empty or inverted windows and skips the repaint when the window is unchanged.
    if (!(hi > lo) || (lo == lo_ && hi == hi_))
        return;
    lo_ = lo;
    hi_ = hi;
    update();
}

void LaneChart::setUnitMs(bool inMs) {
    if (inMs == inMs_)
        return;
    inMs_ = inMs;
    update();
}

QString LaneChart::axisTitle() const {
    return inMs_ ? QStringLiteral("Время, мс") : QStringLiteral("Время, мкс");
}

void LaneChart::setChannelColor(int channel, const QColor& color) {
    colors_.at(static_cast<std::size_t>(channel)) = color;
    update();
}

// --- geometry -------------------------------------------------------------------------------------

QRect LaneChart::plotFor(QSize size) const {
    const int bottom = 2 * fontMetrics().height() + 8; // tick labels and the title
    // Width and height stay at least 1, so pixelToX and pixelToY never divide by zero.
    return QRect(kLeftMargin, kTopMargin, std::max(1, size.width() - kLeftMargin - kRightMargin),
                 std::max(1, size.height() - kTopMargin - bottom));
}

LaneChart::Frame LaneChart::frameFor(QSize size) const {
    return {plotFor(size), lo_, hi_};
}

double LaneChart::Frame::xToPixel(double x) const {
    return plot.left() + (x - lo) / (hi - lo) * plot.width();
}

double LaneChart::Frame::yToPixel(double y) const {
    // Y grows upward: kYMax (16.0) maps to plot.top() and kYMin (-0.1) to the bottom edge.
    return plot.top() + (kYMax - y) / (kYMax - kYMin) * plot.height();
}

double LaneChart::xToPixel(double x) const {
    return frameFor(size()).xToPixel(x);
}

double LaneChart::pixelToX(double pixel) const {
    const QRect plot = plotArea();
    return lo_ + (pixel - plot.left()) * (hi_ - lo_) / plot.width();
}

double LaneChart::yToPixel(double y) const {
    return frameFor(size()).yToPixel(y);
}

double LaneChart::pixelToY(double pixel) const {
    const QRect plot = plotArea();
    return kYMax - (pixel - plot.top()) / plot.height() * (kYMax - kYMin);
}

int LaneChart::laneCentre(int channel) const {
    // Rounds the pixel halfway between baseline 15 - c and its high level; channel 0's centre is y
    // 15.35.
    return static_cast<int>(std::lround(yToPixel(15 - channel + kHighLevel / 2)));
}

// --- drawing --------------------------------------------------------------------------------------

void LaneChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPicture(painter, size());
    painter.end();
    emit afterDraw();
}

void LaneChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void LaneChart::paintPicture(QPainter& painter, QSize size) {
    const Frame f = frameFor(size);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    drawAxis(painter, f, size);
    painter.save();
    // Keeps trace lines that run past the window out of the margins.
    painter.setClipRect(f.plot);
    for (Group g : {MainA, MainB, PatchA, PatchB})
        drawGroup(painter, f, g);
    painter.restore();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(f.plot.adjusted(0, 0, -1, -1));
}

void LaneChart::drawAxis(QPainter& painter, const Frame& f, QSize size) const {
    const QRect& plot = f.plot;
    QPen grid(kGridColor, 1, Qt::DotLine);
    painter.setPen(grid);
    // The channel baselines.
    for (int y = 0; y <= 15; ++y) {
        const double py = f.yToPixel(y);
        painter.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    }
    const double step = niceStep(hi_ - lo_, plot.width());
    // Decimals follow the step's magnitude: 0.2 gives floor(log10) = -1, so 1 decimal, and steps
    // of 1 or more give 0. The 1e-9 stops rounding in log10 of an exact power of ten from adding
    // an extra digit.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    const QLocale locale;
    const QFontMetrics fm = fontMetrics();
    painter.setFont(font());
    // The first tick is the smallest multiple of step not below lo_; the epsilon keeps a lo_ that
    // is a multiple only up to rounding from losing its own tick.
    const double first = std::ceil(lo_ / step - 1e-9) * step;
    for (double v = first; v <= hi_ + step * 1e-9; v += step) {
        const double px = f.xToPixel(v);
        painter.setPen(grid);
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() + 4));
        // Values within a millionth of a step of zero print as 0, so accumulated addition error
        // never shows as -0.00.
        const QString text = locale.toString(std::abs(v) < step * 1e-6 ? 0.0 : v, 'f', decimals);
        const int w = fm.horizontalAdvance(text);
        const int x = std::clamp(static_cast<int>(px) - w / 2, 0, std::max(0, size.width() - w));
        painter.drawText(x, plot.bottom() + 5 + fm.ascent(), text);
    }
    painter.setPen(Qt::black);
    const QString title = axisTitle();
    painter.drawText(QRect(plot.left(), plot.bottom() + 5 + fm.height(), plot.width(), fm.height() + 2),
                     Qt::AlignHCenter | Qt::AlignTop, title);
}

void LaneChart::drawGroup(QPainter& painter, const Frame& f, Group group) const {
    const TraceGroup& g = groups_[group];
    const logic::LogicTrace& t = g.trace;
    // The period check also guards the divisions below against zero or negative periods.
    if (t.count == 0 || !g.buffer || !(t.periodUs > 0.0))
        return;
    const double div = inMs_ ? 1000.0 : 1.0;
    const double last = static_cast<double>(t.count - 1);
    // The window is converted to µs and then to sample indices. from rounds down and to rounds up,
    // so the samples just outside each edge are included and the traces reach both borders. For
    // example, lo 10 µs with start 0 and period 4 gives from = 2.
    const double from = std::floor((lo_ * div - t.startUs) / t.periodUs);
    const double to = std::ceil((hi_ * div - t.startUs) / t.periodUs);
    if (to < 0.0 || from > last)
        return;
    const auto iFirst = static_cast<std::size_t>(std::clamp(from, 0.0, last));
    const auto iLast = static_cast<std::size_t>(std::clamp(to, 0.0, last));
    const std::size_t n = iLast - iFirst + 1;
    auto px = [&](std::size_t i) { return f.xToPixel(t.timeUs(i) / div); };
    const double xa = px(iFirst);
    const double xb = px(iLast);
    const bool patch = group == PatchA || group == PatchB;
    const int channelBase = (group == MainB || group == PatchB) ? 8 : 0;
    const std::uint8_t* samples = g.buffer + t.first;

    // At most one step per pixel: every step is drawn; otherwise one entry per pixel column.
    const bool exact = static_cast<double>(n - 1) <= xb - xa;
    std::vector<logic::SampleSpan> columns;
    // Column k covers pixels columnStart + k to columnStart + k + 1 and is drawn at its centre.
    double columnStart = std::floor(xa);
    if (!exact) {
        const auto count = static_cast<std::size_t>(std::max(1.0, std::ceil(xb) - columnStart));
        columns = g.summary.columns(iFirst, n, count);
    }

    std::vector<QLineF> lines;
    for (int bit = 0; bit < 8; ++bit) {
        const int channel = channelBase + bit;
        const double yLow = f.yToPixel(15 - channel);
        const double yHigh = f.yToPixel(15 - channel + kHighLevel);
        lines.clear();
        if (exact) {
            bool level = (samples[iFirst] >> bit & 1) != 0;
            double runStart = xa;
            for (std::size_t i = iFirst + 1; i <= iLast; ++i) {
                const bool now = (samples[i] >> bit & 1) != 0;
                if (now == level)
                    continue;
                const double x = px(i);
                lines.emplace_back(runStart, level ? yHigh : yLow, x, level ? yHigh : yLow);
                lines.emplace_back(x, yLow, x, yHigh);
                runStart = x;
                level = now;
            }
            lines.emplace_back(runStart, level ? yHigh : yLow, xb, level ? yHigh : yLow);
        } else {
            // level stays -1 until the first column that yields a level, so no horizontal run is
            // drawn before it.
            int level = -1; // -1: no run open
            double runStart = columnStart;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const double x = columnStart + static_cast<double>(k) + 0.5;
                const logic::SampleSpan& s = columns[k];
                if (s.hasEdge(bit)) {
                    if (level >= 0)
                        lines.emplace_back(runStart, level ? yHigh : yLow, x, level ? yHigh : yLow);
                    lines.emplace_back(x, yLow, x, yHigh);
                    // The level the column ends with: its last sample.
                    const std::size_t end = iFirst + (k + 1) * n / columns.size();
                    level = (samples[std::clamp(end, iFirst + 1, iLast + 1) - 1] >> bit & 1) != 0;
                    runStart = x;
                    continue;
                }
                const int now = s.high(bit) ? 1 : 0;
                if (level >= 0 && now != level) {
                    lines.emplace_back(runStart, level ? yHigh : yLow, x, level ? yHigh : yLow);
                    lines.emplace_back(x, yLow, x, yHigh);
                    runStart = x;
                } else if (level < 0) {
                    // The first known level opens a run; in column 0 it starts at xa, so the trace
                    // reaches the first sample's pixel.
                    runStart = k == 0 ? xa : x;
                }
                level = now;
            }
            if (level >= 0)
                lines.emplace_back(runStart, level ? yHigh : yLow, xb, level ? yHigh : yLow);
        }
        // Patch traces use their channel's colour but are dotted.
        QPen pen(colors_[static_cast<std::size_t>(channel)], 1, patch ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}

} // namespace tralvex
