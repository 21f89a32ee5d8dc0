#include "logic_trace.h"

#include <cmath>

namespace tralvex {

LogicTrace ChannelTrace(const LogicBuffers& buffers, int channel) {
    const bool busB = channel >= 8;
    LogicTrace t;
    t.samples = busB ? buffers.busB : buffers.busA;
    t.mask = static_cast<std::uint8_t>(1u << (channel % 8));
    t.period = busB && buffers.busBIsGenerator ? buffers.generatorPeriod : buffers.logicPeriod;
    return t;
}

std::size_t MarkerSample(double markerTime, double period) {
    const double p = std::trunc(markerTime / period);
    if (!(p > 0))
        return 0;
    if (p >= static_cast<double>(std::numeric_limits<std::size_t>::max() / 2))
        return std::numeric_limits<std::size_t>::max() / 2;
    return static_cast<std::size_t>(p);
}

ChangeSummary SummariseChanges(const LogicTrace& t) {
    ChangeSummary c;
    const std::size_t n = t.size();
    if (n < 2)
        return c;
    std::size_t i = RunEnd(t, 1, n, t.high(0));
    if (i == n)
        return c;
    c.first = i;
    c.last = i;
    // Eight samples at a time: each byte lane of (current ^ previous) & mask holds the channel's
    // bit where the level changed; shifted down to bit 0, the lanes count changes side by side.
    const std::uint8_t* s = t.samples.data();
    const std::uint8_t m = t.mask;
    const int shift = std::countr_zero(m);
    const std::uint64_t lanes = std::uint64_t{m} * 0x0101010101010101ULL;
    std::size_t count = 0;
    std::size_t k = i + 1;
    while (k + 8 <= n) {
        std::uint64_t sums = 0; // at most 255 per lane before they are added up
        for (int r = 0; r < 255 && k + 8 <= n; ++r, k += 8) {
            std::uint64_t cur;
            std::uint64_t prev;
            std::memcpy(&cur, s + k, 8);
            std::memcpy(&prev, s + k - 1, 8);
            sums += ((cur ^ prev) & lanes) >> shift;
        }
        sums = (sums & 0x00FF00FF00FF00FFULL) + ((sums >> 8) & 0x00FF00FF00FF00FFULL);
        sums = (sums & 0x0000FFFF0000FFFFULL) + ((sums >> 16) & 0x0000FFFF0000FFFFULL);
        count += static_cast<std::size_t>((sums & 0xFFFFFFFFULL) + (sums >> 32));
    }
    for (; k < n; ++k)
        count += ((s[k] ^ s[k - 1]) & m) != 0;
    c.count = count + 1;
    if (count > 0) {
        k = n - 1;
        while (((s[k] ^ s[k - 1]) & m) == 0)
            --k;
        c.last = k;
    }
    return c;
}

} // namespace tralvex
