#pragma once
// What is wired to the logic inputs of the simulated instrument: sources that drive some
// channels of a bus as functions of time, and the bus that combines them. Sources are
// immutable and shared between copies of a scenario.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tralvex::sim {

constexpr double kNever = std::numeric_limits<double>::infinity();

// One thing connected to a bus. It drives the channels in channels() (bit n = channel n) and
// can say when its levels may change next, so a trigger search can jump from change to
// change instead of visiting every sample. Protocol traffic (UART, SPI, I2C, 1-Wire byte
// streams) fits here as further kinds driving one or several channels.
class LogicSource {
public:
    explicit LogicSource(std::uint8_t channels) : channels_(channels) {}
    virtual ~LogicSource() = default;

    std::uint8_t channels() const { return channels_; }
    // Levels at time t (seconds on the instrument's clock), bit n = channel n. Bits outside
    // channels() are ignored by the bus.
    virtual std::uint8_t levelsAt(double t) const = 0;
    // A time after t before which none of the levels changes: the next edge, or any earlier
    // moment (an answer too early only costs a look); kNever when nothing changes any more.
    virtual double nextChangeAfter(double t) const = 0;

private:
    std::uint8_t channels_;
};

using LogicSourcePtr = std::shared_ptr<const LogicSource>;

// Fixed levels on some channels ("high", "low", "value 0x5A").
class ConstantSource final : public LogicSource {
public:
    ConstantSource(std::uint8_t channels, std::uint8_t levels) : LogicSource(channels), levels_(levels) {}
    std::uint8_t levelsAt(double) const override { return levels_; }
    double nextChangeAfter(double) const override { return kNever; }

private:
    std::uint8_t levels_;
};

// A square wave on one channel: high for the first `duty` of every period, the period
// starting when frequency * t + phase / 360 is a whole number (the analogue sources' rule).
class ClockSource final : public LogicSource {
public:
    ClockSource(int channel, double frequency, double duty = 0.5, double phaseDegrees = 0.0);
    std::uint8_t levelsAt(double t) const override;
    double nextChangeAfter(double t) const override;

private:
    double frequency_;
    double duty_;
    double phaseCycles_;
};

// The bus value counting up by one `rate` times per second, wrapping at 256; zero at t = 0.
class CounterSource final : public LogicSource {
public:
    explicit CounterSource(double rate) : LogicSource(0xFF), rate_(rate) {}
    std::uint8_t levelsAt(double t) const override;
    double nextChangeAfter(double t) const override;

private:
    double rate_;
};

// Eight channels and what drives them. A source added later takes its channels from the
// earlier ones; channels nobody drives read low.
class LogicBus {
public:
    void add(LogicSourcePtr source);
    std::uint8_t driven() const { return driven_; }
    // Levels of the sources that drive any of `channels` (others read low).
    std::uint8_t levelsAt(double t, std::uint8_t channels = 0xFF) const;
    // The next change of the sources that drive any of `channels`.
    double nextChangeAfter(double t, std::uint8_t channels = 0xFF) const;

private:
    struct Part {
        LogicSourcePtr source;
        std::uint8_t mask;
    };
    std::vector<Part> parts_;
    std::uint8_t driven_ = 0;
};

// Scenario texts. One channel: "high", "low", "clock <Hz> [<duty 0..1>] [<phase degrees>]".
// A whole bus: "counter <Hz>", "value <byte>" (decimal or 0x hex). `key` names the scenario key
// in the Russian error text of the ScenarioError thrown for anything else.
LogicSourcePtr parseChannelSource(int channel, const std::string& text, const std::string& key);
LogicSourcePtr parseBusSource(const std::string& text, const std::string& key);
// A byte: decimal or 0x hex, 0..255; throws ScenarioError naming the key.
std::uint8_t parseLogicByte(const std::string& text, const std::string& key);

} // namespace tralvex::sim
