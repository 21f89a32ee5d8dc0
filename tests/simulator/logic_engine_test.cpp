/*
 * Tests the simulated logic analyser. Each test builds a LogicEngine from a scenario, either a
 * parsed [logic] section or the built-in one. It sends the engine a capture command encoded by
 * LogicCaptureFrame, then checks the returned plan's frame bytes and its readyAt time. The cases
 * cover sample periods in each bus mode, the bus B generator looped back into bus A, triggers,
 * scenario keys and their errors, and the built-in scenario. A last test runs a whole session
 * through the simulated USB instrument. Modes 0 and 1 fill the frame with 1024 one-byte samples;
 * mode 2 fills it with 512 pairs, the A byte first and the B byte second.
 */
#include "logic_engine.h"
#include "scenario.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace tralvex::sim {
namespace {

// Puts a "[logic]" header before the keys and parses them with trailing comments allowed; a bad
// key makes the parser throw ScenarioError, which the bad-key cases depend on.
LogicScenario logicSection(const std::string& keys) {
    return parseLogicScenario(scenarioSection(IniFile::parse("[logic]\n" + keys, IniComments::Trailing), "logic"));
}

// Encodes the settings exactly as the session would send them and passes the raw bytes to the
// engine; an empty optional means the engine made no plan, as happens for a trigger that never
// fires.
std::optional<LogicCapturePlan> capture(LogicEngine& engine, const LogicCaptureSettings& s, double now) {
    CommandBytes cmd = LogicCaptureFrame(s);
    return engine.startCapture(cmd.data(), now);
}

// keep sets keepOutputs, which decides whether bus B holds the generator's last step after the
// pattern ends or returns to b_idle.
LogicCaptureSettings settings(std::uint8_t lanRegim, double periodUs, bool keep = false) {
    LogicCaptureSettings s;
    s.lanRegim = lanRegim;
    s.samplePeriodUs = periodUs;
    s.keepOutputs = keep;
    return s;
}

// Loads the pattern as kBlocksPerFrame consecutive blocks of kBlockSize bytes, in the same order
// as the session's GeneratorBlockFrame writes.
void loadPattern(LogicEngine& engine, const Frame& pattern) {
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block)
        engine.setGeneratorBlock(block, pattern.data() + kBlockSize * block);
}

Frame testPattern() {
    Frame p{};
    // Produces varied bytes that wrap modulo 256; for example i=7 gives 270, stored as 14.
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // Forces the last byte to 0x3A, whose low four bits (0xA) differ from b_idle 0x05, so held
    // outputs can be told apart from released ones.
    p.back() = 0x3A;
    return p;
}

TEST(LogicEngine, PeriodCodesSampleAtTheChosenPeriodInEveryBusMode) {
    struct Case {
        std::uint8_t regim;
        double periodUs; // below 1: the fastest period of the mode
    };
    const Case cases[] = {{0, 0.5}, {1, 0.5}, {2, 0.5}, {0, 1},   {1, 2},    {2, 2},
                          {0, 10},  {1, 20},  {2, 50},  {0, 100}, {1, 2000}, {2, 2000}};
    for (const Case& c : cases) {
        // Converts the period to seconds; the 0.5 marker in the table stands for the mode's
        // fastest period from kLogicFastestPeriodUs.
        double p = (c.periodUs < 1 ? kLogicFastestPeriodUs[c.regim] : c.periodUs) * 1e-6;
        // A0 has 16 samples per period, B0 32; their edges fall halfway between two samples.
        LogicScenario sc;
        // A phase of 360/32 degrees on a 16-sample cycle moves the edges by half a sample.
        sc.busA.add(std::make_shared<ClockSource>(0, 1.0 / (16 * p), 0.5, 360.0 / 32));
        sc.busB.add(std::make_shared<ClockSource>(0, 1.0 / (32 * p), 0.5, 360.0 / 64));
        LogicEngine engine(sc);
        auto plan = capture(engine, settings(c.regim, c.periodUs), 0.0);
        ASSERT_TRUE(plan) << int(c.regim) << " " << c.periodUs;
        // Mode 2 stores two bytes per sample, so a frame holds only 512 samples.
        std::size_t count = c.regim == 2 ? 512 : 1024;
        // readyAt is the time of the last sample, count−1 periods after an order at 0; in mode 0
        // at 10 µs that is 1023 × 10 µs = 10.23 ms.
        EXPECT_NEAR(plan->readyAt, (count - 1) * p, p * 1e-6) << int(c.regim) << " " << c.periodUs;
        int wrong = 0;
        for (std::size_t k = 0; k < count; ++k) {
            std::uint8_t a = c.regim == 2 ? plan->frame[2 * k] : plan->frame[k];
            // Counts a mismatch whenever A0 is not high in the first 8 samples of each 16 or not
            // low in the rest; bus B uses 16 of 32.
            wrong += (a & 1) != (k % 16 < 8 ? 1 : 0);
            if (c.regim == 2)
                wrong += (plan->frame[2 * k + 1] & 1) != (k % 32 < 16 ? 1 : 0);
        }
        EXPECT_EQ(wrong, 0) << int(c.regim) << " " << c.periodUs;
    }
}

TEST(LogicEngine, GeneratorPlaysOnBusBIntoTheLoopbackThenHoldsOrReleases) {
    const Frame pattern = testPattern();
    // The next order comes during the last step, or long after the pattern.
    for (double gap : {0.5e-6, 1.0})
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(keep ? "keep, gap " : "release, gap ") + std::to_string(gap));
            // B0..B3 wired to A0..A3; A4 high, A7 a 1 kHz clock.
            LogicEngine engine(logicSection("loopback=0x0F\na4=high\na7=clock 1000\nb_idle=0x05\n"));
            loadPattern(engine, pattern);

            // The pattern starts with the capture, which starts at the rising edge of A7 at 1 ms.
            auto s = settings(0, 1, keep);
            s.triggerFlags = kLogicTriggerOn | kLogicTriggerRising;
            s.triggerSource = 7;
            // The order comes at 0.4004 ms and A7 next rises at 1 ms.
            auto plan = capture(engine, s, 0.4004e-3);
            ASSERT_TRUE(plan);
            // Subtracting 1023 periods from readyAt gives the first sample. That sample sits at
            // 1.0004 ms because the grid keeps the order's 0.4 µs offset.
            EXPECT_NEAR(plan->readyAt - 1023e-6, 1.0004e-3, 1e-9);
            for (std::size_t i = 0; i < 1024; ++i)
                ASSERT_EQ(plan->frame[i] & 0x1F, (pattern[i] & 0x0F) | 0x10) << i;

            // Captures in the other modes see the outputs held at the last step, or released.
            std::uint8_t after = keep ? pattern.back() : 0x05;
            // A gap of 0.5 µs lands inside the last 1 µs step. In mode 2 the odd bytes are B and
            // the even bytes are A, whose low nibble comes from B.
            auto two = capture(engine, settings(2, 2), plan->readyAt + gap);
            ASSERT_TRUE(two);
            for (std::size_t i = 0; i < 512; ++i) {
                ASSERT_EQ(two->frame[2 * i + 1], after) << i;
                ASSERT_EQ(two->frame[2 * i] & 0x0F, after & 0x0F) << i;
            }
            // Releasing at 10 s returns bus B to b_idle even when keep held it.
            engine.releaseOutputs(10.0);
            auto released = capture(engine, settings(1, 2), 10.0);
            ASSERT_TRUE(released);
            EXPECT_EQ(released->frame[0] & 0x0F, 0x05);
        }

    // Released while the pattern still plays: it plays to its end, then lets go.
    LogicEngine engine(logicSection("loopback=0xFF\nb_idle=0x05\n"));
    loadPattern(engine, pattern);
    auto plan = capture(engine, settings(0, 1, true), 0.0);
    ASSERT_TRUE(plan);
    // A release halfway through does not cut the pattern short, but the capture 1 s after the end
    // sees the idle value.
    engine.releaseOutputs(plan->readyAt / 2);
    auto later = capture(engine, settings(1, 1), plan->readyAt + 1.0);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->frame[0], 0x05);

    // A reset while the generator waits for its trigger (A7 rising at 6 s): the pattern never plays.
    for (bool reset : {false, true}) {
        // A7 carries the 1 Hz trigger clock and is left out of the loopback, hence the 0x7F mask
        // in the comparison.
        LogicEngine waiting(logicSection("loopback=0x7F\na7=clock 1\nb_idle=0x05\n"));
        loadPattern(waiting, pattern);
        auto s = settings(0, 1, true);
        s.triggerFlags = kLogicTriggerOn | kLogicTriggerRising;
        s.triggerSource = 7;
        // The order comes at 5.2 s, so the trigger waits for A7 to rise at 6 s; the cancel at 5.5
        // s comes before that edge.
        ASSERT_TRUE(capture(waiting, s, 5.2));
        if (reset)
            waiting.cancelCapture(5.5);
        auto next = capture(waiting, settings(1, 1), 10.0);
        ASSERT_TRUE(next);
        // Without the cancel, by 10 s the pattern has played and keep holds its last byte; with
        // it, bus B never leaves idle.
        EXPECT_EQ(next->frame[0] & 0x7F, (reset ? 0x05 : pattern.back()) & 0x7F) << reset;
    }
}

// Scenario for the trigger cases; the order comes at 0.1234 ms and samples every 1 µs, so
// samples fall 0.4 µs after each multiple of 1 µs and never on an edge.
constexpr const char* kTriggerScenario = "a0=clock 1000\n"  // rises at every ms, falls 0.5 ms later
                                         "a1=clock 10000\n" // rises every 0.1 ms
                                         "a2=clock 100\n"
                                         "a3=clock 5000000\n"
                                         "a5=low\n"
                                         "bus_b=counter 1000\n" // B counts milliseconds
                                         "loopback=0x40\n";     // A6 is B6

TEST(LogicEngine, TriggersStartTheFrameAtTheirCondition) {
    struct Case {
        const char* what;
        std::uint8_t flags, source, value, care, pulseChannel;
        std::uint16_t pulses;
        double atMs; // when the condition first holds; < 0: never
    };
    const std::uint8_t on = kLogicTriggerOn, mask = kLogicTriggerMask, rising = kLogicTriggerRising;
    // Sources 0..7 are A0..A7 and 8..15 are B0..B7, so 9 is B1 and a pulse channel of 8 is B0. The
    // trigger flag without rising means a falling edge. kLogicTriggerMask compares the care bits
    // with the value, on bus A unless kLogicMaskOnBusB is given. Skip counts use the rising edge
    // with kLogicSkipRising and the falling edge otherwise.
    const Case cases[] = {
        {"rising A0", std::uint8_t(on | rising), 0, 0, 0, 0, 0, 1.0},
        {"falling A0", on, 0, 0, 0, 0, 0, 0.5},
        {"falling B1", on, 9, 0, 0, 0, 0, 4.0},
        {"rising A6, looped back from B6 (count 64)", std::uint8_t(on | rising), 6, 0, 0, 0, 0, 64.0},
        {"mask A: A1 high, A0 low", std::uint8_t(on | mask), 0, 0x02, 0x03, 0, 0, 0.5},
        {"mask B = 0x25", std::uint8_t(on | mask), kLogicMaskOnBusB, 0x25, 0xFF, 0, 0, 37.0},
        {"mask holding at the order", std::uint8_t(on | mask), 0, 0x01, 0x01, 0, 0, 0.1234},
        {"free run", 0, 0, 0, 0, 0, 0, 0.1234},
        {"skip 1 rising A0: the pulse under way does not count", kLogicSkipRising, 0, 0, 0, 0, 1, 1.5},
        {"skip 3 falling A0", 0, 0, 0, 0, 0, 3, 3.0},
        {"skip 12 rising A1, then rising A0", std::uint8_t(on | rising | kLogicSkipRising), 0, 0, 0, 1, 12, 2.0},
        {"skip 1 rising A0, then falling A0: the pulse's own end does not count", std::uint8_t(on | kLogicSkipRising),
         0, 0, 0, 0, 1, 2.5},
        {"skip 2 rising A1, then mask A0 high at once", std::uint8_t(on | mask | kLogicSkipRising), 0, 0x01, 0x01, 1, 2,
         0.35},
        {"skip 2 rising B0", kLogicSkipRising, 0, 0, 0, 8, 2, 4.0},
        {"skip 32767 rising A1 (3.3 s)", kLogicSkipRising, 0, 0, 0, 1, 32767, 3276.85},
        {"edge on a constant channel", std::uint8_t(on | rising), 5, 0, 0, 0, 0, -1},
        {"mask that never holds", std::uint8_t(on | mask), 0, 0x21, 0x21, 0, 0, -1},
        {"skip 32767 pulses of 100 Hz: beyond the search", kLogicSkipRising, 0, 0, 0, 2, 32767, -1},
        {"5 MHz clock watched with a mask that never holds", std::uint8_t(on | mask), 0, 0x28, 0x28, 0, 0, -1},
    };
    const double t0 = 0.1234e-3, p = 1e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicEngine engine(logicSection(kTriggerScenario));
        // Mode 2 at 1 µs, so both buses are in the frame.
        LogicCaptureSettings s = settings(2, 1);
        s.triggerFlags = c.flags;
        s.triggerSource = c.source;
        s.maskValue = c.value;
        s.maskCare = c.care;
        s.pulseChannel = c.pulseChannel;
        s.pulsesToSkip = c.pulses;
        auto plan = capture(engine, s, t0);
        if (c.atMs < 0) {
            EXPECT_FALSE(plan);
            continue;
        }
        ASSERT_TRUE(plan);
        // Expects the first grid point t0 + n·p at or after the condition. The −1e-6 keeps
        // rounding from pushing an exact hit one step late, which matters for the case holding at
        // the order, where n is 0. For rising A0 at 1 ms, (1000 − 123.4) µs gives n = 877, so the
        // first sample is at 1000.4 µs.
        double expected = t0 + std::ceil((c.atMs * 1e-3 - t0) / p - 1e-6) * p;
        EXPECT_NEAR(plan->readyAt - 511 * p, expected, p / 10);
        if ((c.flags & (on | mask)) == on) { // an edge trigger: the first sample is past the edge
            // The first sample is a 16-bit word with A in the low byte and B in the high byte, so
            // a bit index equals the trigger source number.
            std::uint16_t first = static_cast<std::uint16_t>(plan->frame[0] | (plan->frame[1] << 8));
            EXPECT_EQ((first >> c.source) & 1, (c.flags & rising) != 0 ? 1 : 0);
        }
    }
}

TEST(LogicEngine, ScenarioKeysDriveTheBuses) {
    // A1: 250 kHz, a quarter high, 45 degrees ahead: high at every 4th microsecond from 0.
    LogicEngine engine(logicSection("bus_a = value 0xF0\na0 = high\na4 = low\na1 = clock 250000 0.25 45\n"
                                    "b7 = low\nloopback = 0x04\nb_idle = 0x85\n"));
    auto plan = capture(engine, settings(2, 1), 0.0);
    ASSERT_TRUE(plan);
    for (std::size_t k = 0; k < 512; ++k) {
        // The A byte is built as follows. bus_a 0xF0 with a0 high gives 0xF1, and a4 low gives
        // 0xE1. A2 echoes B2, bit 2 of 0x85, giving 0xE5. A1 adds 0x02 on every fourth
        // microsecond.
        ASSERT_EQ(plan->frame[2 * k], 0xE5 | (k % 4 == 0 ? 0x02 : 0)) << k; // A2 follows B2 = idle bit 2
        // B is b_idle 0x85 with b7 forced low, so 0x05.
        ASSERT_EQ(plan->frame[2 * k + 1], 0x05) << k;
    }

    const char* bad[][2] = {
        {"a8", "high"},
        {"a0", "clock"},
        {"a0", "clock -5"},
        {"a0", "clock 1000 1.5"},
        {"a0", "square 1000"},
        {"a0", "clock 1e3 0.5 0 1"},
        {"a0", ""},
        {"bus_a", "counter x"},
        {"bus_b", "value 256"},
        {"bus_a", "high"},
        {"loopback", "2"},
        {"b_idle", "0x1FF"},
    };
    for (const auto& [key, value] : bad) {
        std::string line = std::string(key) + "=" + value;
        try {
            logicSection(line);
            ADD_FAILURE() << line << " was accepted";
        } catch (const ScenarioError& e) {
            // The error text must contain the offending key.
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

TEST(LogicEngine, BuiltInScenarioMovesEveryChannelWithinOneCapture) {
    LogicEngine engine;
    auto plan = capture(engine, settings(2, 20), 0.01);
    ASSERT_TRUE(plan);
    std::uint8_t movedA = 0, movedB = 0;
    for (std::size_t k = 1; k < 512; ++k) {
        // XOR of neighbouring samples sets every bit that changed at least once during the
        // capture.
        movedA |= plan->frame[2 * k] ^ plan->frame[2 * k - 2];
        movedB |= plan->frame[2 * k + 1] ^ plan->frame[2 * k - 1];
    }
    EXPECT_EQ(movedA, 0xFF);
    EXPECT_EQ(movedB, 0xFF);
}

TEST(LogicEngine, SessionReadsTheGeneratorBackThroughTheSimulatedInstrument) {
    testing::SimulatedSession s(parseScenario("[logic]\nloopback=1\n"));
    ASSERT_TRUE(s.session.UsbOpen());
    s.session.UsbReset(false);
    // ReadFrame can return false before the frame is ready, so up to 200 attempts are allowed.
    auto readFrame = [&](Frame& raw) {
        for (int attempt = 0; attempt < 200; ++attempt)
            if (s.session.ReadFrame(raw))
                return true;
        return false;
    };

    const Frame pattern = testPattern();
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block)
        s.session.UsbWrite(GeneratorBlockFrame(block, pattern.data()));
    s.session.UsbWrite(LogicCaptureFrame(settings(0, 100, true)));
    Frame raw{};
    ASSERT_TRUE(readFrame(raw));
    EXPECT_EQ(raw, pattern);

    s.session.UsbWrite(LogicCaptureFrame(settings(2, 2)));
    ASSERT_TRUE(readFrame(raw));
    EXPECT_EQ(raw[0], pattern.back());
    EXPECT_EQ(raw[1], pattern.back());

    // Releases the held outputs through the same command path the instrument receives.
    s.session.UsbWrite(CodeOnlyFrame(cmdReleaseOutputs));
    s.session.UsbWrite(LogicCaptureFrame(settings(2, 2)));
    ASSERT_TRUE(readFrame(raw));
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 0);

    // Nothing moves any more: an edge trigger never fires and the reads time out.
    auto edge = settings(1, 1);
    edge.triggerFlags = kLogicTriggerOn | kLogicTriggerRising;
    s.session.UsbWrite(LogicCaptureFrame(edge));
    Nanos before = s.clock.now();
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(s.session.ReadFrame(raw));
    // Each failed read spends at least DefaultReadTimeout on the simulated clock, so three reads
    // take at least three timeouts.
    EXPECT_GE(s.clock.now() - before, 3 * std::chrono::milliseconds(UsbSession::DefaultReadTimeout));
}

} // namespace
} // namespace tralvex::sim
