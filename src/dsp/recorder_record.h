#pragma once
// A chart recording of one channel, kept by the recorder page itself: the values only (point k
// lies at k x period), plus a min/max summary per zoom level, so that any visible range is
// reduced to about two points per pixel column without touching every sample. A day of
// recording at 10 ms per point is 8.64 million points: about 9 bytes each here, against a few
// hundred in a charting component's point list.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace tralvex {

inline constexpr double kRecorderNoValue = -999.0; // no value at a time (the markers' NoValue)

class RecorderRecord {
public:
    explicit RecorderRecord(double period = 0.01) : period_(period) {}

    void clear(double period);
    void append(std::span<const double> values);

    std::size_t count() const { return count_; }
    double period() const { return period_; }
    // Time of the last point, 0 when empty.
    double lastTime() const { return count_ == 0 ? 0.0 : static_cast<double>(count_ - 1) * period_; }
    double value(std::size_t i) const { return chunks_[i >> kChunkBits][i & (kChunkSize - 1)]; }

    // Linear interpolation between the points around t; kRecorderNoValue outside 0 .. lastTime
    // or with fewer than two points.
    double valueAt(double t) const;

    // The points a chart needs to draw [t0, t1] on `columns` pixel columns: the points
    // themselves when there are few, else the lowest and highest value of each column (in the
    // order they occur) plus the points just outside the range, so the line leaves the edges.
    void visiblePoints(double t0, double t1, int columns, std::vector<double>& xs, std::vector<double>& ys) const;

    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kFanOut = 16; // points per summary entry of the first level
    // Values live in fixed chunks, so a long recording never holds twice its size while a
    // vector grows; a first-level summary entry never straddles two chunks.
    static constexpr std::size_t kChunkBits = 16;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;

    struct Level {
        std::size_t span = 0; // points summarised by one entry, a power of two
        unsigned shift = 0;   // log2(span)
        std::vector<double> min, max;
    };
    void extendSummaries(std::size_t from);
    void rangeMinMax(std::size_t begin, std::size_t end, double& lo, double& hi, std::size_t& loAt,
                     std::size_t& hiAt) const;

    double period_;
    std::vector<std::unique_ptr<double[]>> chunks_;
    std::size_t count_ = 0;
    std::vector<Level> levels_; // spans 16, 256, 4096, ...
};

} // namespace tralvex
