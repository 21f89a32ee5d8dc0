/*
 * Counts edges and measures run lengths for each bit of a one-byte-per-sample stream, then turns
 * the results into display strings. ComputeBusStatistics makes a single pass, XOR-ing neighbouring
 * samples to find which of the eight bits toggled. Each run between two edges of a bit goes into a
 * Runs accumulator for pulses or pauses. Sample counts are then scaled by the period into µs and
 * the frequency is derived from them. FormatChannelStatistics picks the units and decimals through
 * the helpers in the anonymous namespace.
 */
#include "logic_statistics.h"

#include <algorithm>
#include <cstdio>

namespace tralvex::logic {

namespace {

constexpr double kNoMinimum = 1000000; // in samples: no run seen yet

// Accumulates run lengths in samples. min starts at kNoMinimum so the first add replaces it, and
// finish maps an untouched min back to 0.
struct Runs {
    double min = kNoMinimum, max = 0, sum = 0;
    int number = 0;
    void add(double d) {
        min = std::min(min, d);
        max = std::max(max, d);
        sum += d;
        ++number;
    }
};

std::string format(const char* f, double v, const char* unit) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return std::string(buf) + unit;
}

const char* meanFormat(double v) {
    return v > 1000 ? "%5.0f" : v > 100 ? "%5.1f" : "%5.2f";
}

// Minimum and maximum take their decimals from the mean of their kind.
const char* extremeFormat(double v, double mean) {
    // Example: a mean of 150 and a minimum of 40 both use '%5.1f'. All three values of a kind
    // share one decimal count unless the value itself passes 1000.
    return v > 1000 ? "%5.0f" : mean > 100 ? "%5.1f" : "%5.2f";
}

void formatDurations(double min, double max, double mean, std::string& tMin, std::string& tMax, std::string& tMean) {
    // Scaling by 0.001 turns µs into ms once the mean exceeds 2000 µs. Min and max follow the
    // mean's unit even when they alone would stay in µs.
    bool ms = mean > 2000;
    double k = ms ? 0.001 : 1.0;
    const char* unit = ms ? " мс" : " мкс";
    tMin = format(extremeFormat(min * k, mean * k), min * k, unit);
    tMax = format(extremeFormat(max * k, mean * k), max * k, unit);
    tMean = format(meanFormat(mean * k), mean * k, unit);
}

} // namespace

BusStatistics ComputeBusStatistics(const std::uint8_t* samples, std::size_t count, double periodUs) {
    BusStatistics out{};
    std::array<Runs, 8> pulses{}, pauses{};
    std::array<std::size_t, 8> lastEdge{};
    for (std::size_t i = 1; i < count; ++i) {
        unsigned changed = samples[i] ^ samples[i - 1];
        // The changed != 0 test ends the loop at once for samples where no bit toggled.
        for (int b = 0; changed != 0 && b < 8; ++b) {
            if (((changed >> b) & 1u) == 0)
                continue;
            bool high = ((samples[i] >> b) & 1u) != 0;
            ++(high ? out[b].rising : out[b].falling);
            // lastEdge of 0 means no edge yet, and no edge can sit at index 0 because i starts at
            // 1. So a run is recorded only between two edges: a rising edge closes a pause (low
            // run), a falling edge closes a pulse.
            if (lastEdge[b] > 0)
                (high ? pauses[b] : pulses[b]).add(static_cast<double>(i - lastEdge[b]));
            lastEdge[b] = i;
        }
    }
    for (int b = 0; b < 8; ++b) {
        ChannelStatistics& c = out[b];
        auto finish = [periodUs](const Runs& r, double& min, double& max, double& mean) {
            min = (r.min == kNoMinimum ? 0 : r.min) * periodUs;
            max = r.max * periodUs;
            mean = r.number > 0 ? r.sum / r.number * periodUs : 0;
        };
        finish(pulses[b], c.pulseMin, c.pulseMax, c.pulseMean);
        finish(pauses[b], c.pauseMin, c.pauseMax, c.pauseMean);
        double cycle = c.pulseMean + c.pauseMean;
        // Cycle is in µs, so 1000 / cycle gives kHz: a mean pulse of 3 µs and a mean pause of 2 µs
        // give 200 kHz. Both kinds need at least one complete run.
        c.frequency = pulses[b].number > 0 && pauses[b].number > 0 && cycle != 0 ? 1000 / cycle : 0;
    }
    return out;
}

ChannelStatisticsTexts FormatChannelStatistics(const ChannelStatistics& c) {
    ChannelStatisticsTexts t;
    t.rising = std::to_string(c.rising);
    t.falling = std::to_string(c.falling);
    formatDurations(c.pulseMin, c.pulseMax, c.pulseMean, t.pulseMin, t.pulseMax, t.pulseMean);
    formatDurations(c.pauseMin, c.pauseMax, c.pauseMean, t.pauseMin, t.pauseMax, t.pauseMean);
    // Below 0.9 kHz the value is shown in Hz: 0.5 kHz becomes 500 Гц, printed with '%5.1f'.
    bool hz = c.frequency < 0.9;
    double f = hz ? c.frequency * 1000 : c.frequency;
    t.frequency = format(meanFormat(f), f, hz ? " Гц" : " кГц");
    return t;
}

} // namespace tralvex::logic
