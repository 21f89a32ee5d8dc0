/*
 * Simulates the logic-analyser side: bus A and bus B sources from a scenario, a loopback mask, an
 * idle level for B, and a generator pattern written block by block. startCapture decodes an order
 * and finds the trigger by jumping between changes of only the watched channels, not by testing
 * every sample. It then samples the frame and, in mode 0, plays the pattern onto bus B. settle
 * applies a finished or cut playback to the held output level that pinsB shows on undriven B
 * lines. releaseOutputs, cancelCapture and each new capture go through settle.
 */
#include "logic_engine.h"

#include "protocol_sources.h"
#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tralvex::sim {

namespace {

// The generator pattern has one step per frame byte.
constexpr std::size_t kPatternSteps = kFrameSize;

// "a0".."a7" or "b0".."b7": the bus letter and the channel.
bool channelKey(const std::string& key, char& bus, int& channel) {
    if (key.size() != 2 || (key[0] != 'a' && key[0] != 'b') || key[1] < '0' || key[1] > '7')
        return false;
    bus = key[0];
    channel = key[1] - '0';
    return true;
}

std::uint8_t lowByte(unsigned v) {
    return static_cast<std::uint8_t>(v & 0xFFu);
}

} // namespace

// Decodes bytes 4 to 10 of a logic order: the flags, the edge channel, the mask value and care
// bits, the pulse channel and a big-endian pulse count. Channel bits index the word from buses(),
// with A in the low byte and B in the high byte.
struct LogicEngine::Trigger {
    bool on = false;
    bool mask = false;
    bool rising = false;
    std::uint16_t edgeBit = 0; // edge trigger: the channel, as a bit of buses()
    std::uint16_t care = 0;    // mask trigger: the bits that must match, of buses()
    std::uint16_t value = 0;
    std::uint16_t pulseBit = 0; // pulses to skip: the channel, as a bit of buses()
    bool pulseRising = false;
    unsigned pulses = 0;

    explicit Trigger(const std::uint8_t* cmd) {
        std::uint8_t flags = cmd[4];
        on = (flags & kLogicTriggerOn) != 0;
        mask = (flags & kLogicTriggerMask) != 0;
        rising = (flags & kLogicTriggerRising) != 0;
        // The low nibble of byte 5 gives a channel from 0 to 15. The same byte at or above
        // kLogicMaskOnBusB moves the mask to bus B, and value is masked by care, so bits outside
        // care never matter.
        edgeBit = static_cast<std::uint16_t>(1u << (cmd[5] & 15u));
        int shift = cmd[5] >= kLogicMaskOnBusB ? 8 : 0;
        care = static_cast<std::uint16_t>(cmd[7] << shift);
        value = static_cast<std::uint16_t>((cmd[6] & cmd[7]) << shift);
        pulseBit = static_cast<std::uint16_t>(1u << (cmd[8] & 15u));
        pulseRising = (flags & kLogicSkipRising) != 0;
        pulses = (static_cast<unsigned>(cmd[9]) << 8) | cmd[10];
    }

    std::uint16_t watched() const { return !on ? 0 : mask ? care : edgeBit; }

    // Does sample `now` start the capture, `before` being the sample ahead of it? Where no
    // earlier sample may count (the order itself, the end of the skipped pulses) both are the same.
    bool fires(std::uint16_t before, std::uint16_t now) const {
        if (!on)
            return true;
        if (mask)
            return (now & care) == value;
        // With before equal to now this never fires, so an edge trigger cannot fire on the first
        // sample or at the end of the skipped pulses.
        return ((before ^ now) & edgeBit) != 0 && ((now & edgeBit) != 0) == rising;
    }
};

LogicScenario LogicScenario::builtIn() {
    LogicScenario s;
    for (const LogicSourcePtr& traffic : builtInProtocolSources())
        s.busA.add(traffic);
    s.busB.add(std::make_shared<CounterSource>(50000.0));
    s.busB.add(std::make_shared<ClockSource>(0, 500000.0));
    s.busB.add(std::make_shared<ClockSource>(1, 100000.0, 0.25));
    s.busB.add(std::make_shared<ClockSource>(2, 20000.0, 0.5, 90.0));
    return s;
}

// Two passes are used because std::map visits keys in sorted order. The first pass adds the
// bus-wide sources and throws on any unknown key. The second adds the channel and protocol sources
// on top of them. loopback "1" means the mask 0xFF.
LogicScenario parseLogicScenario(const IniSection& section) {
    LogicScenario s;
    char bus = 0;
    int channel = 0;
    // Bus-wide sources first, so that channel keys take their bits whatever the order.
    for (const auto& [key, value] : section) {
        if (key == "bus_a")
            s.busA.add(parseBusSource(value, key));
        else if (key == "bus_b")
            s.busB.add(parseBusSource(value, key));
        else if (key == "loopback") {
            if (value == "0" || value == "1")
                s.loopback = value == "1" ? 0xFF : 0x00;
            else if (value.rfind("0x", 0) == 0 || value.rfind("0X", 0) == 0)
                s.loopback = parseLogicByte(value, key);
            else
                throw ScenarioError("Сценарий, раздел [logic]: loopback = 0, 1 или маска линий 0x00..0xFF.");
        } else if (key == "b_idle")
            s.busBIdle = parseLogicByte(value, key);
        else if (!channelKey(key, bus, channel) && !parseProtocolSource(key, value))
            throw ScenarioError("Сценарий, раздел [logic]: неизвестный ключ " + key + ".");
    }
    for (const auto& [key, value] : section) {
        if (channelKey(key, bus, channel))
            (bus == 'a' ? s.busA : s.busB).add(parseChannelSource(channel, value, key));
        else if (auto traffic = parseProtocolSource(key, value))
            (traffic->bus == 'a' ? s.busA : s.busB).add(traffic->source);
    }
    return s;
}

LogicEngine::LogicEngine(LogicScenario scenario) : scenario_(std::move(scenario)) {}

// The block number is masked to 0 to 7, so block 9 overwrites block 1.
void LogicEngine::setGeneratorBlock(std::uint8_t block, const std::uint8_t* data128) {
    std::memcpy(pattern_.data() + kBlockSize * (block & 7u), data128, kBlockSize);
}

// Once the pattern's end has passed, its last step becomes the held level if keep was set. With
// cut, an unfinished pattern stops at its current step. Starting at 0 with a 1 µs period, cutting
// at 2.5 µs holds step 2. Without cut, an unfinished pattern is left playing.
void LogicEngine::settle(double now, bool cut) {
    if (!playback_)
        return;
    const Playback& p = *playback_;
    double end = p.start + static_cast<double>(kPatternSteps) * p.period;
    if (now >= end) {
        held_ = p.keep;
        heldValue_ = p.pattern[kPatternSteps - 1];
    } else if (!cut) {
        return;
    } else if (now >= p.start) {
        auto step = std::min<std::size_t>(static_cast<std::size_t>((now - p.start) / p.period), kPatternSteps - 1);
        held_ = p.keep;
        heldValue_ = p.pattern[step];
    } // a pattern that never started leaves the outputs as they were
    playback_.reset();
}

// A finished pattern is applied first, and then any held level is dropped, whatever keep said.
void LogicEngine::releaseOutputs(double now) {
    settle(now, false);
    held_ = false;
    // A pattern still playing belongs to a frame already promised: it plays on, then lets go.
    if (playback_)
        playback_->keep = false;
}

void LogicEngine::cancelCapture(double now) {
    settle(now, true);
}

// Splits the watched bits into the bus-A and bus-B sources that must be worked out. A looped-back
// A bit is read from B's pins, so it moves to the B set. With loopback 0x0F and watched 0x0103, a
// is 0 and b is 0x03.
LogicEngine::Sources LogicEngine::sourcesOf(std::uint16_t watched) const {
    std::uint8_t a = lowByte(watched);
    std::uint8_t loop = scenario_.loopback;
    return {static_cast<std::uint8_t>(a & ~loop), static_cast<std::uint8_t>((watched >> 8) | (a & loop))};
}

std::uint8_t LogicEngine::pinsB(double t, std::uint8_t sources) const {
    std::uint8_t driven = scenario_.busB.driven();
    std::uint8_t rest = held_ ? heldValue_ : scenario_.busBIdle;
    return static_cast<std::uint8_t>(scenario_.busB.levelsAt(t, sources) | (rest & ~driven));
}

// Looped-back A lines read B's pins instead of their own sources.
std::uint8_t LogicEngine::inputsA(double t, std::uint8_t pins, std::uint8_t sources) const {
    std::uint8_t loop = scenario_.loopback;
    return static_cast<std::uint8_t>((scenario_.busA.levelsAt(t, sources) & ~loop) | (pins & loop));
}

std::uint16_t LogicEngine::buses(double t, std::uint16_t watched) const {
    Sources s = sourcesOf(watched);
    std::uint8_t b = pinsB(t, s.b);
    return static_cast<std::uint16_t>(inputsA(t, b, s.a) | (b << 8));
}

// Returns the earliest next change among the needed sources, or kNever when none is watched or
// none will change.
double LogicEngine::nextChange(double t, std::uint16_t watched) const {
    Sources s = sourcesOf(watched);
    double next = kNever;
    if (s.a != 0)
        next = scenario_.busA.nextChangeAfter(t, s.a);
    if (s.b != 0)
        next = std::min(next, scenario_.busB.nextChangeAfter(t, s.b));
    return next;
}

// Returns the index of the first captured sample counted from t0, or nothing when no start is
// found within the search limits. When pulses are not skipped, sample 0 starts the capture if the
// condition already holds; this happens when the trigger is off or the mask already matches.
std::optional<std::uint64_t> LogicEngine::findStart(const Trigger& trigger, double t0, double period) const {
    auto at = [&](std::uint64_t k) { return t0 + static_cast<double>(k) * period; };
    bool skipping = trigger.pulses > 0;
    // Only the channels the conditions look at are worked out.
    auto watched = static_cast<std::uint16_t>((skipping ? trigger.pulseBit : 0) | trigger.watched());
    std::uint16_t previous = buses(t0, watched);
    if (!skipping && trigger.fires(previous, previous))
        return 0;
    const auto lastSample = static_cast<std::uint64_t>(LogicEngine::kTriggerSearchSeconds / period);
    unsigned counted = 0;
    bool inPulse = false;
    std::uint64_t k = 0;
    // Between two looks no watched channel changes, so the samples skipped equal the last one.
    for (std::uint64_t look = 0; look < kTriggerSearchLooks; ++look) {
        double change = nextChange(at(k), skipping ? trigger.pulseBit : trigger.watched());
        if (change == kNever)
            return std::nullopt;
        // Rounded down a little: a look too early costs one more look, one too late a lost edge.
        double index = std::ceil((change - t0) / period - 1e-6);
        if (index > static_cast<double>(lastSample))
            return std::nullopt;
        // The search always moves at least one sample on. A change at 3.4 µs with t0 at 0 and a 1
        // µs period gives index 4, the first sample at or after the change.
        k = std::max(k + 1, static_cast<std::uint64_t>(std::max(index, 0.0)));
        std::uint16_t current = buses(at(k), watched);
        // A pulse starts at an edge in the pulseRising direction and ends at the opposite edge.
        // Once the count is reached, only the current sample is tested. If that fails, later looks
        // go on with the main trigger's channels.
        if (skipping) {
            std::uint16_t level = current & trigger.pulseBit;
            if (level != (previous & trigger.pulseBit)) {
                if ((level != 0) == trigger.pulseRising)
                    inPulse = true;
                else if (inPulse) {
                    inPulse = false;
                    if (++counted == trigger.pulses) {
                        skipping = false;
                        if (trigger.fires(current, current))
                            return k;
                    }
                }
            }
        } else if (trigger.fires(previous, current)) {
            return k;
        }
        previous = current;
    }
    return std::nullopt;
}

std::optional<LogicCapturePlan> LogicEngine::startCapture(const std::uint8_t* cmd, double now) {
    settle(now, true);
    // Mode 0 drives bus B from the generator pattern. Mode 1 samples bus A alone. Mode 2 stores A
    // and B bytes interleaved, so it takes half as many samples.
    std::uint8_t mode = cmd[1] & 0x0Fu;
    std::uint8_t regim = mode <= 2 ? mode : 1; // an unknown mode samples bus A only
    bool keep = (cmd[1] & kLogicKeepOutputs) != 0;
    // The period code is converted from microseconds to seconds.
    double period = LogicPeriodFromCode(cmd[2], cmd[3], regim) * 1e-6;

    auto start = findStart(Trigger(cmd), now, period);
    if (!start)
        return std::nullopt;

    LogicCapturePlan plan;
    std::size_t count = regim == 2 ? kFrameSize / 2 : kFrameSize;
    for (std::size_t i = 0; i < count; ++i) {
        double t = now + static_cast<double>(*start + i) * period;
        // In mode 0, bus B's pins are the pattern step itself, and A sees them wherever loopback
        // is set.
        std::uint8_t b = regim == 0 ? pattern_[i] : pinsB(t);
        std::uint8_t a = inputsA(t, b);
        if (regim == 2) {
            plan.frame[2 * i] = a;
            plan.frame[2 * i + 1] = b;
        } else {
            plan.frame[i] = a;
        }
    }
    // The plan is ready at the time of the last captured sample.
    plan.readyAt = now + static_cast<double>(*start + count - 1) * period;
    if (regim == 0)
        playback_ = Playback{now + static_cast<double>(*start) * period, period, keep, pattern_};
    return plan;
}

} // namespace tralvex::sim
