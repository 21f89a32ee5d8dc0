#include "trace_builder.h"
#include "uart.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tralvex {
namespace {

using test::PlayTracks;
using test::TraceBuilder;

std::vector<std::uint8_t> SomeBytes(std::size_t count) {
    std::vector<std::uint8_t> v(count);
    std::uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return v;
}

// A long RxD line of the bytes at the baud rate, 50 idle samples before and after.
std::vector<std::uint8_t> Line(std::span<const std::uint8_t> bytes, const UartOptions& o, int baud, double period) {
    const auto bits = UartFrameBits(bytes, o);
    const StepTrack track{1, bits};
    return PlayTracks({&track, 1}, 1e6 / baud / period, 50, 50, 1);
}

TEST(UartFrameBits, GoldenFrames) {
    struct Case {
        std::uint8_t byte;
        UartOptions options;
        const char* bits;
    } cases[] = {
        {0x41, {8, UartParity::None, 1}, "0100000101"}, {0x41, {8, UartParity::Even, 1}, "01000001001"},
        {0x41, {8, UartParity::Odd, 1}, "01000001011"}, {0x07, {7, UartParity::Even, 1}, "0111000011"},
        {0x07, {7, UartParity::Odd, 1}, "0111000001"},  {0x1F, {5, UartParity::None, 2}, "01111111"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (auto b : UartFrameBits({&c.byte, 1}, c.options))
            got += b ? '1' : '0';
        EXPECT_EQ(got, c.bits) << int(c.byte) << " data bits " << c.options.dataBits;
    }
}

// Encoded patterns decode to the same bytes and start times, for every frame format and for bit
// times that are not a whole number of sample periods.
TEST(Uart, EncodeDecodeRoundTrip) {
    struct Case {
        int dataBits;
        UartParity parity;
        int stopBits;
        const char* baud;
        double period;
        double marker;
    } cases[] = {
        {8, UartParity::None, 1, "115200", 1.0, 10.0},
        {8, UartParity::Even, 1, "115200", 2.0, 0.0},
        {7, UartParity::Odd, 1, "57600", 0.5833333333333334, 33.3},
        {6, UartParity::None, 2, "76800", 1.0, 5.5},
        {5, UartParity::Even, 1, "38400", 1.0, 100.0},
        {8, UartParity::None, 2, "9600", 20.0, 0.0},
        {5, UartParity::None, 2, "115200", 0.375, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.baud) + " bits " + std::to_string(c.dataBits));
        const UartOptions o{c.dataBits, c.parity, c.stopBits};
        const double bitTime = 1e6 / std::stoi(c.baud);
        const std::size_t first = MarkerSample(c.marker, c.period);
        const auto fit = static_cast<std::size_t>((1020 - first) * c.period / (bitTime * UartFrameLength(o)));
        const auto bytes = SomeBytes(std::min<std::size_t>(fit, 12));
        ASSERT_GE(bytes.size(), 1u);

        const UartEncoded enc = UartEncode({true, 13, c.baud, bytes, o, c.period, c.marker});
        EXPECT_EQ(enc.pattern.mask, 1 << 5);
        ASSERT_EQ(enc.byteTimes.size(), bytes.size());
        // Marker 1 on the idle sample before the start bit.
        const UartLine line = UartDecodeLine({enc.pattern.levels, enc.pattern.mask, c.period}, std::stoi(c.baud),
                                             first > 0 ? first - 1 : 0, {c.dataBits, c.parity, 1}, "TxD");
        EXPECT_TRUE(line.error.empty());
        ASSERT_EQ(line.bytes.size(), bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(line.bytes[i].value, bytes[i] & ((1 << c.dataBits) - 1)) << i;
            EXPECT_DOUBLE_EQ(line.bytes[i].time, enc.byteTimes[i]) << i;
        }
    }
}

TEST(UartEncode, LeavesOtherChannelsAndIdlesHigh) {
    const std::uint8_t byte = 0x00;
    const UartEncoded enc = UartEncode({true, 8, "115200", {&byte, 1}, {}, 1.0, 100.0});
    std::vector<std::uint8_t> pattern(1024, 0xF0);
    enc.pattern.applyTo(pattern);
    EXPECT_EQ(pattern[99], 0xF1);
    EXPECT_EQ(pattern[100], 0xF0); // start bit
    EXPECT_EQ(pattern[1023], 0xF1);
    EXPECT_EQ(enc.byteTimes, std::vector<double>{100.0});
}

TEST(UartDecode, MarkerPlacement) {
    // 100 000 baud at 1 µs: ten samples a bit, the frame's falling edge at sample 50.
    const std::uint8_t byte = 0xA7;
    const auto s = Line({&byte, 1}, {}, 100000, 1.0);
    const LogicTrace t{s, 1, 1.0};
    struct Case {
        std::size_t marker;
        std::size_t frameStart; // 0 for an empty line
    } cases[] = {
        {0, 50},       // on idle: the next falling edge
        {53, 49},      // inside the start bit: the last high sample before it
        {50, 49},      //
        {s.size(), 0}, // at or past the end: nothing, and no message
        {s.size() + 100, 0},
    };
    for (const Case& c : cases) {
        const UartLine line = UartDecodeLine(t, 100000, c.marker, {}, "RxD");
        EXPECT_TRUE(line.error.empty());
        if (c.frameStart == 0) {
            EXPECT_TRUE(line.bytes.empty()) << c.marker;
            continue;
        }
        ASSERT_EQ(line.bytes.size(), 1u) << c.marker;
        EXPECT_EQ(line.bytes[0].value, byte);
        EXPECT_EQ(line.bytes[0].sample, c.frameStart);
    }
}

TEST(UartDecode, SampleRateLimit) {
    const auto bytes = SomeBytes(20);
    // 9600 baud at 50 µs is 2.08 samples a bit: three samples a bit with the window stepping back.
    const auto s = Line(bytes, {}, 9600, 50.0);
    const UartLine ok = UartDecodeLine({s, 1, 50.0}, 9600, 0, {}, "RxD");
    EXPECT_TRUE(ok.error.empty());
    ASSERT_EQ(ok.bytes.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(ok.bytes[i].value, bytes[i]);

    const UartLine refused = UartDecodeLine({s, 1, 100.0}, 9600, 0, {}, "TxD");
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_EQ(refused.error, "Для декодирования временной диаграммы необходимо\r\nчтобы частота дискретизации по "
                             "каналу TxD была \r\nкак минимум в 2 раза больше чем скорость передачи.\r\nУвеличите "
                             "частоту дискретизации до 19200 Гц");
}

TEST(UartDecode, ParityIsReadPastNotVerified) {
    const std::uint8_t byte = 0x41;
    auto bits = UartFrameBits({&byte, 1}, {8, UartParity::Even, 1});
    bits[9] ^= 1;
    const StepTrack track{1, bits};
    const auto s = test::PlayTracks({&track, 1}, 10.0, 20, 20, 1);
    const UartLine line = UartDecodeLine({s, 1, 1.0}, 100000, 0, {8, UartParity::Even, 1}, "RxD");
    ASSERT_EQ(line.bytes.size(), 1u);
    EXPECT_EQ(line.bytes[0].value, byte);
}

TEST(UartDecode, TableRowsFollowTheFrames) {
    for (auto [frames, rows] : {std::pair{100, 101}, {10, 65}, {64, 65}, {0, 65}}) {
        const auto bytes = SomeBytes(static_cast<std::size_t>(frames));
        const auto s = Line(bytes, {}, 115200, 1.0);
        const UartLine line = UartDecodeLine({s, 1, 1.0}, 115200, 0, {}, "RxD");
        EXPECT_EQ(ResultTableRows(line.bytes.size()), static_cast<std::size_t>(rows)) << frames;
    }
}

TEST(UartDecode, LongLinesKeepEveryFrameUpToTheRowLimit) {
    const auto bytes = SomeBytes(1500);
    const auto s = Line(bytes, {}, 115200, 1.0);
    const LogicTrace t{s, 1, 1.0};
    const UartLine all = UartDecodeLine(t, 115200, 0, {}, "RxD");
    ASSERT_EQ(all.bytes.size(), 1500u);
    EXPECT_EQ(all.bytes[1499].value, bytes[1499]);
    EXPECT_EQ(UartDecodeLine(t, 115200, 0, {}, "RxD", 100).bytes.size(), 100u);
}

TEST(UartDecode, GlitchesBreaksAndCutFrames) {
    // At 10 samples a bit: a one-sample glitch, a 20-bit break (stop bit 0), then 0x55 and a frame
    // cut by the end of the trace.
    TraceBuilder b;
    b.high(30).low(1).high(30).low(200).high(40);
    const std::uint8_t tail[] = {0x55, 0x0F};
    auto frames = Line(tail, {}, 100000, 1.0);
    frames.resize(frames.size() - 50 - 40); // cut the last frame after its data bits
    b.samples.insert(b.samples.end(), frames.begin(), frames.end());
    const UartLine line = UartDecodeLine(b.trace(1.0), 100000, 0, {}, "RxD");
    // The glitch reads as a high start bit; the break's frames are dropped one bit time at a time
    // until the last one, whose stop bit falls on the idle after the break, reads 0x00.
    ASSERT_EQ(line.bytes.size(), 2u);
    EXPECT_EQ(line.bytes[0].value, 0x00);
    EXPECT_EQ(line.bytes[0].sample + 90, 261u);
    EXPECT_EQ(line.bytes[1].value, 0x55);
}

TEST(UartEstimateBaud, SnapsToStandardRates) {
    const std::vector<std::uint8_t> bytes(40, 0x55);
    struct Case {
        int baud;
        double period;
        int expected;
    } cases[] = {
        {9600, 10.0, 9600},      // about 9615, the list's 9600 within 5 %
        {9000, 10.0, 8999},      // more than 5 % from every list rate
        {115200, 1.0, 115200},   // 8.7 samples a bit
        {250000, 0.375, 250000}, // above the list
    };
    for (const Case& c : cases) {
        const auto s = Line(bytes, {}, c.baud, c.period);
        EXPECT_EQ(UartEstimateBaud({s, 1, c.period}, "Канал A0"), c.expected) << c.baud;
    }
}

TEST(UartEstimateBaud, RefusesWithItsMessages) {
    TraceBuilder fewPulses;
    for (int i = 0; i < 4; ++i)
        fewPulses.high(10).low(10);
    fewPulses.high(10);
    TraceBuilder narrow; // one-sample low pulses
    for (int i = 0; i < 10; ++i)
        narrow.high(5).low(1);
    narrow.high(5);
    TraceBuilder noShortHigh; // two-sample low pulses, long high runs
    for (int i = 0; i < 10; ++i)
        noShortHigh.high(10).low(2);
    noShortHigh.high(10);
    struct Case {
        TraceBuilder trace;
        const char* start;
    } cases[] = {
        {TraceBuilder{}, "Невозможно рассчитать скорость обмена, так как\r\nнет данных по выбранному каналу: RX."
                         "\r\n\r\nПеред расчетом"},
        {fewPulses, "Невозможно рассчитать скорость обмена из-за того, что\r\nна временной диаграмме не достаточно"},
        {narrow, "Невозможно рассчитать скорость обмена из-за того, скорость\r\nобмена практически соизмерима"},
        {noShortHigh, "Невозможно рассчитать скорость обмена, так как\r\nна временной диаграмме нет импульсов "
                      "высокого уровня"},
    };
    for (const Case& c : cases) {
        try {
            UartEstimateBaud(c.trace.trace(10.0), "RX");
            ADD_FAILURE() << c.start;
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.start).size()), c.start);
        }
    }
}

} // namespace
} // namespace tralvex
