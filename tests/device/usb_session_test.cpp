/*
 * Drives UsbSession through SimulatedSession, which pairs a simulated instrument, a hot-plug
 * backend and a clock. The tests cover start-up and its choice of calibration table, the error
 * texts for refused starts, frame reading block by block, resets, plugging and unplugging, and
 * cancellation from other threads. Faults are injected with setFaults, and the instrument's
 * command log is read back to check what was sent. The later tests add a log sink that records
 * lines per area and a backend wrapper that fails reads. Together they let the session's failure
 * counts and log lines tell timeouts, transfer errors and a missing device apart.
 */
#include "diagnostic_log.h"
#include "session_fixture.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tralvex {
namespace {

using testing::SimulatedSession;
using namespace std::chrono_literals;

// Both channels at 100,000, a capture that is done within about 2 to 10 ms of simulated time.
AnalogCaptureSettings fastBothChannels() {
    return {true, true, false, false, 100'000.0};
}

// Command codes (and block numbers of block requests) as the instrument received them.
std::vector<std::pair<int, int>> receivedCommands(const sim::Instrument& inst) {
    // Pairs each logged command code with its block number for read-block requests and −1
    // otherwise, so a whole request sequence compares in one EXPECT_EQ.
    std::vector<std::pair<int, int>> out;
    for (const auto& c : inst.commandLog())
        out.emplace_back(c[0], c[0] == cmdReadBlock ? c[1] : -1);
    return out;
}

TEST(UsbSession, StartDeviceTakesTheStoredTableOrKeepsTheOneInUse) {
    struct Case {
        const char* name;
        bool stored;
        int shortCalibration;
        bool expectStored;
    };
    // A stored table is taken. A reply saying no table is stored, or a 10-byte reply, leaves the
    // caller's table as it was and raises no error.
    const Case cases[] = {
        {"stored table", true, -1, true}, {"no table (0xFF)", false, -1, false}, {"short reply", true, 10, false}};
    for (const Case& c : cases) {
        sim::Scenario sc = sim::Scenario::builtIn();
        if (!c.stored)
            sc.storedCalibration.reset();
        SimulatedSession s(sc);
        sim::InstrumentFaults faults;
        faults.shortCalibration = c.shortCalibration;
        s.instrument.setFaults(faults);
        CalibrationValues table = kBuiltInCalibration;
        s.session.StartDevice(table, false);
        EXPECT_EQ(table, c.expectStored ? sc.trueConversion : kBuiltInCalibration) << c.name;
        // The reset that precedes the handshake sets the instrument's ADC width.
        EXPECT_FALSE(s.instrument.adc8Bit()) << c.name;
    }
}

TEST(UsbSession, StartDeviceKeepsItsTableWhenTheStoredOneIsAbsurd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int index;
        double value;
    } cases[] = {
        {"NaN K", 1, nan}, {"zero K", 3, 0.0}, {"negative K", 7, -7e-5}, {"infinite Uo", 4, inf}, {"NaN Uo", 6, nan},
    };
    // Each case spoils one entry of an otherwise valid table; the session must reject the whole
    // table with kCalibrationRejectedText and leave the caller's table untouched.
    for (const Case& c : cases) {
        sim::Scenario sc = sim::Scenario::builtIn();
        CalibrationValues stored = kBuiltInCalibration;
        stored[0] = 22.5; // the rest of the table is sound and still not taken
        stored[static_cast<std::size_t>(c.index)] = c.value;
        sc.storedCalibration = stored;
        SimulatedSession s(sc);
        CalibrationValues table = kBuiltInCalibration;
        try {
            s.session.StartDevice(table, false);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), kCalibrationRejectedText) << c.name;
        }
        EXPECT_EQ(table, kBuiltInCalibration) << c.name;
        // The instrument is ready all the same.
        std::uint8_t status = 0;
        // A status query still answers kStatusMeasuring, so the rejection comes only after the
        // instrument was brought up.
        s.session.UsbWrite(CodeOnlyFrame(cmdStatus));
        EXPECT_EQ(s.session.UsbRead(&status, 1), 1u) << c.name;
        EXPECT_EQ(status, kStatusMeasuring) << c.name;
    }
}

TEST(UsbSession, StartDeviceRefusesAnInstrumentInItsUpdateLoader) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.startInLoader = true;
    SimulatedSession s(sc);
    CalibrationValues table = kBuiltInCalibration;
    try {
        s.session.StartDevice(table, true);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), kLoaderRunningText);
    }
    // The loader is reported with kLoaderRunningText before any calibration read, so the table
    // stays as passed in.
    EXPECT_EQ(table, kBuiltInCalibration);
    for (const auto& [code, block] : receivedCommands(s.instrument))
        EXPECT_NE(code, cmdReadCalibration); // the calibration is not read from a loader
}

TEST(UsbSession, NoInstrumentFailsAfterAboutOneSecond) {
    SimulatedSession s(sim::Scenario::builtIn(), /*pluggedIn=*/false);
    CalibrationValues table = kBuiltInCalibration;
    // Measured on the steady clock: with nothing plugged in, StartDevice keeps trying for roughly
    // a second, between 0.9 and 3 s here, before throwing kOpenFailedText.
    auto start = std::chrono::steady_clock::now();
    try {
        s.session.StartDevice(table, false);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), kOpenFailedText);
    }
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
    // Transfers fail quietly afterwards.
    std::uint8_t b = 0;
    // After the failed start, transfers return 0 bytes instead of throwing.
    EXPECT_EQ(s.session.UsbWrite(CodeOnlyFrame(cmdStatus)), 0u);
    EXPECT_EQ(s.session.UsbRead(&b, 1), 0u);
}

TEST(UsbSession, SilentStatusReadCountsAsNoInstrument) {
    SimulatedSession s;
    sim::InstrumentFaults faults;
    // The status request goes unanswered, so the handshake fails as if no instrument were present.
    faults.ignoreStatus = true;
    s.instrument.setFaults(faults);
    CalibrationValues table = kBuiltInCalibration;
    EXPECT_THROW(s.session.StartDevice(table, false), UserError);
}

TEST(UsbSession, ReadFrameAsksOnceTheCaptureIsCompleteAndRestartsAfterAShortBlock) {
    SimulatedSession s;
    ASSERT_TRUE(s.session.UsbOpen());
    Frame raw{};
    const CommandBytes capture = AnalogCaptureFrame(fastBothChannels(), std::nullopt);
    // A request before the capture is complete is not answered: the read times out.
    s.session.UsbWrite(capture);
    // Without a wait, the read-block request arrives before the capture is done, and the read runs
    // out its whole timeout, at least 50 ms on the session's clock.
    auto before = s.clock.now();
    std::uint8_t block[kBlockSize];
    s.session.UsbWrite(ReadBlockFrame(0));
    EXPECT_EQ(s.session.UsbRead(block, kBlockSize), 0u);
    EXPECT_GE(s.clock.now() - before, 50ms);
    // ReadFrame waits for the capture instead, and gets it at the first request.
    s.session.UsbWrite(capture);
    before = s.clock.now();
    // ReadFrame waits for completion first and then asks for the blocks, so it succeeds in 2 to 10
    // ms.
    EXPECT_TRUE(s.session.ReadFrame(raw));
    EXPECT_GE(s.clock.now() - before, 2ms);
    EXPECT_LT(s.clock.now() - before, 10ms);

    sim::InstrumentFaults faults;
    // Block 3 comes back short, so ReadFrame gives up after blocks 0 to 3. The next call starts
    // again at block 0 and fetches all eight, since the fault does not recur on that second pass.
    faults.shortBlock = 3;
    s.instrument.setFaults(faults);
    s.instrument.clearCommandLog();
    EXPECT_FALSE(s.session.ReadFrame(raw));
    EXPECT_TRUE(s.session.ReadFrame(raw));
    auto blocks = receivedCommands(s.instrument);
    std::vector<std::pair<int, int>> expected;
    for (int b : {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7})
        expected.emplace_back(cmdReadBlock, b);
    EXPECT_EQ(blocks, expected);
}

TEST(UsbSession, ResetSendsTheAdcWidth) {
    SimulatedSession s;
    ASSERT_TRUE(s.session.UsbOpen());
    // Each reset sends the ADC width, so the instrument can be switched either way.
    s.session.UsbReset(true);
    EXPECT_TRUE(s.instrument.adc8Bit());
    s.session.UsbReset(false);
    EXPECT_FALSE(s.instrument.adc8Bit());
}

TEST(UsbSession, SecondInstrumentIsRefused) {
    SimulatedSession s;
    ASSERT_TRUE(s.session.UsbOpen());
    DeviceHandle first = s.session.deviceHandle();
    // waitForEvents lets the backend deliver the attach; the session keeps its first handle and
    // ignores the newcomer.
    DeviceHandle second = s.backend.plugSecondInstrument();
    s.backend.waitForEvents();
    EXPECT_NE(second, first);
    EXPECT_EQ(s.session.deviceHandle(), first);
    std::uint8_t status = 0;
    s.session.UsbWrite(CodeOnlyFrame(cmdStatus));
    EXPECT_EQ(s.session.UsbRead(&status, 1), 1u);
    EXPECT_EQ(status, kStatusMeasuring);
}

TEST(UsbSession, TransfersResumeAfterUnplugAndReplug) {
    SimulatedSession s;
    ASSERT_TRUE(s.session.UsbOpen());
    DeviceHandle first = s.session.deviceHandle();
    s.backend.unplug();
    s.backend.waitForEvents();
    // Handle 0 marks no device, and writes then return 0.
    EXPECT_EQ(s.session.deviceHandle(), 0u);
    EXPECT_EQ(s.session.UsbWrite(CodeOnlyFrame(cmdStatus)), 0u);

    s.backend.plug();
    s.backend.waitForEvents();
    EXPECT_NE(s.session.deviceHandle(), 0u);
    // A replugged instrument gets a new handle, and a capture works on it once 10 ms of simulated
    // time have passed.
    EXPECT_NE(s.session.deviceHandle(), first);
    Frame raw{};
    s.session.UsbWrite(AnalogCaptureFrame(fastBothChannels(), std::nullopt));
    s.clock.advance(10ms);
    EXPECT_TRUE(s.session.ReadFrame(raw));
}

// A worker polls frames while the window thread resets and re-sends the capture, as a stop
// or a trigger restart does. Run under ThreadSanitizer in the thread-sanitizer build.
TEST(UsbSession, ConcurrentResetAndFramePolling) {
    SimulatedSession s;
    ASSERT_TRUE(s.session.UsbOpen());
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread worker([&] {
        Frame raw{};
        while (!stop.load())
            if (s.session.ReadFrame(raw))
                frames.fetch_add(1);
    });
    // 200 rounds on the real clock, 200 us apart, alternate 8- and 10-bit resets with fresh
    // captures while the worker keeps polling.
    for (int i = 0; i < 200; ++i) {
        s.session.UsbReset(i % 2 == 0);
        s.session.UsbWrite(AnalogCaptureFrame(fastBothChannels(), std::nullopt));
        std::this_thread::sleep_for(200us);
    }
    // The worker is stopped only after it has delivered at least one frame, so a slow start cannot
    // make the final check fail.
    while (frames.load() == 0)
        std::this_thread::sleep_for(1ms);
    stop.store(true);
    worker.join();
    EXPECT_GT(frames.load(), 0);
}

TEST(UsbSession, RecorderStreamIsReadInEveryWidthAndChannelSet) {
    struct Case {
        bool adc8Bit, channelOnA, channelOnB;
    };
    // With 8-bit samples of one channel a block takes 1.28 s to fill.
    for (const Case& c : {Case{true, true, false}, Case{true, false, true}, Case{true, true, true},
                          Case{false, true, false}, Case{false, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "8 bit " << c.adc8Bit << ", A " << c.channelOnA << ", B " << c.channelOnB);
        SimulatedSession s;
        ASSERT_TRUE(s.session.UsbOpen());
        s.session.UsbReset(c.adc8Bit);
        // The recorder timeout is needed here: a block can take far longer than the default read
        // wait.
        s.session.setReadTimeout(UsbSession::RecorderReadTimeout);
        s.session.UsbWrite(RecorderStartFrame(c.channelOnA, c.channelOnB, false, false));
        Frame raw{};
        for (std::size_t block = 0; block < kBlocksPerFrame; ++block)
            ASSERT_EQ(s.session.UsbRead(raw.data() + block * kBlockSize, kBlockSize), kBlockSize) << block;
    }
}

// A session over the simulated instrument on the real clock.
struct RealTimeSession {
    // Members are built in declaration order, so the instrument exists before the backend that
    // wraps it, and the backend before the session.
    RealTimeSession() : instrument(realClock()), backend(instrument), session(backend) {}
    sim::Instrument instrument;
    sim::SimulatedBackend backend;
    UsbSession session;
};

// A read or frame wait in flight on a worker is cut short by the worker's own stop request and
// by a reset from the window thread, instead of running into its (long) timeout.
TEST(UsbSession, ConcurrentStopAndResetCutWaitsShort) {
    using Steady = std::chrono::steady_clock;
    enum class Wait { StreamRead, SlowCapture };
    enum class Cut { Stop, Reset };
    for (Wait wait : {Wait::StreamRead, Wait::SlowCapture}) {
        for (Cut cut : {Cut::Stop, Cut::Reset}) {
            SCOPED_TRACE(::testing::Message()
                         << "wait " << static_cast<int>(wait) << ", cut " << static_cast<int>(cut));
            RealTimeSession s;
            ASSERT_TRUE(s.session.UsbOpen());
            s.session.UsbReset(true);
            if (wait == Wait::StreamRead) {
                // The first block of an 8-bit one-channel stream takes 1.28 s.
                s.session.setReadTimeout(UsbSession::RecorderReadTimeout);
                s.session.UsbWrite(RecorderStartFrame(true, false, false, false));
            } else {
                // 1024 conversions at 100 per second: ten seconds.
                s.session.UsbWrite(AnalogCaptureFrame({true, false, false, false, 100.0}, std::nullopt));
            }
            // The token goes to the worker's call; the cut from this thread is either a stop
            // request on it or a reset.
            std::stop_source stop;
            std::promise<Steady::time_point> ended;
            std::thread worker([&] {
                Frame raw{};
                if (wait == Wait::StreamRead)
                    s.session.UsbRead(raw.data(), kBlockSize, stop.get_token());
                else
                    s.session.ReadFrame(raw, stop.get_token());
                // The worker records its own end time, so the check leaves out the time taken to
                // join the thread.
                ended.set_value(Steady::now());
            });
            std::this_thread::sleep_for(100ms); // well inside the wait
            const Steady::time_point cutAt = Steady::now();
            if (cut == Cut::Stop)
                stop.request_stop();
            else
                s.session.UsbReset(true);
            const Steady::time_point endedAt = ended.get_future().get();
            worker.join();
            // Either cut must end the wait within 200 ms, far short of the 1.28 s block or the
            // ten-second capture.
            EXPECT_LT(endedAt - cutAt, 200ms);
            // The reset itself went ahead of the read: its two 50 ms pauses and little more.
            EXPECT_LT(Steady::now() - cutAt, 400ms);
        }
    }
}

} // namespace
} // namespace tralvex

namespace tralvex {
namespace {

// Collects the lines of the areas it was asked for.
class RecordingLog final : public LogSink {
public:
    // Installs itself as the process-wide sink on construction and removes itself on destruction,
    // so it sees only lines written during its lifetime.
    explicit RecordingLog(std::set<LogArea> areas) : areas_(std::move(areas)) { SetLogSink(this); }
    ~RecordingLog() override { SetLogSink(nullptr); }
    bool enabled(LogArea area) const override { return areas_.count(area) != 0; }
    void write(LogArea area, std::string_view line) override {
        // The lock orders writes arriving on any thread against the reads in has().
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(LogAreaName(area)) + ": " + std::string(line));
    }
    bool has(const std::string& part) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

private:
    std::set<LogArea> areas_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The simulated backend, except that reads fail with a transfer error while `failReads` is set,
// as a damaged packet does on a real bus.
class FailingReadsBackend final : public UsbBackend {
public:
    explicit FailingReadsBackend(UsbBackend& inner) : inner_(inner) {}
    bool init(Callbacks callbacks) override { return inner_.init(std::move(callbacks)); }
    void uninit() override { inner_.uninit(); }
    bool setInterface(DeviceHandle device) override { return inner_.setInterface(device); }
    void resetDevice(DeviceHandle device) override { inner_.resetDevice(device); }
    UsbStatus transferInterrupt(DeviceHandle device, std::uint8_t pipe, std::uint8_t* buffer, std::size_t length,
                                std::size_t& transferred, unsigned timeoutMs, std::stop_token stop) override {
        // Only reads from the IN pipe fail; writes still reach the instrument.
        if (failReads && pipe == kPipeIn) {
            transferred = 0;
            return UsbStatus::Error;
        }
        return inner_.transferInterrupt(device, pipe, buffer, length, transferred, timeoutMs, stop);
    }
    // Toggled by the test between transfers.
    bool failReads = false;

private:
    UsbBackend& inner_;
};

TEST(UsbSession, TimeoutNoDeviceAndTransferErrorAreToldApartAndLogged) {
    SimulatedSession s;
    FailingReadsBackend failing(s.backend);
    // A separate session on the wrapper and the simulated clock; s.session itself is not used in
    // this test.
    UsbSession session(failing, s.clock);
    RecordingLog log({LogArea::Usb, LogArea::Simulator});
    ASSERT_TRUE(session.UsbOpen());
    std::uint8_t status = 0;

    // Callers keep seeing 0 bytes for each kind; the counts and the log tell them apart.
    sim::InstrumentFaults faults;
    faults.ignoreStatus = true;
    s.instrument.setFaults(faults);
    session.UsbWrite(CodeOnlyFrame(cmdStatus));
    // A read with no reply counts as a timeout. The Usb area logs its length, its 50 ms wait and
    // the 0 bytes moved, and the simulator logs the ignored status request.
    EXPECT_EQ(session.UsbRead(&status, 1), 0u);
    EXPECT_EQ(session.failureCounts().timeouts, 1u);
    EXPECT_TRUE(log.has("tralvex.usb: чтение (1 байт, ожидание 50 мс): истекло время ожидания, передано 0"));
    EXPECT_TRUE(log.has("tralvex.sim: сбой: запрос состояния оставлен без ответа"));

    s.instrument.setFaults({});
    failing.failReads = true;
    session.UsbWrite(CodeOnlyFrame(cmdStatus));
    // A failed IN transfer is counted as an error instead.
    EXPECT_EQ(session.UsbRead(&status, 1), 0u);
    EXPECT_EQ(session.failureCounts().errors, 1u);
    EXPECT_TRUE(log.has("ошибка передачи"));
    failing.failReads = false;

    s.backend.unplug();
    s.backend.waitForEvents();
    EXPECT_EQ(session.UsbWrite(CodeOnlyFrame(cmdStatus)), 0u);
    // With the device gone, the write counts under noDevice, and the earlier counts stay at one
    // each.
    const UsbFailureCounts counts = session.failureCounts();
    EXPECT_EQ(counts.noDevice, 1u);
    EXPECT_EQ(counts.timeouts, 1u);
    EXPECT_EQ(counts.errors, 1u);
    EXPECT_TRUE(log.has("tralvex.usb: прибор отключён"));
    EXPECT_TRUE(log.has("tralvex.usb: запись (1 байт, ожидание 50 мс): прибор не подключён"));
}

} // namespace
} // namespace tralvex
