/*
 * Drives a simulated instrument through SimulatedSession's USB calls and checks what comes back.
 * It covers analog frames in the 8- and 10-bit layouts turned into volts with the scenario's
 * conversion table, capture and recorder timing on the session clock, trigger start points, a
 * silent trigger, a stalled stream, the stored calibration table, paced USB transfers, and a
 * firmware update run through the loader. Helpers build DC scenarios, unpack frames into 16-bit
 * samples, send one capture and poll for it, and repeat the update sequence the same way each
 * time.
 */
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tralvex::sim {
namespace {

using tralvex::testing::SimulatedSession;
using namespace std::chrono_literals;

Scenario dcScenario(double voltsA, double voltsB) {
    Scenario sc = Scenario::builtIn();
    // Both channels are set to DC, with the requested level in the fourth field.
    sc.channelA = {Waveform::Dc, 0, 0, voltsA, 0, 0.5, 0};
    sc.channelB = {Waveform::Dc, 0, 0, voltsB, 0, 0.5, 0};
    return sc;
}

// Raw 16-bit samples of a frame in the layout of the ADC width and channel set.
std::vector<std::uint16_t> rawSamples(const Frame& f, bool adc8Bit) {
    std::vector<std::uint16_t> out;
    // 8-bit frames move each byte into the high byte, so both layouts end on the same 16-bit
    // scale. 10-bit frames are 512 little-endian pairs.
    if (adc8Bit)
        for (std::uint8_t b : f)
            out.push_back(static_cast<std::uint16_t>(b << 8));
    else
        for (std::size_t i = 0; i < 512; ++i)
            out.push_back(static_cast<std::uint16_t>(f[2 * i] | (f[2 * i + 1] << 8)));
    return out;
}

// Takes one free-running capture and returns it.
Frame capture(SimulatedSession& s, const AnalogCaptureSettings& settings, std::optional<AnalogTrigger> trigger = {}) {
    // The frame is polled up to 1000 times. If none arrives, the failure is recorded and the
    // all-zero frame is still returned, so the caller's checks then fail on it.
    s.session.UsbWrite(AnalogCaptureFrame(settings, trigger));
    Frame raw{};
    for (int attempt = 0; attempt < 1000; ++attempt)
        if (s.session.ReadFrame(raw))
            return raw;
    ADD_FAILURE() << "no frame";
    return raw;
}

TEST(Instrument, AnalogFramesInEveryLayoutCarryTheLevelThroughTheInstrumentsOwnConversion) {
    const double va = 1.0, vb = -0.5;
    struct Case {
        bool adc8Bit, onA, onB, x10;
    };
    const Case cases[] = {{true, true, false, false}, {true, true, true, true},   {false, true, false, true},
                          {false, true, true, false}, {false, false, true, true}, {true, false, true, false}};
    for (const Case& c : cases) {
        SimulatedSession s(dcScenario(va, vb));
        ASSERT_TRUE(s.session.UsbOpen());
        s.session.UsbReset(c.adc8Bit);
        Frame raw = capture(s, {c.onA, c.onB, c.x10, c.x10, 10'000.0});
        auto samples = rawSamples(raw, c.adc8Bit);
        const auto& conv = s.instrument.scenario().trueConversion;
        // One ADC step on the 16-bit scale is 256 for shifted 8-bit bytes and 64 for the 10-bit
        // layout. The tolerance below is half a step of the channel's factor.
        double lsb = (c.adc8Bit ? 256 : 64);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // With both channels on, samples alternate A, B starting with A. Otherwise every
            // sample belongs to the one enabled channel.
            bool channelA = (c.onA && c.onB) ? i % 2 == 0 : c.onA;
            int at = CalibrationIndex(channelA, c.x10);
            // Volts are the offset at `at` minus the factor at `at + 1` times the code. This is
            // the same pair CalibrationIndex picks for the channel and range.
            double volts = conv[at] - conv[at + 1] * samples[i];
            ASSERT_NEAR(volts, channelA ? va : vb, conv[at + 1] * lsb / 2 + 1e-12)
                << "8-bit " << c.adc8Bit << " A " << c.onA << " B " << c.onB << " sample " << i;
        }
    }
}

TEST(Instrument, ConversionFactorOfZeroReadsTheLowestCode) {
    // 0 V through K = 0 is 0 / 0: no number, the ADC saturates.
    Scenario sc = dcScenario(0.0, 0.0);
    sc.trueConversion = {0, 0, 0, 0, 0, 0, 0, 0};
    SimulatedSession s(sc);
    ASSERT_TRUE(s.session.UsbOpen());
    s.session.UsbReset(false);
    Frame raw = capture(s, {true, true, false, false, 10'000.0});
    for (std::uint16_t sample : rawSamples(raw, false))
        ASSERT_EQ(sample, 0);
}

TEST(Instrument, CaptureIsAnsweredOnlyWhenComplete) {
    SimulatedSession s;
    ASSERT_TRUE(s.session.UsbOpen());
    // 10-bit, both channels, 1 ms per sample and channel: 256 samples take 256 ms.
    s.session.UsbWrite(AnalogCaptureFrame({true, true, false, false, 1000.0}, std::nullopt));
    auto start = s.clock.now();
    Frame raw{};
    while (!s.session.ReadFrame(raw))
        ASSERT_LT(s.clock.now() - start, 1s);
    // The capture must take at least the 256 ms of sampling and no more than 100 ms on top.
    EXPECT_GE(s.clock.now() - start, 256ms);
    EXPECT_LT(s.clock.now() - start, 256ms + 100ms);
}

TEST(Instrument, TriggeredCaptureStartsAtTheLevelOnTheAskedEdge) {
    Scenario sc = Scenario::builtIn();
    sc.channelA = {Waveform::Sine, 1000.0, 1.0, 0.0, 0.0, 0.5, 0.0};
    const double level = 0.3;
    for (bool rising : {true, false}) {
        SimulatedSession s(sc);
        ASSERT_TRUE(s.session.UsbOpen());
        s.session.UsbReset(false);
        const auto& conv = s.instrument.scenario().trueConversion;
        int at = CalibrationIndex(true, true);
        // The trigger level is turned into a code with the same offset and factor used to read the
        // samples back. Only the trigger's own accuracy is then tested.
        std::uint16_t code = TriggerCode(level, conv[at], conv[at + 1]);
        // 10 us per sample: the sine moves at most 0.063 V between samples.
        Frame raw = capture(s, {true, false, true, true, 100'000.0}, AnalogTrigger{true, rising, code});
        auto samples = rawSamples(raw, false);
        auto volts = [&](std::size_t i) { return conv[at] - conv[at + 1] * samples[i]; };
        EXPECT_NEAR(volts(0), level, 0.07) << rising;
        // Three samples after the start, the sine has moved up on a rising trigger and down on a
        // falling one.
        EXPECT_EQ(volts(3) > volts(0), rising);
    }
}

TEST(Instrument, NoEdgeNoFrame) {
    SimulatedSession s(dcScenario(0.1, 0.1));
    ASSERT_TRUE(s.session.UsbOpen());
    // A 0.1 V DC level never crosses the trigger at code 1000, so no read returns a frame.
    s.session.UsbWrite(AnalogCaptureFrame({true, false, true, true, 100'000.0}, AnalogTrigger{true, true, 1000}));
    Frame raw{};
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(s.session.ReadFrame(raw));
}

TEST(Instrument, RecorderStreamsTenMillisecondsPerSampleUntilReset) {
    SimulatedSession s(dcScenario(0.5, -0.5));
    ASSERT_TRUE(s.session.UsbOpen());
    s.session.UsbReset(false);
    // The recorder needs the longer read timeout, because a full frame takes 2.56 s to fill.
    s.session.setReadTimeout(UsbSession::RecorderReadTimeout);
    s.session.UsbWrite(RecorderStartFrame(true, true, true, true));
    auto start = s.clock.now();
    Frame raw{};
    for (std::size_t block = 0; block < kBlocksPerFrame; ++block)
        ASSERT_EQ(s.session.UsbRead(raw.data() + block * kBlockSize, kBlockSize), kBlockSize) << block;
    // 10-bit samples of both channels: 256 per channel in a frame, 2.56 s.
    EXPECT_GE(s.clock.now() - start, 2560ms);
    EXPECT_LT(s.clock.now() - start, 2600ms);
    auto samples = rawSamples(raw, false);
    const auto& conv = s.instrument.scenario().trueConversion;
    // The first sample is channel A and the second is channel B, each read with its own offset and
    // factor pair.
    EXPECT_NEAR(conv[2] - conv[3] * samples[0], 0.5, 0.01);
    EXPECT_NEAR(conv[6] - conv[7] * samples[1], -0.5, 0.01);

    // A reset ends the recorder stream, so the next read returns no bytes.
    s.session.UsbReset(false);
    EXPECT_EQ(s.session.UsbRead(raw.data(), kBlockSize), 0u); // the stream has ended
}

TEST(Instrument, StalledRecorderStreamDeliversNoBlockPastItsCount) {
    SimulatedSession s(dcScenario(0.5, -0.5));
    ASSERT_TRUE(s.session.UsbOpen());
    s.session.UsbReset(false);
    s.session.setReadTimeout(UsbSession::RecorderReadTimeout);
    InstrumentFaults faults;
    // With the stall set at 3, three blocks arrive and the fourth read returns 0. Clearing the
    // faults lets the stream resume from the next block.
    faults.stallStream = 3;
    s.instrument.setFaults(faults);
    s.session.UsbWrite(RecorderStartFrame(true, true, true, true));
    Frame raw{};
    for (std::size_t block = 0; block < 3; ++block)
        ASSERT_EQ(s.session.UsbRead(raw.data(), kBlockSize), kBlockSize) << block;
    EXPECT_EQ(s.session.UsbRead(raw.data(), kBlockSize), 0u);
    s.instrument.setFaults({});
    EXPECT_EQ(s.session.UsbRead(raw.data(), kBlockSize), kBlockSize); // the stream goes on where it stopped
}

TEST(Instrument, CalibrationTableIsStoredAndReadBack) {
    Scenario sc = Scenario::builtIn();
    // With no stored table, the reply begins with 0xFF.
    sc.storedCalibration.reset();
    SimulatedSession s(sc);
    ASSERT_TRUE(s.session.UsbOpen());
    std::uint8_t reply[64];
    s.session.UsbWrite(CodeOnlyFrame(cmdReadCalibration));
    ASSERT_EQ(s.session.UsbRead(reply, 64), 64u);
    EXPECT_EQ(reply[0], 0xFF);

    CalibrationValues table = {1, 2, 3, 4, 5, 6, 7, 8};
    // Writing a table and reading it back must decode to the same eight values.
    s.session.UsbWrite(WriteCalibrationFrame(table));
    s.session.UsbWrite(CodeOnlyFrame(cmdReadCalibration));
    ASSERT_EQ(s.session.UsbRead(reply, 64), 64u);
    EXPECT_EQ(DecodeCalibration(reply), table);
}

TEST(Instrument, UsbTimingModelPacesTransfersAtSixtyFourBytesPerMillisecond) {
    Scenario sc = Scenario::builtIn();
    sc.usbTiming = true;
    SimulatedSession s(sc);
    ASSERT_TRUE(s.session.UsbOpen());
    s.session.UsbWrite(AnalogCaptureFrame({true, true, false, false, 100'000.0}, std::nullopt));
    // The clock moves on before the start time is taken, so the 24 ms measured covers only the
    // reads.
    s.clock.advance(20ms);
    auto start = s.clock.now();
    Frame raw{};
    ASSERT_TRUE(s.session.ReadFrame(raw));
    // Per block: a 2-byte request (1 ms) and two 64-byte packets (2 ms).
    EXPECT_EQ(s.clock.now() - start, 24ms);
}

// The update sequence as the update window runs it: loader, blocks of 512 in writes of at
// most 256, an acknowledgement per block, empty trailing blocks, loader left at the end.
struct UpdateResult {
    bool ok = true;
    int failedBlock = -1;
    std::vector<std::pair<int, int>> headers; // (block, length)
};

// runUpdate returns ok with every header sent. It returns not ok if the loader does not start, and
// gives the block number if an acknowledgement is 0.
UpdateResult runUpdate(SimulatedSession& s, const std::vector<std::uint8_t>& image) {
    UpdateResult r;
    std::uint8_t status = 0;
    s.session.UsbWrite(CodeOnlyFrame(cmdStatus));
    s.session.UsbRead(&status, 1);
    // An instrument that is measuring is told to enter update mode, given 100 ms, then asked
    // again. It must report the loader before any block is sent.
    if (status == kStatusMeasuring) {
        s.session.UsbWrite(CodeOnlyFrame(cmdUpdateMode));
        s.clock.advance(100ms);
        s.session.UsbWrite(CodeOnlyFrame(cmdStatus));
        s.session.UsbRead(&status, 1);
        if (status != kStatusLoader)
            return {false, -1, {}};
    }
    std::size_t remaining = image.size();
    // Two empty blocks follow the data. 16384 bytes give blocks 0 to 33, the last two empty. 1000
    // bytes give three blocks of 512, 488 and 0.
    std::size_t blocks = image.size() / 512 + 2;
    for (std::size_t n = 0; n < blocks; ++n) {
        auto length = static_cast<std::uint16_t>(std::min<std::size_t>(remaining, 512));
        s.session.UsbWrite(UpdateBlockHeader(static_cast<std::uint8_t>(n), length));
        r.headers.emplace_back(static_cast<int>(n), length);
        const std::uint8_t* data = image.data() + 512 * n;
        // A block goes out in writes of at most 256 bytes. More than 512 bytes left sends 256 plus
        // 256, and 257 to 512 left sends 256 plus the rest, so 488 is 256 then 232. 256 or fewer
        // is one write, and an empty block sends only its header.
        if (remaining > 256) {
            s.session.UsbWrite(data, 256);
            std::size_t rest = remaining > 512 ? 256 : remaining - 256;
            s.session.UsbWrite(data + 256, rest);
            remaining -= 256 + rest;
        } else if (remaining > 0) {
            s.session.UsbWrite(data, remaining);
            remaining = 0;
        }
        // After 60 ms, one acknowledgement byte is read, and a 0 stops the update at that block.
        s.clock.advance(60ms);
        std::uint8_t ack = 0;
        s.session.UsbRead(&ack, 1);
        if (ack == 0)
            return {false, static_cast<int>(n), r.headers};
    }
    // The final update-mode command takes the instrument out of the loader. A failed run returns
    // before reaching it.
    s.session.UsbWrite(CodeOnlyFrame(cmdUpdateMode));
    return r;
}

TEST(Instrument, FirmwareUpdateThroughTheLoader) {
    for (std::size_t size : {16384u, 1000u}) {
        SimulatedSession s;
        ASSERT_TRUE(s.session.UsbOpen());
        std::vector<std::uint8_t> image(size);
        for (std::size_t i = 0; i < size; ++i)
            image[i] = static_cast<std::uint8_t>(i * 7 + 3); // includes bytes equal to command codes
        UpdateResult r = runUpdate(s, image);
        EXPECT_TRUE(r.ok) << size;
        EXPECT_EQ(s.instrument.flashedImage(), image) << size;
        EXPECT_FALSE(s.instrument.inLoader());
        std::vector<std::pair<int, int>> tail = {r.headers.end() - 2, r.headers.end()};
        if (size == 16384)
            EXPECT_EQ(tail, (std::vector<std::pair<int, int>>{{32, 0}, {33, 0}}));
        else
            EXPECT_EQ(r.headers, (std::vector<std::pair<int, int>>{{0, 512}, {1, 488}, {2, 0}}));
    }
}

TEST(Instrument, UpdateFaultsAndAnInstrumentAlreadyInTheLoader) {
    Scenario sc = Scenario::builtIn();
    sc.startInLoader = true;
    SimulatedSession s(sc);
    ASSERT_TRUE(s.session.UsbOpen());
    // After the log is cleared, the status query is entry 0, so entry 1 shows the first command
    // after it.
    s.instrument.clearCommandLog();
    std::vector<std::uint8_t> image(700, 0x5A);
    UpdateResult ok = runUpdate(s, image);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(s.instrument.commandLog()[1][0], cmdUpdateBlock); // straight to the blocks
    EXPECT_EQ(s.instrument.flashedImage(), image);

    sim::InstrumentFaults faults;
    // The acknowledgement for block 1 reads 0. runUpdate therefore stops there and never sends the
    // command that leaves the loader.
    faults.failAckBlock = 1;
    s.instrument.setFaults(faults);
    UpdateResult failed = runUpdate(s, image);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failedBlock, 1);
    EXPECT_TRUE(s.instrument.inLoader()); // left in the loader, as after a real failure
}

} // namespace
} // namespace tralvex::sim
