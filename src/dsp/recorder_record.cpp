#include "recorder_record.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tralvex {

void RecorderRecord::clear(double period) {
    period_ = period;
    chunks_.clear();
    count_ = 0;
    levels_.clear();
}

void RecorderRecord::append(std::span<const double> values) {
    std::size_t from = count_;
    for (double v : values) {
        if ((count_ & (kChunkSize - 1)) == 0 && (count_ >> kChunkBits) == chunks_.size())
            chunks_.push_back(std::make_unique<double[]>(kChunkSize));
        chunks_[count_ >> kChunkBits][count_ & (kChunkSize - 1)] = v;
        ++count_;
    }
    if (count_ > from)
        extendSummaries(from);
}

void RecorderRecord::extendSummaries(std::size_t from) {
    // Level L summarises kFanOut^(L+1) points; the last entry of each level may be partial and is
    // recomputed when points arrive.
    std::size_t span = kFanOut;
    for (std::size_t level = 0;; ++level, span *= kFanOut) {
        if (levels_.size() <= level)
            levels_.push_back({span, static_cast<unsigned>(std::countr_zero(span)), {}, {}});
        Level& l = levels_[level];
        std::size_t entries = (count_ + span - 1) / span;
        std::size_t first = std::min(from / span, l.min.size());
        l.min.resize(entries);
        l.max.resize(entries);
        for (std::size_t e = first; e < entries; ++e) {
            double lo, hi;
            if (level == 0) {
                std::size_t b = e * span, end = std::min(count_, (e + 1) * span);
                const double* chunk = chunks_[b >> kChunkBits].get() + (b & (kChunkSize - 1));
                auto [mn, mx] = std::minmax_element(chunk, chunk + (end - b));
                lo = *mn;
                hi = *mx;
            } else {
                const Level& below = levels_[level - 1];
                std::size_t b = e * kFanOut, end = std::min(below.min.size(), b + kFanOut);
                lo = *std::min_element(below.min.begin() + static_cast<std::ptrdiff_t>(b),
                                       below.min.begin() + static_cast<std::ptrdiff_t>(end));
                hi = *std::max_element(below.max.begin() + static_cast<std::ptrdiff_t>(b),
                                       below.max.begin() + static_cast<std::ptrdiff_t>(end));
            }
            l.min[e] = lo;
            l.max[e] = hi;
        }
        if (entries <= 1)
            break;
    }
}

double RecorderRecord::valueAt(double t) const {
    if (count_ < 2 || t < 0.0 || t > lastTime())
        return kRecorderNoValue;
    double position = t / period_;
    auto k = static_cast<std::size_t>(position);
    if (k + 1 >= count_)
        return value(count_ - 1);
    return value(k) + (value(k + 1) - value(k)) * (position - static_cast<double>(k));
}

void RecorderRecord::rangeMinMax(std::size_t begin, std::size_t end, double& lo, double& hi, std::size_t& loAt,
                                 std::size_t& hiAt) const {
    // Raw points up to the first aligned summary entry, then at each step the coarsest entry that
    // starts there and ends inside the range, raw points again at the end. Positions of
    // summarised extremes are their entries' first points.
    lo = value(begin);
    hi = lo;
    loAt = hiAt = begin;
    auto take = [&](double mn, double mx, std::size_t at) {
        if (mn < lo) {
            lo = mn;
            loAt = at;
        }
        if (mx > hi) {
            hi = mx;
            hiAt = at;
        }
    };
    auto raw = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            double v = chunks_[i >> kChunkBits][i & (kChunkSize - 1)];
            take(v, v, i);
        }
    };
    std::size_t i = begin;
    while (i < end) {
        std::size_t level = 0;
        // Spans are powers of two, so alignment is a mask test.
        while (level < levels_.size() && (i & (levels_[level].span - 1)) == 0 && i + levels_[level].span <= end)
            ++level;
        if (level == 0) {
            // Not on a first-level boundary, or too close to the end: points one by one up to the
            // next boundary.
            std::size_t next = std::min(end, (i | (kFanOut - 1)) + 1);
            raw(i, next);
            i = next;
            continue;
        }
        const Level& l = levels_[level - 1];
        std::size_t e = i >> l.shift;
        take(l.min[e], l.max[e], i);
        i += l.span;
    }
}

void RecorderRecord::visiblePoints(double t0, double t1, int columns, std::vector<double>& xs,
                                   std::vector<double>& ys) const {
    xs.clear();
    ys.clear();
    if (count_ == 0 || columns <= 0 || t1 < t0)
        return;
    // One point beyond each edge, so the line runs out of the plot instead of stopping short.
    double first = std::floor(t0 / period_) - 1.0;
    double last = std::ceil(t1 / period_) + 1.0;
    auto begin = static_cast<std::size_t>(std::clamp(first, 0.0, static_cast<double>(count_ - 1)));
    auto end = static_cast<std::size_t>(std::clamp(last, 0.0, static_cast<double>(count_ - 1))) + 1;
    std::size_t n = end - begin;
    if (n <= 2 * static_cast<std::size_t>(columns)) {
        xs.reserve(n);
        ys.reserve(n);
        for (std::size_t i = begin; i < end; ++i) {
            xs.push_back(static_cast<double>(i) * period_);
            ys.push_back(value(i));
        }
        return;
    }
    xs.reserve(2 * static_cast<std::size_t>(columns) + 2);
    ys.reserve(xs.capacity());
    double perColumn = static_cast<double>(n) / columns;
    // Column boundaries snap to summary entries of at most a quarter column, so a column is
    // read from whole entries; the shift is below a quarter of a pixel column.
    std::size_t snap = 1;
    for (const Level& l : levels_)
        if (static_cast<double>(l.span) * 4.0 <= perColumn)
            snap = l.span;
    auto boundary = [&](int c) {
        if (c <= 0)
            return begin;
        if (c >= columns)
            return end;
        auto b = begin + static_cast<std::size_t>(std::llround(c * perColumn));
        return std::clamp(b & ~(snap - 1), begin, end);
    };
    std::size_t b = boundary(0);
    for (int c = 0; c < columns; ++c) {
        std::size_t e = boundary(c + 1);
        if (e <= b)
            continue;
        double lo, hi;
        std::size_t loAt, hiAt;
        rangeMinMax(b, e, lo, hi, loAt, hiAt);
        double x = static_cast<double>(b) * period_;
        bool lowFirst = loAt <= hiAt;
        xs.push_back(x);
        ys.push_back(lowFirst ? lo : hi);
        xs.push_back(x);
        ys.push_back(lowFirst ? hi : lo);
        b = e;
    }
}

std::size_t RecorderRecord::memoryBytes() const {
    std::size_t bytes = chunks_.size() * kChunkSize * sizeof(double) + chunks_.capacity() * sizeof(void*);
    for (const Level& l : levels_)
        bytes += (l.min.capacity() + l.max.capacity()) * sizeof(double);
    return bytes;
}

} // namespace tralvex
