/*
 * Tests the protocol traffic sources for UART, SPI, I2C and 1-Wire, which produce logic levels
 * over time. Each test builds a source from a traffic description and samples it with `sample`
 * over one cycleSeconds of the WaveformSource. The 0.375 µs period used by most cases does not
 * divide their bit times. A small reader that knows only the samples then decodes the levels and
 * compares them with what was configured. Other tests check the Dallas CRC, the scenario keys that
 * add these sources and their errors, and traffic on every bus A channel of the built-in scenario.
 */
#include "logic_engine.h"
#include "protocol_sources.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tralvex::sim {
namespace {

// One exchange of a source sampled every `periodUs`, bit n of each byte = channel n.
std::vector<std::uint8_t> sample(const LogicSource& s, double periodUs, double lengthUs) {
    std::vector<std::uint8_t> out;
    // t counts microseconds while levelsAt takes seconds; sampling starts at 0 and stops before
    // lengthUs.
    for (double t = 0; t < lengthUs; t += periodUs)
        out.push_back(s.levelsAt(t * 1e-6));
    return out;
}

bool bit(std::uint8_t v, int pin) {
    return ((v >> pin) & 1) != 0;
}

// A UART reader that looks only at the samples: the middle of each bit after a start edge.
std::vector<int> readUart(const std::vector<std::uint8_t>& v, int pin, double periodUs, double baud, int bits,
                          char parity) {
    std::vector<int> bytes;
    // Gives samples per bit; 115200 baud at 0.375 µs is about 23.15.
    double bitSamples = 1e6 / baud / periodUs;
    for (std::size_t i = 1; i < v.size(); ++i) {
        // A start bit can only begin where the line steps from high to low between two samples.
        if (!(bit(v[i - 1], pin) && !bit(v[i], pin)))
            continue;
        auto at = [&](double bitIndex) {
            // Picks the sample in the middle of bit bitIndex, where the start bit is 0; with 23.15
            // samples per bit, bit 1 lands at i + 34. An index past the end reads as low.
            auto k = static_cast<std::size_t>(i + (bitIndex + 0.5) * bitSamples);
            return k < v.size() && bit(v[k], pin);
        };
        if (at(0))
            continue; // a glitch, not a start bit
        int b = 0, ones = 0;
        for (int k = 0; k < bits; ++k) {
            b |= at(1 + k) << k;
            ones += at(1 + k);
        }
        int next = 1 + bits;
        if (parity != 'n') {
            // The data ones plus the parity bit must be even for 'e' and odd for 'o'.
            EXPECT_EQ((ones + at(next)) % 2, parity == 'e' ? 0 : 1) << "parity of byte " << b;
            ++next;
        }
        EXPECT_TRUE(at(next)) << "stop bit of byte " << b;
        bytes.push_back(b);
        // Jumps to the middle of the stop bit, so the search for the next falling edge starts
        // inside the idle level.
        i += static_cast<std::size_t>((next + 0.5) * bitSamples);
    }
    return bytes;
}

TEST(ProtocolSources, UartBytesAreReadableAtASamplePeriodThatIsNoFractionOfTheBit) {
    struct Case {
        double baud;
        int bits;
        char parity;
        double stop;
    };
    const Case cases[] = {{115200, 8, 'n', 1}, {9600, 7, 'e', 2}, {250000, 8, 'o', 1.5}, {57600, 5, 'n', 1}};
    for (const Case& c : cases) {
        UartTraffic t;
        t.pin = 3;
        t.baud = c.baud;
        t.bits = c.bits;
        t.parity = c.parity;
        t.stopBits = c.stop;
        // Bytes wider than the word are masked to the word's size in the expectation; with 7 bits,
        // 0xA7 is read as 0x27.
        t.bytes = {0x00, 0x55, 0xA7, 0x1F, 0xFF};
        auto source = makeUartSource(t);
        double period = 0.375;
        auto v = sample(*source, period, 1e6 * std::dynamic_pointer_cast<const WaveformSource>(source)->cycleSeconds());
        std::vector<int> want;
        for (auto b : t.bytes)
            want.push_back(b & ((1 << c.bits) - 1));
        EXPECT_EQ(readUart(v, 3, period, c.baud, c.bits, c.parity), want) << c.baud;
        // The line idles high and the first start bit begins a quarter of the pause in.
        std::size_t first = 0;
        while (bit(v[first], 3))
            ++first;
        // The first low sample must be within one period of a quarter of the pause.
        EXPECT_NEAR(first * period, t.pauseUs / 4, period);
        EXPECT_EQ(source->channels(), 1 << 3);
    }
}

// Reads MOSI and MISO on the sampling edge of each mode while chip select is low.
std::pair<std::vector<int>, std::vector<int>> readSpi(const std::vector<std::uint8_t>& v, const SpiTraffic& t) {
    // CPOL is bit 1 of the mode and CPHA bit 0; data is sampled on the rising clock edge when they
    // match (modes 0 and 3) and on the falling edge otherwise.
    bool cpol = t.mode & 2, cpha = t.mode & 1;
    bool sampleOnRising = cpol == cpha;
    std::vector<int> mo, mi;
    int nbits = 0, a = 0, b = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        // Samples while chip select is high are ignored.
        if (bit(v[i], t.cs))
            continue;
        bool rise = !bit(v[i - 1], t.sck) && bit(v[i], t.sck);
        bool fall = bit(v[i - 1], t.sck) && !bit(v[i], t.sck);
        if (!(sampleOnRising ? rise : fall))
            continue;
        int shift = t.msbFirst ? 7 - nbits : nbits;
        a |= bit(v[i], t.mosi) << shift;
        b |= bit(v[i], t.miso) << shift;
        if (++nbits == 8) {
            mo.push_back(a), mi.push_back(b);
            nbits = a = b = 0;
        }
    }
    return {mo, mi};
}

TEST(ProtocolSources, SpiInEveryModeAndBitOrder) {
    for (int mode = 0; mode < 4; ++mode)
        for (bool msb : {true, false}) {
            SpiTraffic t;
            t.mode = mode;
            t.msbFirst = msb;
            t.rate = 400000;
            t.out = {0x9F, 0x01, 0x80};
            t.in = {0xFF, 0xEF, 0x18};
            auto source = makeSpiSource(t);
            auto v =
                sample(*source, 0.375, 1e6 * std::dynamic_pointer_cast<const WaveformSource>(source)->cycleSeconds());
            auto [mo, mi] = readSpi(v, t);
            EXPECT_EQ(mo, (std::vector<int>{0x9F, 0x01, 0x80})) << "mode " << mode << " msb " << msb;
            EXPECT_EQ(mi, (std::vector<int>{0xFF, 0xEF, 0x18})) << "mode " << mode << " msb " << msb;
            // Modes 2 and 3 idle the clock high.
            EXPECT_EQ(bit(v.front(), t.sck), mode >= 2) << "the clock idles at its polarity";
        }
}

// An I2C reader: "S", "P", bytes as numbers with their acknowledge ("A"/"N").
std::vector<std::string> readI2c(const std::vector<std::uint8_t>& v, int scl, int sda) {
    std::vector<std::string> out;
    int bits = 0, value = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        // SDA may change only while SCL is low; a change seen with SCL high on both samples is a
        // start (SDA falling) or a stop (SDA rising).
        bool sclHigh = bit(v[i], scl) && bit(v[i - 1], scl);
        if (sclHigh && bit(v[i - 1], sda) && !bit(v[i], sda)) {
            out.push_back("S"), bits = value = 0;
        } else if (sclHigh && !bit(v[i - 1], sda) && bit(v[i], sda)) {
            out.push_back("P");
        } else if (!bit(v[i - 1], scl) && bit(v[i], scl)) {
            // Eight SCL rising edges collect the bits MSB first, and the ninth reads the
            // acknowledge, low for "A" and high for "N". A start clears the count, so a repeated
            // start begins a fresh byte.
            if (bits < 8)
                value = value << 1 | bit(v[i], sda), ++bits;
            else {
                out.push_back(std::to_string(value) + (bit(v[i], sda) ? "N" : "A"));
                bits = value = 0;
            }
        }
    }
    return out;
}

TEST(ProtocolSources, I2cWritesReadsRepeatedStartAndNack) {
    for (double speed : {100000.0, 400000.0}) {
        I2cTraffic t;
        t.speed = speed;
        t.address = 0x48;
        t.write = {0x01, 0x60};
        t.read = 3;
        t.data = {0x19, 0x80};
        t.missing = 0x3C;
        auto source = makeI2cSource(t);
        auto v = sample(*source, 0.375, 1e6 * std::dynamic_pointer_cast<const WaveformSource>(source)->cycleSeconds());
        // The expectation contains 144 and 145, the write and read addresses 0x48<<1 and
        // 0x48<<1|1. A repeated start precedes the read, which returns 25, 128, 25, the master
        // answering N to the last. The missing device at 120 (0x3C<<1) goes unacknowledged.
        const std::vector<std::string> want = {"S",    "144A", "1A",   "96A", "P", "S", "144A", "1A", "S",
                                               "145A", "25A",  "128A", "25N", "P", "S", "120N", "P"};
        EXPECT_EQ(readI2c(v, t.scl, t.sda), want) << speed;
    }
}

// A 1-Wire reader: low pulses longer than 400 µs are resets, the next pulse is the presence;
// other slots read 1 when the line is low for less than 15 µs.
std::vector<std::vector<int>> readOneWire(const std::vector<std::uint8_t>& v, int pin, double periodUs) {
    std::vector<std::vector<int>> transactions;
    int bits = 0, value = 0;
    bool presence = false;
    std::size_t fall = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (bit(v[i - 1], pin) && !bit(v[i], pin))
            fall = i;
        // Decisions are made only on the rising edge that ends a low pulse.
        if (bit(v[i - 1], pin) || !bit(v[i], pin))
            continue;
        double low = (i - fall) * periodUs;
        // A reset opens a new transaction, and the next low pulse must be a presence pulse longer
        // than 60 µs.
        if (low > 400) {
            transactions.emplace_back();
            presence = true;
            bits = value = 0;
        } else if (presence) {
            EXPECT_GT(low, 60) << "presence pulse";
            presence = false;
        } else {
            // Bits arrive LSB first.
            value |= (low < 15) << bits;
            if (++bits == 8) {
                transactions.back().push_back(value);
                bits = value = 0;
            }
        }
    }
    return transactions;
}

TEST(ProtocolSources, OneWireThermometerWithValidCrcs) {
    OneWireTraffic t;
    t.pin = 0;
    t.rom = {0x28, 0x5E, 0x2A, 0x1D, 0x06, 0x00, 0x00};
    t.temperature = -10.125;
    auto source = makeOneWireSource(t);
    auto v = sample(*source, 1.0, 1e6 * std::dynamic_pointer_cast<const WaveformSource>(source)->cycleSeconds());
    auto tr = readOneWire(v, 0, 1.0);
    // The reader should find three transactions: read ROM (0x33 and eight ROM bytes), skip ROM
    // with convert (0xCC 0x44), and match ROM (0x55 and eight bytes) followed by read scratchpad
    // (0xBE) and nine bytes.
    ASSERT_EQ(tr.size(), 3u);
    ASSERT_EQ(tr[0].size(), 9u);
    EXPECT_EQ(tr[0][0], 0x33);
    std::vector<std::uint8_t> rom(tr[0].begin() + 1, tr[0].end());
    EXPECT_EQ(rom[0], 0x28);
    // The source appends the CRC of the seven configured ROM bytes as the eighth.
    EXPECT_EQ(DallasCrc8(rom.data(), 7), rom[7]);
    EXPECT_EQ(tr[1], (std::vector<int>{0xCC, 0x44}));
    ASSERT_EQ(tr[2].size(), 1u + 8u + 1u + 9u);
    EXPECT_EQ(tr[2][0], 0x55);
    EXPECT_EQ(tr[2][9], 0xBE);
    std::vector<std::uint8_t> pad(tr[2].begin() + 10, tr[2].end());
    EXPECT_EQ(DallasCrc8(pad.data(), 9), 0) << "a scratchpad with its CRC folds to zero";
    // −10.125 × 16 = −162 in the first two scratchpad bytes, low byte first.
    EXPECT_EQ(static_cast<std::int16_t>(pad[0] | pad[1] << 8), -162) << "-10.125 °C in 1/16 steps";
}

TEST(ProtocolSources, DallasCrcOfAKnownRom) {
    const std::uint8_t rom[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(DallasCrc8(rom, 7), 0xA2);
}

TEST(ProtocolSources, ScenarioKeysAndTheirErrors) {
    auto logicSection = [](const std::string& text) {
        return scenarioSection(IniFile::parse(text, IniComments::Trailing), "logic");
    };
    LogicScenario s = parseLogicScenario(logicSection("[logic]\nuart = pin=b2 baud=9600 text=\"Hi there\" parity=even\n"
                                                      "spi2 = pins=a0,a1,a2,a3 mode=3 out=1,2 in=0x10,0x20\n"));
    // pin=b2 drives bit 2 of bus B, and pins a0..a3 drive 0x0F on bus A.
    EXPECT_EQ(s.busB.driven(), 1 << 2);
    EXPECT_EQ(s.busA.driven(), 0x0F);

    // The bad lines are a non-numeric baud, a pin on an unknown bus, SPI pins split across buses,
    // an address above a byte, a three-byte ROM, an unknown option, an unclosed quote and an
    // unknown key.
    const char* bad[] = {"uart = baud=abc",     "uart = pin=c1",     "spi = pins=a0,a1,b2,a3", "i2c = addr=0x1FF",
                         "onewire = rom=1,2,3", "uart = colour=red", "uart = text=\"open",     "uartx = pin=a0"};
    for (const char* line : bad)
        EXPECT_THROW(parseLogicScenario(logicSection(std::string("[logic]\n") + line)), ScenarioError) << line;
}

TEST(ProtocolSources, BuiltInScenarioCarriesTrafficOnEveryBusAChannel) {
    LogicScenario s = LogicScenario::builtIn();
    EXPECT_EQ(s.busA.driven(), 0xFF);
    std::uint8_t seen = 0;
    std::uint8_t first = s.busA.levelsAt(0.0);
    // Steps from change to change with nextChangeAfter, collecting every bit that differs from the
    // levels at 0.
    for (double t = 0; t < 0.02; t = s.busA.nextChangeAfter(t))
        seen = static_cast<std::uint8_t>(seen | (s.busA.levelsAt(t) ^ first));
    EXPECT_EQ(seen, 0xFF) << "every channel changes within 20 ms";
}

} // namespace
} // namespace tralvex::sim
