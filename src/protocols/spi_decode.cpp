/*
 * Decodes SPI bytes by following SCK edges from the marker. MISO and MOSI are sampled at each
 * sampling edge, eight bits per byte in the chosen bit order.
 */
#include "spi.h"

namespace tralvex {

namespace {
bool LevelAt(const LogicTrace& t, std::size_t i) {
    return i < t.size() && t.high(i);
}
} // namespace

std::vector<SpiByte> SpiDecode(const LogicTrace& sck, const LogicTrace& miso, const LogicTrace& mosi,
                               std::size_t startSample, const SpiOptions& options, std::size_t rowLimit) {
    std::vector<SpiByte> out;
    const std::size_t n = sck.size();
    // At least one sample after the marker is needed to see an edge.
    if (n < 2 || startSample >= n - 1 || rowLimit == 0)
        return out;
    // The mean half period covers the whole trace, not only what follows the marker.
    const double half = SummariseChanges(sck).meanRun() * sck.period;
    const bool onRising = SpiSamplesOnRising(options);

    SpiByte byte;
    int bit = 0;
    std::size_t i = startSample + 1;
    // Tracks SCK's current level; each RunEnd returns the next sample where it changes.
    bool level = sck.high(i - 1);
    while ((i = RunEnd(sck, i, n, level)) < n) {
        level = !level;
        if (level == onRising) {
            if (bit == 0) {
                byte.sample = i;
                // Example: edge at sample 500, 1 µs period and a 4 µs mean half period give 496
                // µs.
                byte.time = static_cast<double>(i) * sck.period - half;
            }
            const int shift = options.lsbFirst ? bit : 7 - bit;
            byte.miso |= static_cast<std::uint8_t>(LevelAt(miso, i) << shift);
            byte.mosi |= static_cast<std::uint8_t>(LevelAt(mosi, i) << shift);
            if (++bit == 8) {
                out.push_back(byte);
                if (out.size() >= rowLimit)
                    break;
                byte = SpiByte{};
                bit = 0;
            }
        }
        // Searching resumes after the edge sample, since RunEnd compares against the new level.
        ++i;
    }
    return out;
}

} // namespace tralvex
