#pragma once
// Per-pixel-column summaries of a bus buffer for drawing. Each column gets the OR and the AND
// of the bytes it covers: a channel whose bit differs between the two changes level inside the
// column (drawn as one edge however many there are), otherwise its bit is its level. The OR and
// AND of blocks of 64 and 4096 samples are kept, so a zoomed-out view costs a few blocks per
// column instead of every sample.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tralvex::logic {

struct SampleSpan {
    std::uint8_t orBits = 0;
    std::uint8_t andBits = 0xFF;

    bool hasEdge(int bit) const { return ((orBits ^ andBits) >> bit & 1) != 0; }
    bool high(int bit) const { return (andBits >> bit & 1) != 0; }
    void add(std::uint8_t v) {
        orBits = static_cast<std::uint8_t>(orBits | v);
        andBits = static_cast<std::uint8_t>(andBits & v);
    }
    void add(const SampleSpan& o) {
        orBits = static_cast<std::uint8_t>(orBits | o.orBits);
        andBits = static_cast<std::uint8_t>(andBits & o.andBits);
    }
};

class EdgeSummary {
public:
    static constexpr std::size_t kSmallBlock = 64;
    static constexpr std::size_t kLargeBlock = 4096;

    // Takes the samples (they must outlive the summary and be rebuilt after every change).
    void rebuild(const std::uint8_t* samples, std::size_t count);
    std::size_t count() const { return count_; }
    // Samples first..last changed in place: only the blocks holding them are folded again.
    void refresh(std::size_t first, std::size_t last);

    // OR and AND of samples [first, last); an empty range gives OR 0, AND 0xFF.
    SampleSpan span(std::size_t first, std::size_t last) const;

    // Samples [first, first + count) over `columns` pixel columns. A column also takes the sample
    // just before its first one, so a level change at a column boundary shows in that column; a
    // column narrower than a sample takes the sample it lies on.
    std::vector<SampleSpan> columns(std::size_t first, std::size_t count, std::size_t columns) const;

private:
    const std::uint8_t* samples_ = nullptr;
    std::size_t count_ = 0;
    std::vector<SampleSpan> small_; // complete 64-sample blocks
    std::vector<SampleSpan> large_; // complete 4096-sample blocks
};

} // namespace tralvex::logic
