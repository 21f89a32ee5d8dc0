/*
 * Builds and queries OR/AND summaries of a sample buffer that EdgeSummary points to but does not
 * own. rebuild folds every complete 64-sample block, then builds each 4096-sample block from its
 * small blocks, and refresh redoes only the blocks touching a changed range. span answers a range
 * from raw bytes at its ragged ends and from block summaries in between, and columns cuts a
 * visible range into one span per pixel column. A partial tail block is never summarized, so span
 * folds those samples directly.
 */
#include "edge_summary.h"

#include <algorithm>

namespace tralvex::logic {

namespace {

// Plain local accumulators let the compiler fold many bytes per instruction.
void foldSamples(const std::uint8_t* p, std::size_t n, SampleSpan& s) {
    // Starts from the bits already in s, so repeated calls accumulate instead of replacing.
    std::uint8_t o = s.orBits;
    std::uint8_t a = s.andBits;
    for (std::size_t i = 0; i < n; ++i) {
        o = static_cast<std::uint8_t>(o | p[i]);
        a = static_cast<std::uint8_t>(a & p[i]);
    }
    s.orBits = o;
    s.andBits = a;
}

} // namespace

void EdgeSummary::rebuild(const std::uint8_t* samples, std::size_t count) {
    samples_ = samples;
    count_ = count;
    // Floor division: with count 10000, 156 small blocks cover samples 0..9983 and 2 large blocks
    // cover 0..8191.
    small_.assign(count / kSmallBlock, SampleSpan{});
    for (std::size_t k = 0; k < small_.size(); ++k)
        foldSamples(samples + k * kSmallBlock, kSmallBlock, small_[k]);
    constexpr std::size_t kPerLarge = kLargeBlock / kSmallBlock;
    large_.assign(count / kLargeBlock, SampleSpan{});
    for (std::size_t k = 0; k < large_.size(); ++k)
        for (std::size_t j = 0; j < kPerLarge; ++j)
            large_[k].add(small_[k * kPerLarge + j]);
}

void EdgeSummary::refresh(std::size_t first, std::size_t last) {
    constexpr std::size_t kPerLarge = kLargeBlock / kSmallBlock;
    if (last < first)
        return;
    // Small blocks are refolded before large ones because large ones are rebuilt from them; the
    // size bound skips the partial tail block.
    for (std::size_t k = first / kSmallBlock; k <= last / kSmallBlock && k < small_.size(); ++k) {
        small_[k] = SampleSpan{};
        foldSamples(samples_ + k * kSmallBlock, kSmallBlock, small_[k]);
    }
    for (std::size_t k = first / kLargeBlock; k <= last / kLargeBlock && k < large_.size(); ++k) {
        large_[k] = SampleSpan{};
        for (std::size_t j = 0; j < kPerLarge; ++j)
            large_[k].add(small_[k * kPerLarge + j]);
    }
}

SampleSpan EdgeSummary::span(std::size_t first, std::size_t last) const {
    SampleSpan s;
    std::size_t a = first;
    std::size_t b = std::min(last, count_);
    // A short run is folded faster than it is split at block boundaries.
    if (b <= a + 4 * kSmallBlock) {
        if (a < b)
            foldSamples(samples_ + a, b - a, s);
        return s;
    }
    // Example: first 100, last 9000 folds 100..127 raw, adds small blocks up to 4096, one large
    // block up to 8192, small blocks up to 8960, then folds 8960..8999 raw.
    std::size_t head = std::min(b, (a + kSmallBlock - 1) / kSmallBlock * kSmallBlock);
    if (a < head) {
        foldSamples(samples_ + a, head - a, s);
        a = head;
    }
    for (; a + kSmallBlock <= b && a % kLargeBlock != 0; a += kSmallBlock)
        s.add(small_[a / kSmallBlock]);
    for (; a + kLargeBlock <= b; a += kLargeBlock)
        s.add(large_[a / kLargeBlock]);
    for (; a + kSmallBlock <= b; a += kSmallBlock)
        s.add(small_[a / kSmallBlock]);
    if (a < b)
        foldSamples(samples_ + a, b - a, s);
    return s;
}

std::vector<SampleSpan> EdgeSummary::columns(std::size_t first, std::size_t count, std::size_t columns) const {
    std::vector<SampleSpan> out(columns);
    if (columns == 0 || count == 0)
        return out;
    for (std::size_t k = 0; k < columns; ++k) {
        std::size_t a = first + k * count / columns;
        // With fewer samples than columns, b is forced past a: count 100 over 300 columns gives
        // column 1 the range [0, 1).
        std::size_t b = std::max(a + 1, first + (k + 1) * count / columns);
        out[k] = span(a > 0 ? a - 1 : a, b);
    }
    return out;
}

} // namespace tralvex::logic
