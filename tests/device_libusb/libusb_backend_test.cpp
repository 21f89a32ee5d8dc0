// The libusb backend through real libusb against the instrument emulated by umockdev: finding
// it among other devices, the session's start-up, frames over real interrupt transfers, timeouts,
// resets, unplug and plug, two threads on one device, and the shutdown order. libusb busy-polls
// the emulated node while a device is open, so every case is short and ends by closing.

#include "libusb_backend.h"
#include "umockdev_instrument.h"
#include "usb.h"
#include "usb_testbed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tralvex {
namespace {

using namespace std::chrono_literals;
using test::EmulatedDevice;
using test::UmockdevInstrument;
using test::UsbTestbed;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class Condition> bool waitFor(Condition condition, std::chrono::milliseconds limit = 3000ms) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return condition();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A 10-bit capture of channel A at 100 kHz: complete 5 ms after the command.
CommandBytes fastCapture() {
    AnalogCaptureSettings s;
    s.channelOnB = false;
    s.sampleRate = 100'000.0;
    return AnalogCaptureFrame(s, std::nullopt);
}

// Attach and detach as the backend delivers them; attached devices get their interface claimed.
class CallbackLog {
public:
    UsbBackend::Callbacks callbacks(UsbBackend& backend) {
        return {[this, &backend](DeviceHandle device) {
                    bool ok = backend.setInterface(device);
                    std::lock_guard lock(mutex_);
                    attached_.push_back(device);
                    return ok;
                },
                [this](DeviceHandle device) {
                    std::lock_guard lock(mutex_);
                    detached_.push_back(device);
                }};
    }
    std::vector<DeviceHandle> attached() const {
        std::lock_guard lock(mutex_);
        return attached_;
    }
    std::vector<DeviceHandle> detached() const {
        std::lock_guard lock(mutex_);
        return detached_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<DeviceHandle> attached_;
    std::vector<DeviceHandle> detached_;
};

class LibusbBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        bed.plug(otherMaker);
        bed.plug(otherProduct);
        bed.plug(instrumentDevice);
    }

    void startDevice() {
        CalibrationValues table = kBuiltInCalibration;
        ASSERT_NO_THROW(session.StartDevice(table, false));
    }

    // Status byte through the session, 0 when nothing came back.
    int status() {
        std::uint8_t reply = 0;
        session.UsbWrite(CodeOnlyFrame(cmdStatus));
        return session.UsbRead(&reply, 1) == 1 ? reply : 0;
    }

    int statusThroughBackend(DeviceHandle device) {
        std::uint8_t command = cmdStatus, reply = 0;
        std::size_t n = 0;
        if (backend.transferInterrupt(device, kPipeOut, &command, 1, n, 50) != UsbStatus::Ok)
            return 0;
        return backend.transferInterrupt(device, kPipeIn, &reply, 1, n, 500) == UsbStatus::Ok && n == 1 ? reply : 0;
    }

    // The testbed comes first: it must exist before umockdev is first asked about its environment.
    UsbTestbed bed;
    sim::Instrument instrument{realClock()};
    UmockdevInstrument node{instrument};
    EmulatedDevice otherMaker{3, 0x1234, 0x5678, nullptr};
    EmulatedDevice otherProduct{4, kVendorId, 0xEA60, nullptr};
    EmulatedDevice instrumentDevice{5, kVendorId, kProductId, node.handler()};
    LibusbBackend backend;
    UsbSession session{backend};
};

TEST_F(LibusbBackendTest, FindsTheInstrumentAmongOtherDevicesStartsItAndRefusesASecondOne) {
    CalibrationValues table = kBuiltInCalibration;
    ASSERT_NO_THROW(session.StartDevice(table, false));
    EXPECT_EQ(table, instrument.scenario().storedCalibration.value());
    // The ADC width after the reset, status, calibration, and nothing else reached the instrument.
    const std::vector<CommandBytes> expected = {CodeOnlyFrame(cmdAdc10Bit), CodeOnlyFrame(cmdStatus),
                                                CodeOnlyFrame(cmdReadCalibration)};
    EXPECT_EQ(instrument.commandLog(), expected);
    const UmockdevInstrument::Counters c = node.counters();
    EXPECT_EQ(c.opened, 1);
    EXPECT_EQ(c.resets, 1);
    EXPECT_EQ(c.claims, 2); // on attach, and again after the reset

    // A second instrument plugged in while this one is in use is opened, refused and closed.
    sim::Instrument secondInstrument{realClock()};
    UmockdevInstrument secondNode{secondInstrument};
    const EmulatedDevice second{6, kVendorId, kProductId, secondNode.handler()};
    bed.plug(second);
    EXPECT_TRUE(waitFor([&] { return secondNode.counters().opened == 1 && secondNode.counters().openClients == 0; }));
    EXPECT_EQ(secondNode.counters().claims, 0);
    EXPECT_EQ(status(), kStatusMeasuring);
    bed.unplug(second); // a refused device leaving is no detach of ours
    EXPECT_EQ(status(), kStatusMeasuring);
}

TEST_F(LibusbBackendTest, ReadsAWholeFrameBlockByBlockAndTimesIt) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    ASSERT_EQ(session.UsbWrite(fastCapture()), 9u);
    Frame frame{};
    ASSERT_TRUE(waitFor([&] { return session.ReadFrame(frame); }));

    // The same capture asked of the instrument directly, block by block.
    Frame expected{};
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block) {
        CommandBytes request = ReadBlockFrame(block);
        instrument.write(request.data(), request.size());
        sim::InstrumentReply reply = instrument.read(kBlockSize);
        ASSERT_EQ(reply.bytes.size(), kBlockSize);
        std::copy(reply.bytes.begin(), reply.bytes.end(), expected.begin() + kBlockSize * block);
    }
    EXPECT_EQ(frame, expected);
    EXPECT_NE(std::count(frame.begin(), frame.end(), frame[0]), static_cast<long>(frame.size()));

    std::vector<double> millis;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        ASSERT_TRUE(session.ReadFrame(frame));
        millis.push_back(millisSince(start));
    }
    std::sort(millis.begin(), millis.end());
    const double median = (millis[9] + millis[10]) / 2;
    std::printf("ReadFrame through libusb under umockdev: median %.2f ms per 1024-byte frame (min %.2f, max %.2f)\n",
                median, millis.front(), millis.back());
    RecordProperty("frame_ms_median", std::to_string(median));
    // Eight block replies lost to their 50 ms timeouts would take 400 ms.
    EXPECT_LT(median, 200.0);
}

TEST_F(LibusbBackendTest, ReadWithNothingToDeliverTimesOutAndTheNextReadIsServed) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    const DeviceHandle device = session.deviceHandle();
    std::uint8_t buffer[kBlockSize];
    std::size_t n = 99;
    const auto start = Clock::now();
    EXPECT_EQ(backend.transferInterrupt(device, kPipeIn, buffer, kBlockSize, n, 50), UsbStatus::Timeout);
    const double elapsed = millisSince(start);
    EXPECT_EQ(n, 0u);
    EXPECT_GE(elapsed, 45.0);
    EXPECT_LT(elapsed, 1000.0);
    EXPECT_EQ(session.UsbRead(buffer, kBlockSize), 0u);
    // The URBs given up on were discarded: the next reply goes to the next read.
    EXPECT_EQ(status(), kStatusMeasuring);

    EXPECT_EQ(backend.transferInterrupt(device + 1000, kPipeIn, buffer, 1, n, 50), UsbStatus::NoDevice);
    EXPECT_EQ(backend.transferInterrupt(device, 0x83, buffer, 1, n, 50), UsbStatus::Error);
}

TEST_F(LibusbBackendTest, ConcurrentStopCancelsAReadInFlight) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    const DeviceHandle device = session.deviceHandle();
    std::stop_source stop;
    UsbStatus readStatus = UsbStatus::Ok;
    double readMillis = 0;
    std::thread reader([&] {
        std::uint8_t buffer[kBlockSize];
        std::size_t n = 0;
        const auto start = Clock::now();
        readStatus = backend.transferInterrupt(device, kPipeIn, buffer, kBlockSize, n, 3000, stop.get_token());
        readMillis = millisSince(start);
    });
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
    reader.join();
    EXPECT_EQ(readStatus, UsbStatus::Cancelled);
    EXPECT_LT(readMillis, 1000.0);
    // Nothing was left half read: the next reply goes to the next read.
    EXPECT_EQ(status(), kStatusMeasuring);
}

TEST_F(LibusbBackendTest, ResetDropsTheCaptureAndKeepsTheInterfaceClaimed) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    session.UsbWrite(fastCapture());
    Frame frame{};
    ASSERT_TRUE(waitFor([&] { return session.ReadFrame(frame); }));
    const UmockdevInstrument::Counters before = node.counters();
    const DeviceHandle device = session.deviceHandle();

    session.UsbReset(false);
    const UmockdevInstrument::Counters after = node.counters();
    EXPECT_EQ(after.resets, before.resets + 1);
    EXPECT_EQ(after.claims, before.claims + 1);
    EXPECT_FALSE(session.ReadFrame(frame)); // the instrument forgot the capture
    EXPECT_EQ(status(), kStatusMeasuring);
    EXPECT_EQ(session.deviceHandle(), device);
    EXPECT_EQ(after.opened, 1);
}

TEST_F(LibusbBackendTest, ResetThatLosesTheDeviceIsOneDetachAndTheNewDeviceAttaches) {
    CallbackLog log;
    ASSERT_TRUE(backend.init(log.callbacks(backend)));
    ASSERT_TRUE(waitFor([&] { return log.attached().size() == 1; }));
    const DeviceHandle first = log.attached()[0];

    node.setResetLosesDevice(true);
    backend.resetDevice(first);
    ASSERT_TRUE(waitFor([&] { return log.detached().size() == 1; }));
    EXPECT_EQ(log.detached()[0], first);
    EXPECT_EQ(statusThroughBackend(first), 0);

    // The kernel then reports the old device gone and the re-enumerated one arriving.
    node.setResetLosesDevice(false);
    bed.unplug(instrumentDevice);
    bed.plug(instrumentDevice);
    ASSERT_TRUE(waitFor([&] { return log.attached().size() == 2; }));
    const DeviceHandle second = log.attached()[1];
    EXPECT_NE(second, first);
    EXPECT_EQ(statusThroughBackend(second), kStatusMeasuring);
    EXPECT_EQ(log.detached().size(), 1u); // the old device leaving is not reported again
    backend.uninit();
}

TEST_F(LibusbBackendTest, UnplugEndsTheRunningReadAndTransfersResumeOnTheNewHandle) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    const DeviceHandle first = session.deviceHandle();
    session.setReadTimeout(UsbSession::RecorderReadTimeout);
    std::size_t got = 99;
    double readMillis = 0;
    std::thread reader([&] {
        std::uint8_t buffer[kBlockSize];
        const auto start = Clock::now();
        got = session.UsbRead(buffer, kBlockSize);
        readMillis = millisSince(start);
    });
    EXPECT_TRUE(waitFor([&] { return node.counters().pendingReads == 1; })); // the read is waiting
    node.unplug();
    bed.unplug(instrumentDevice);
    reader.join();
    EXPECT_EQ(got, 0u);
    EXPECT_LT(readMillis, 900.0); // failed when the device went, not at the end of its timeout
    ASSERT_TRUE(waitFor([&] { return session.deviceHandle() == 0; }));
    EXPECT_EQ(session.UsbWrite(CodeOnlyFrame(cmdStatus)), 0u);

    node.plug();
    bed.plug(instrumentDevice);
    ASSERT_TRUE(waitFor([&] { return session.deviceHandle() != 0; }));
    EXPECT_NE(session.deviceHandle(), first);
    session.setReadTimeout(UsbSession::DefaultReadTimeout);
    EXPECT_EQ(status(), kStatusMeasuring);
    EXPECT_TRUE(waitFor([&] { return node.counters().openClients == 1; })); // the old handle is closed
}

TEST_F(LibusbBackendTest, ReadWaitingOnOneThreadIsAnsweredByAWriteFromAnother) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    const DeviceHandle device = session.deviceHandle();
    UsbStatus readStatus = UsbStatus::Error;
    std::size_t got = 0;
    std::uint8_t reply = 0;
    double readMillis = 0;
    std::thread reader([&] {
        const auto start = Clock::now();
        readStatus = backend.transferInterrupt(device, kPipeIn, &reply, 1, got, 2000);
        readMillis = millisSince(start);
    });
    EXPECT_TRUE(waitFor([&] { return node.counters().pendingReads == 1; })); // the read is waiting
    std::uint8_t command = cmdStatus;
    std::size_t sent = 0;
    EXPECT_EQ(backend.transferInterrupt(device, kPipeOut, &command, 1, sent, 50), UsbStatus::Ok);
    reader.join();
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(readStatus, UsbStatus::Ok);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(reply, kStatusMeasuring);
    EXPECT_LT(readMillis, 1500.0);
}

TEST_F(LibusbBackendTest, ShutdownWaitsForARunningTransferThenReleasesClosesAndGoesQuiet) {
    CallbackLog log;
    ASSERT_TRUE(backend.init(log.callbacks(backend)));
    ASSERT_TRUE(waitFor([&] { return log.attached().size() == 1; }));
    const DeviceHandle device = log.attached()[0];
    UsbStatus readStatus = UsbStatus::Error;
    std::thread reader([&] {
        std::uint8_t buffer[kBlockSize];
        std::size_t n = 0;
        readStatus = backend.transferInterrupt(device, kPipeIn, buffer, kBlockSize, n, 300);
    });
    EXPECT_TRUE(waitFor([&] { return node.counters().pendingReads == 1; })); // the read is waiting
    const auto start = Clock::now();
    backend.uninit();
    const double uninitMillis = millisSince(start);
    reader.join();
    EXPECT_EQ(readStatus, UsbStatus::Timeout); // its device stayed open until it ended
    EXPECT_GE(uninitMillis, 100.0);
    EXPECT_EQ(node.counters().releases, 1);
    EXPECT_TRUE(waitFor([&] { return node.counters().openClients == 0; }));
    EXPECT_TRUE(log.detached().empty());

    // Nothing is delivered any more, and the backend starts again cleanly.
    bed.unplug(instrumentDevice);
    bed.plug(instrumentDevice);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log.attached().size(), 1u);
    ASSERT_TRUE(backend.init(log.callbacks(backend)));
    EXPECT_TRUE(waitFor([&] { return log.attached().size() == 2; }));
    backend.uninit();
    backend.uninit();
}

} // namespace
} // namespace tralvex
