#pragma once
// The logic page's data: the two bus buffers with the main diagram and the patch area, the
// sample periods, the bus B role, the time window of the lane chart and the search and
// generator state. The main window owns one LogicState and passes it by reference; every
// operation of this folder is a function over it, so the rules run without a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tralvex::logic {

constexpr std::size_t kBusBufferSize = 103425;    // one byte per sample, bit n = channel n
constexpr std::size_t kMainDiagramLimit = 102400; // the main diagram never reaches the patch area
constexpr std::size_t kPatchAreaStart = 102400;
constexpr std::size_t kPatternSteps = 1024; // generator pattern: BusBSamples[0..1023]
constexpr std::size_t kCaptureSamples = 1024;
constexpr std::size_t kChannels = 16; // A0..A7, B0..B7

// The period every logic period starts with: the fastest one of the generator mode.
constexpr double kInitialLogicPeriodUs = 0.5833333333333334;

using BusBuffer = std::array<std::uint8_t, kBusBufferSize>;

// Bus B role; the numbers travel in the capture command and the data file.
enum LanRegimValue : std::uint8_t { kBusBGenerator = 0, kBusBUnused = 1, kBusBInput = 2 };

// Where a drawn run of samples lies in time: sample i of the run is buffer[first + i] at
// startUs + i * periodUs. Times are kept in microseconds; the chart divides them by the axis
// divisor, so a unit switch never rescales stored values.
struct LogicTrace {
    std::size_t first = 0;
    std::size_t count = 0;
    double startUs = 0.0;
    double periodUs = kInitialLogicPeriodUs;

    bool empty() const { return count == 0; }
    double timeUs(std::size_t i) const { return startUs + static_cast<double>(i) * periodUs; }
    double lastUs() const { return count == 0 ? 0.0 : timeUs(count - 1); }
};

// The horizontal axis of the lane chart: the window shown, in axis units (µs, or ms when the
// selected period is 100 µs or more), and the magnification state.
struct LogicTimeAxis {
    bool inMs = false; // the axis title reads "Время, мс"
    double lo = 0.0;
    double hi = 127 * kInitialLogicPeriodUs;
    int SelectedTimeScale = 1;
    int AppliedTimeScale = 1;

    double divisor() const { return inMs ? 1000.0 : 1.0; }
    double width() const { return hi - lo; }
};

struct LogicState {
    BusBuffer BusASamples{};
    BusBuffer BusBSamples{};
    std::size_t BusASampleCount = 0;
    std::size_t BusBSampleCount = kPatternSteps; // the generator pattern is drawn from the start
    std::uint8_t LanRegim = kBusBGenerator;
    int LastLANTimeTag = 0; // Tag of the period button last clicked

    double GeneratorSamplePeriod = kInitialLogicPeriodUs; // chosen with the period buttons
    double RunSamplePeriod = kInitialLogicPeriodUs;       // latched when a capture starts
    double LogicSamplePeriod = kInitialLogicPeriodUs;     // period of the main diagram
    double PatchSamplePeriod = kInitialLogicPeriodUs;     // period of the pending patch
    // Bus B's trace as last drawn from a capture; the generator pattern is drawn at
    // GeneratorSamplePeriod instead. In the unused-bus mode it keeps what it last showed.
    double busBTracePeriod = kInitialLogicPeriodUs;

    // A patch is pending while patchCount > 0: samples from kPatchAreaStart, bus B too when it
    // was captured in the two-bus mode.
    std::size_t patchCount = 0;
    double patchStartUs = 0.0;
    bool patchHasBusB = false;

    std::uint8_t TriggerMaskValue = 0;
    std::uint8_t TriggerMaskCare = 0;

    LogicTimeAxis axis;

    std::uint8_t SearchValue = 0;
    long LastFoundIndex = -1;

    std::array<std::uint8_t, kPatternSteps> GeneratorClipboard{};
    std::size_t GeneratorClipboardLength = 0;

    // Traces as the chart draws them (series 0, 8, 16 and 24 and their siblings).
    LogicTrace busATrace() const;
    LogicTrace busBTrace() const;
    LogicTrace patchTrace() const; // bus A and, with patchHasBusB, bus B
    double busBPeriod() const;     // the period of bus B's samples as they are drawn
};

// The end of all data shown, in axis units: the largest last time over the main and patch
// traces of both buses (an empty trace counts as 0).
double LogicDataEnd(const LogicState& s);

} // namespace tralvex::logic
