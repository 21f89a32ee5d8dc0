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
    // Counting changes between the first and the last is a straight pass the compiler vectorises;
    // it beats skipping runs once the clock toggles every few samples.
    const std::uint8_t* s = t.samples.data();
    const std::uint8_t m = t.mask;
    std::size_t count = 0;
    for (std::size_t k = i + 1; k < n; ++k)
        count += ((s[k] ^ s[k - 1]) & m) != 0;
    c.count = count + 1;
    if (count > 0) {
        std::size_t k = n - 1;
        while (((s[k] ^ s[k - 1]) & m) == 0)
            --k;
        c.last = k;
    }
    return c;
}

} // namespace tralvex
