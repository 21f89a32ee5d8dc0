/*
 * Builds each command frame for the instrument as a fresh byte vector, with 16-bit fields written
 * high byte first by putBigEndian16. RoundHalfEven is the one rounding step behind the rate field,
 * the trigger code and the logic period code. LogicPeriodCode and LogicPeriodFromCode are inverse
 * halves of the period encoding. Calibration tables cross the wire as eight little-endian doubles
 * whatever the host byte order.
 */
#include "usb_cmd.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tralvex {

// Channel B's four values repeat channel A's.
const CalibrationValues kBuiltInCalibration = {
    22.8748891964313, 0.00071381527528063, 2.5062196601162, 7.46321147175893e-05,
    22.8748891964313, 0.00071381527528063, 2.5062196601162, 7.46321147175893e-05,
};

// Example: 0x12345678 becomes 0x12007856.
std::uint32_t ByteSwap16(std::uint32_t v) {
    return ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu) | (v & 0xFF000000u);
}

// std::round takes halves away from zero, so an exact half is redone as twice the rounded half:
// 2.5 gives 2*round(1.25)=2, and -3.5 gives 2*round(-1.75)=-4.
double RoundHalfEven(double x) {
    double r = std::round(x); // half away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5)
        r = 2.0 * std::round(x / 2.0);
    return r;
}

// Bit 3 is always set, and bit 1 marks the 1/20 divider, that is rangeX10 false; channel A on the
// 1/20 divider gives 8|1|2=11.
std::uint8_t GainCode(bool channelA, bool rangeX10) {
    return static_cast<std::uint8_t>(8 | (channelA ? 1 : 0) | (rangeX10 ? 0 : 2));
}

// 5000 Hz per channel gives 5000/5=1000 with both channels on and 5000/10=500 with one; a field
// past 65535 wraps through the mask.
std::uint16_t RateField(double sampleRate, bool bothChannels) {
    double field = RoundHalfEven(sampleRate / (bothChannels ? 5.0 : 10.0));
    return static_cast<std::uint16_t>(static_cast<long long>(field) & 0xFFFF);
}

std::uint16_t TriggerCode(double levelVolts, double uo, double k) {
    if (k == 0.0 || !std::isfinite(levelVolts))
        return 0;
    // Solves volts = Uo - K*raw for raw: with Uo=10, K=0.001 and a 5 V level, the code is 5000.
    double code = RoundHalfEven((uo - levelVolts) / k);
    if (!(code >= 0.0)) // also catches NaN
        return 0;
    if (code > 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(code);
}

namespace {
void putBigEndian16(CommandBytes& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v >> 8);
    f[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}
} // namespace

// Layout: byte 0 command, bytes 1-2 gain codes, bytes 3-4 rate, byte 5 source and edge, bytes 6-7
// level code, byte 8 constant. With only one channel on, byte 1 takes its gain and byte 2 stays 0;
// with neither on, B's gain is sent.
CommandBytes AnalogCaptureFrame(const AnalogCaptureSettings& s, std::optional<AnalogTrigger> trigger) {
    CommandBytes f(9, 0);
    f[0] = cmdAnalogCapture;
    bool both = s.channelOnA && s.channelOnB;
    if (both) {
        f[1] = GainCode(true, s.rangeX10A);
        f[2] = GainCode(false, s.rangeX10B);
    } else {
        f[1] = s.channelOnA ? GainCode(true, s.rangeX10A) : GainCode(false, s.rangeX10B);
        f[2] = 0;
    }
    putBigEndian16(f, 3, RateField(s.sampleRate, both));
    if (trigger) {
        f[5] = static_cast<std::uint8_t>((trigger->sourceA ? kTriggerSourceA : kTriggerSourceB) |
                                         (trigger->rising ? kTriggerRising : kTriggerFalling));
        putBigEndian16(f, 6, trigger->code);
        f[8] = kTriggerConstant;
    }
    return f;
}

CommandBytes RecorderStartFrame(bool channelOnA, bool channelOnB, bool rangeX10A, bool rangeX10B) {
    std::uint8_t a = GainCode(true, rangeX10A);
    std::uint8_t b = GainCode(false, rangeX10B);
    if (channelOnA && channelOnB)
        return {cmdRecorderStart, a, b};
    if (channelOnA)
        return {cmdRecorderStart, a, a};
    // Reached also with neither channel on.
    return {cmdRecorderStart, b, b};
}

std::pair<std::uint8_t, std::uint8_t> LogicPeriodCode(double x, std::uint8_t lanRegim) {
    if (x < 1.0)
        return {0, 0};
    if (x == 1.0)
        return {0, 1};
    if (x <= 20.0) {
        double d = lanRegim == 1 ? 4.0 : 6.0;
        return {0, static_cast<std::uint8_t>(static_cast<long long>(RoundHalfEven(8.0 * x - d)) & 0xFF)};
    }
    // Example: 100 us in mode 0 gives n=794 and h=ceil(794/256)=4, so m=790, low=22 and
    // high=3+1=4.
    double d = lanRegim == 1 ? 5.0 : lanRegim == 2 ? 7.0 : 6.0;
    auto n = static_cast<std::uint16_t>(static_cast<long long>(RoundHalfEven(8.0 * x - d)) & 0xFFFF);
    unsigned h = n / 256u + (n % 256u != 0 ? 1u : 0u);
    auto m = static_cast<std::uint16_t>(n - h);
    std::uint8_t low = m % 256u;
    auto high = static_cast<std::uint8_t>(m / 256u + (low != 0 ? 1u : 0u));
    return {high, low};
}

double LogicPeriodFromCode(std::uint8_t high, std::uint8_t low, std::uint8_t lanRegim) {
    // A mode above 2 is read as mode 1.
    std::uint8_t regim = lanRegim <= 2 ? lanRegim : 1;
    if (high == 0 && low == 0)
        return kLogicFastestPeriodUs[regim];
    if (high == 0 && low == 1)
        return 1.0;
    if (high == 0)
        return (low + (regim == 1 ? 4.0 : 6.0)) / 8.0;
    // Undoes the high/low split: (4, 22) gives m=3*256+22=790, and the search then finds n=794,
    // the first n with n-ceil(n/256)=790, so the period is (794+6)/8=100 us.
    unsigned m = low != 0 ? (high - 1u) * 256u + low : high * 256u;
    double d = regim == 1 ? 5.0 : regim == 2 ? 7.0 : 6.0;
    // N - ceil(N / 256) = M has one solution for every M the sender can produce.
    for (unsigned n = m; n <= m + 260u; ++n) {
        unsigned h = n / 256u + (n % 256u != 0 ? 1u : 0u);
        if (n - h == m)
            return (n + d) / 8.0;
    }
    return (m + d) / 8.0;
}

CommandBytes LogicCaptureFrame(const LogicCaptureSettings& s) {
    CommandBytes f(11, 0);
    f[0] = cmdLogicCapture;
    // Byte 1 is the bus mode with the keep-outputs flag; bytes 2-3 hold the period code and bytes
    // 9-10 the skip count, high byte first.
    f[1] = static_cast<std::uint8_t>(s.lanRegim | (s.keepOutputs ? kLogicKeepOutputs : 0));
    auto [high, low] = LogicPeriodCode(s.samplePeriodUs, s.lanRegim);
    f[2] = high;
    f[3] = low;
    f[4] = s.triggerFlags;
    f[5] = s.triggerSource;
    f[6] = s.maskValue;
    f[7] = s.maskCare;
    f[8] = s.pulseChannel;
    putBigEndian16(f, 9, s.pulsesToSkip);
    return f;
}

CommandBytes GeneratorBlockFrame(std::uint8_t block, const std::uint8_t* pattern1024) {
    CommandBytes f(2 + kBlockSize);
    f[0] = cmdGeneratorBlock;
    f[1] = block;
    // Only the low three bits choose the pattern slice, so the copy stays inside the 1024 bytes,
    // while byte 1 carries the block number as given.
    std::memcpy(f.data() + 2, pattern1024 + kBlockSize * (block & 7u), kBlockSize);
    return f;
}

CommandBytes UpdateBlockHeader(std::uint8_t block, std::uint16_t length) {
    return {cmdUpdateBlock, block, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
}

CommandBytes ReadBlockFrame(std::uint8_t block) {
    return {cmdReadBlock, block};
}

CommandBytes CodeOnlyFrame(std::uint8_t code) {
    return {code};
}

void EncodeCalibration(const CalibrationValues& table, std::uint8_t* out64) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto bits = std::bit_cast<std::uint64_t>(table[i]);
        // Writes least significant byte first.
        for (int b = 0; b < 8; ++b)
            out64[8 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
}

CalibrationValues DecodeCalibration(const std::uint8_t* in64) {
    CalibrationValues table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint64_t bits = 0;
        // Reads byte 7 down to byte 0, undoing EncodeCalibration.
        for (int b = 7; b >= 0; --b)
            bits = (bits << 8) | in64[8 * i + b];
        table[i] = std::bit_cast<double>(bits);
    }
    return table;
}

CommandBytes WriteCalibrationFrame(const CalibrationValues& table) {
    CommandBytes f(1 + kCalibrationBytes);
    f[0] = cmdWriteCalibration;
    EncodeCalibration(table, f.data() + 1);
    return f;
}

} // namespace tralvex
