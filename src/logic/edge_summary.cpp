#include "edge_summary.h"

#include <algorithm>

namespace tralvex::logic {

void EdgeSummary::rebuild(const std::uint8_t* samples, std::size_t count) {
    samples_ = samples;
    count_ = count;
    small_.assign(count / kSmallBlock, SampleSpan{});
    for (std::size_t i = 0; i < small_.size() * kSmallBlock; ++i)
        small_[i / kSmallBlock].add(samples[i]);
    constexpr std::size_t kPerLarge = kLargeBlock / kSmallBlock;
    large_.assign(count / kLargeBlock, SampleSpan{});
    for (std::size_t i = 0; i < large_.size() * kPerLarge; ++i)
        large_[i / kPerLarge].add(small_[i]);
}

SampleSpan EdgeSummary::span(std::size_t first, std::size_t last) const {
    SampleSpan s;
    std::size_t a = first;
    std::size_t b = std::min(last, count_);
    for (; a < b && a % kSmallBlock != 0; ++a)
        s.add(samples_[a]);
    for (; a + kSmallBlock <= b && a % kLargeBlock != 0; a += kSmallBlock)
        s.add(small_[a / kSmallBlock]);
    for (; a + kLargeBlock <= b; a += kLargeBlock)
        s.add(large_[a / kLargeBlock]);
    for (; a + kSmallBlock <= b; a += kSmallBlock)
        s.add(small_[a / kSmallBlock]);
    for (; a < b; ++a)
        s.add(samples_[a]);
    return s;
}

std::vector<SampleSpan> EdgeSummary::columns(std::size_t first, std::size_t count, std::size_t columns) const {
    std::vector<SampleSpan> out(columns);
    if (columns == 0 || count == 0)
        return out;
    for (std::size_t k = 0; k < columns; ++k) {
        std::size_t a = first + k * count / columns;
        std::size_t b = std::max(a + 1, first + (k + 1) * count / columns);
        out[k] = span(a > 0 ? a - 1 : a, b);
    }
    return out;
}

} // namespace tralvex::logic
