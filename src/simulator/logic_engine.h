#pragma once
// The logic half of the simulated instrument: bus A sources, the generator pattern played on
// bus B, the optional loopback from bus B to bus A, period codes and the edge, mask and
// pulse-skip triggers of a logic capture.
//
// Scenario, section [logic]. A [logic] section replaces the built-in set-up; bus A channels it
// does not drive read low.
//   a0..a7 = high | low | clock <Hz> [<duty>] [<phase>]
//            square wave: high for the first <duty> (0..1, default 0.5) of every period; the
//            phase in degrees advances it, as for the analogue sources.
//   b0..b7 = the same for bus B when it is an input (two-bus mode).
//   bus_a, bus_b = counter <Hz>  the bus byte counts up that many times a second, wrapping at 256
//                | value <byte>  a fixed byte, decimal or 0x hex
//            The channel keys take their bits from these whatever the order in the file.
//   loopback = 0 | 1 | 0x<mask>  1 wires B0->A0 ... B7->A7, a 0x mask only its bits (0x0F:
//            B0..B3). A wired An reads the bus B pin instead of its own source. Default 0.
//   uart, spi, i2c, onewire = serial traffic on some channels (protocol_sources.h).
//   b_idle = <byte>  what released generator outputs read as where nothing drives bus B
//            (default 0; 0xFF models pull-ups).
//
// Bus B pins, per bit: the generator pattern while it plays, else a b0..b7 / bus_b source,
// else the outputs still held, else b_idle. In generator mode the pattern plays from the first
// sample of the capture (the trigger sample), one step per sample period; at each step the
// outputs take their byte before the inputs are read, so a looped-back An shows bit n of the
// same step. After the 1024th step the outputs hold it when the order had the keep flag, until
// cmdReleaseOutputs; without the flag they are released. A new capture order ends a pattern
// still playing (the outputs hold the step reached when the keep flag was set). Captures in the
// other modes leave the outputs as they are.
//
// Sampling: sample k of an order received at t0 is taken at t0 + k * period, the period coming
// from the period code and bus mode. The frame holds 1024 samples of bus A, or in the two-bus
// mode 512 pairs (bus A byte, bus B byte), from the start sample on; it is ready when its last
// sample is taken.
//
// Start of the capture: without pulses to skip and without a trigger, sample 0. Pulses to skip
// (N > 0) on channel c (0..7 = A0..A7, 8..15 = B0..B7): a pulse begins with a rising edge when
// the order has 0x10, else with a falling one, and is counted when it ends; pulses already
// under way at the order do not count. The N-th one ends at the "skip sample". With the
// trigger on, the start is then the first sample, from sample 0 or from the skip sample, where
//   mask trigger: (bus & care) == (value & care) on bus A (source 0) or bus B (source 8);
//                 it may hold at sample 0 or at the skip sample itself;
//   edge trigger: the channel in the source byte (0..15) differs from the sample before and is
//                 now high (rising) or low (falling); edges before or inside the skipped
//                 pulses never count.
// With the trigger off the start is the skip sample (or 0). The instrument looks at most
// kTriggerSearchSeconds ahead and at most kTriggerSearchLooks changes of the watched channels;
// past either the trigger never fires: no frame, reads time out as on hardware.

#include "logic_sources.h"
#include "usb_cmd.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tralvex::sim {

struct LogicScenario {
    LogicBus busA;
    LogicBus busB;             // sources on bus B pins (seen when the generator does not play)
    std::uint8_t loopback = 0; // bit n set: bus B pin n wired to bus A input n
    std::uint8_t busBIdle = 0; // released outputs with nothing else on the pin read this

    // UART, SPI, I2C and 1-Wire traffic on bus A; a counter and three clocks on bus B.
    static LogicScenario builtIn();
};

// Keys and values of one scenario section; a key given twice keeps its last value.
using IniSection = std::map<std::string, std::string>;

// Reads the [logic] section of a scenario file; throws ScenarioError on a bad key or value.
LogicScenario parseLogicScenario(const IniSection& section);

struct LogicCapturePlan {
    double readyAt = 0.0; // seconds on the instrument's clock when the whole frame is held
    Frame frame{};
};

// The instrument's logic state: the generator pattern, its outputs, and the capture orders.
class LogicEngine {
public:
    static constexpr double kTriggerSearchSeconds = 60.0;
    static constexpr std::uint64_t kTriggerSearchLooks = 2'000'000;

    explicit LogicEngine(LogicScenario scenario = LogicScenario::builtIn());

    void setGeneratorBlock(std::uint8_t block, const std::uint8_t* data128);
    void releaseOutputs(double now);
    // A USB reset at `now`: the capture order is dropped, a pattern waiting for its trigger never
    // plays and one playing stops where it is (held only under the keep flag).
    void cancelCapture(double now);
    // A cmdLogicCapture (11 bytes) accepted at `now`: when its frame is complete and what it
    // holds, or nothing when its trigger never fires.
    std::optional<LogicCapturePlan> startCapture(const std::uint8_t* command11, double now);

private:
    // The generator playing a pattern from `start`, one step per `period`.
    struct Playback {
        double start = 0.0;
        double period = 0.0;
        bool keep = false;
        Frame pattern{};
    };
    struct Trigger; // the decoded conditions of one order

    // Folds a finished playback (or with `cut`, one still playing) into the held state.
    void settle(double now, bool cut);
    // The sources of bus A and of bus B behind some of the 16 channels (A low byte, B high).
    struct Sources {
        std::uint8_t a, b;
    };
    Sources sourcesOf(std::uint16_t watched) const;
    // Bus B pins and bus A inputs at t while no pattern plays, worked out from the sources
    // given only (the others read low).
    std::uint8_t pinsB(double t, std::uint8_t sources = 0xFF) const;
    std::uint8_t inputsA(double t, std::uint8_t pinsB, std::uint8_t sources = 0xFF) const;
    // Both buses at t, right on the channels in `watched` at least.
    std::uint16_t buses(double t, std::uint16_t watched) const;
    // Next time any of the 16 channels in `watched` may change.
    double nextChange(double t, std::uint16_t watched) const;
    std::optional<std::uint64_t> findStart(const Trigger& trigger, double t0, double period) const;

    LogicScenario scenario_;
    std::array<std::uint8_t, kFrameSize> pattern_{};
    bool held_ = false; // the outputs hold heldValue_
    std::uint8_t heldValue_ = 0;
    std::optional<Playback> playback_;
};

} // namespace tralvex::sim
