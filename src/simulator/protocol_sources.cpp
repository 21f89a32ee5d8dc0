/*
 * Builds protocol traffic as repeating waveforms. Each make* function lays out one exchange on a
 * Layout, which moves a time cursor forward and records a step whenever the byte of driven pins
 * changes. The steps are then wrapped in a WaveformSource whose cycle is the total length. A
 * quarter of the pause comes before the exchange and three quarters after, so back-to-back cycles
 * are a full pause apart. Jitter from a fixed seed varies gaps and slot lengths, but the same way
 * on every build.
 */
#include "protocol_sources.h"

#include <algorithm>
#include <cmath>

namespace tralvex::sim {

namespace {

constexpr double kUs = 1e-6;

// Lays out one exchange: the time moves on with wait(), pins change with set().
class Layout {
public:
    // The idle byte is never stored as a step; before the first step WaveformSource reads the
    // levels the last step left.
    explicit Layout(std::uint8_t idle) : levels_(idle) {}

    void set(int pin, bool high) {
        auto bit = static_cast<std::uint8_t>(1u << pin);
        mask_ = static_cast<std::uint8_t>(mask_ | bit);
        auto next = static_cast<std::uint8_t>(high ? levels_ | bit : levels_ & ~bit);
        // A call that does not change the level records nothing, although the pin still counts as
        // driven.
        if (next == levels_)
            return;
        levels_ = next;
        // Changes at the same instant merge into one step, so step times stay strictly increasing,
        // as the binary search in WaveformSource needs.
        if (!steps_.empty() && steps_.back().at == t_)
            steps_.back().levels = levels_;
        else
            steps_.push_back({t_, levels_});
    }
    void waitUs(double us) { t_ += us * kUs; }
    // Marks a pin as driven even if it never changes, so an idle line still belongs to this source
    // on the bus.
    void drive(int pin) { mask_ = static_cast<std::uint8_t>(mask_ | 1u << pin); }

    // Uneven but repeatable: a factor between 0.6 and 1.4 from a small generator.
    double jitter() {
        // Every Layout starts from the same seed, so a waveform is the same on every build.
        seed_ = seed_ * 1103515245u + 12345u;
        // Fifteen state bits scaled to 0..1 map onto the range 0.6..1.4.
        return 0.6 + 0.8 * static_cast<double>((seed_ >> 16) & 0x7FFF) / 32767.0;
    }

    LogicSourcePtr finish(double pauseUs) {
        waitUs(pauseUs);
        // The cycle length includes the trailing pause just waited.
        return std::make_shared<WaveformSource>(mask_, steps_, t_);
    }

private:
    std::uint8_t levels_;
    std::uint8_t mask_ = 0;
    double t_ = 0.0;
    std::vector<WaveformSource::Step> steps_;
    std::uint32_t seed_ = 2024;
};

// True when the low `bits` bits hold an odd number of ones.
bool oddParity(unsigned v, int bits) {
    int ones = 0;
    for (int i = 0; i < bits; ++i)
        ones += (v >> i) & 1u;
    return (ones & 1) != 0;
}

std::uint8_t pinBit(int pin) {
    return static_cast<std::uint8_t>(1u << pin);
}

} // namespace

WaveformSource::WaveformSource(std::uint8_t channels, std::vector<Step> steps, double cycleSeconds)
    : LogicSource(channels), steps_(std::move(steps)), cycle_(cycleSeconds) {}

std::uint8_t WaveformSource::levelsAt(double t) const {
    if (steps_.empty())
        return 0;
    // u is t folded into the cycle. With steps at 0.001 (low) and 0.002 (high) and a cycle of
    // 0.01, t = 0.0135 gives u = 0.0035 and the high step.
    double u = t - std::floor(t / cycle_) * cycle_;
    auto it = std::upper_bound(steps_.begin(), steps_.end(), u, [](double x, const Step& s) { return x < s.at; });
    // Before the first step of a cycle, the last step's levels carry over from the previous cycle.
    return it == steps_.begin() ? steps_.back().levels : std::prev(it)->levels;
}

double WaveformSource::nextChangeAfter(double t) const {
    if (steps_.empty())
        return kNever;
    double base = std::floor(t / cycle_) * cycle_;
    double u = t - base;
    auto it = std::upper_bound(steps_.begin(), steps_.end(), u, [](double x, const Step& s) { return x < s.at; });
    // In the example above, t = 0.0135 has no later step in its cycle, so the next change is 0.01
    // + 0.01 + 0.001 = 0.021.
    double next = it == steps_.end() ? base + cycle_ + steps_.front().at : base + it->at;
    return next > t ? next : std::nextafter(t, kNever);
}

LogicSourcePtr makeUartSource(const UartTraffic& t) {
    Layout l(pinBit(t.pin)); // the line idles high
    l.drive(t.pin);
    // At 115200 baud one bit lasts about 8.68 µs.
    double bitUs = 1e6 / t.baud;
    l.waitUs(t.pauseUs / 4);
    for (std::uint8_t b : t.bytes) {
        // Bits above the frame width are dropped: with 7 bits, 0xC1 is sent as 0x41.
        unsigned v = b & ((1u << t.bits) - 1u);
        // Each frame is a low start bit, then data bits least significant first.
        l.set(t.pin, false);
        l.waitUs(bitUs);
        for (int i = 0; i < t.bits; ++i) {
            l.set(t.pin, ((v >> i) & 1u) != 0);
            l.waitUs(bitUs);
        }
        if (t.parity != 'n') {
            // For even parity the bit is high when the data ones are odd: 0x41 at 8 bits has two
            // ones, so the bit is low.
            l.set(t.pin, oddParity(v, t.bits) == (t.parity == 'e'));
            l.waitUs(bitUs);
        }
        l.set(t.pin, true);
        // The stop level lasts stopBits bit times plus a jittered gap.
        l.waitUs(bitUs * t.stopBits + t.gapUs * l.jitter());
    }
    return l.finish(t.pauseUs * 3 / 4);
}

LogicSourcePtr makeSpiSource(const SpiTraffic& t) {
    bool cpol = (t.mode & 2) != 0;
    bool cpha = (t.mode & 1) != 0;
    // CS idles high and SCK idles at the CPOL level.
    Layout l(static_cast<std::uint8_t>(pinBit(t.cs) | (cpol ? pinBit(t.sck) : 0)));
    for (int pin : {t.sck, t.mosi, t.miso, t.cs})
        l.drive(pin);
    // At a rate of 1e6, half a clock period is 0.5 µs.
    double halfUs = 0.5e6 / t.rate;
    l.waitUs(t.pauseUs / 4);
    l.set(t.cs, false);
    l.waitUs(halfUs * 1.3);
    // The shorter list is padded: the master sends 0x00, the slave answers 0xFF.
    std::size_t n = std::max(t.out.size(), t.in.size());
    for (std::size_t k = 0; k < n; ++k) {
        std::uint8_t mo = k < t.out.size() ? t.out[k] : 0;
        std::uint8_t mi = k < t.in.size() ? t.in[k] : 0xFF;
        for (int i = 0; i < 8; ++i) {
            int bit = t.msbFirst ? 7 - i : i;
            auto put = [&] {
                l.set(t.mosi, ((mo >> bit) & 1) != 0);
                l.set(t.miso, ((mi >> bit) & 1) != 0);
            };
            // Mode 0/2 data is valid before the leading edge; mode 1/3 data changes on it.
            if (!cpha)
                put();
            if (!cpha)
                l.waitUs(halfUs);
            l.set(t.sck, !cpol);
            // In modes 1 and 3 the new data shares a step time with the clock edge, because no
            // time passes between the two sets.
            if (cpha)
                put();
            l.waitUs(halfUs);
            l.set(t.sck, cpol);
            if (cpha)
                l.waitUs(halfUs);
        }
        l.waitUs(t.gapUs * l.jitter());
    }
    l.set(t.cs, true);
    return l.finish(t.pauseUs * 3 / 4);
}

namespace {

// I2C on two open-drain lines: SDA changes only while SCL is low, except for start and stop.
class I2cLayout {
public:
    // At a speed of 100 kHz, half a bit time is 5 µs.
    I2cLayout(Layout& l, int scl, int sda, double speed) : l_(l), scl_(scl), sda_(sda), halfUs_(0.5e6 / speed) {}

    void start() { // from idle, or a repeated start with SCL low
        // SDA is raised while SCL is still low, which also makes a repeated start valid. SDA then
        // falls while SCL is high, and SCL goes low at once.
        phases({{sda_, true, 0.5}, {scl_, true, 0.6}, {sda_, false, 0.6}, {scl_, false, 0.0}});
    }
    void bit(bool high) {
        l_.waitUs(halfUs_ * 0.3);
        // SDA is set while SCL is low, then SCL is pulsed high.
        phases({{sda_, high, 0.8}, {scl_, true, 0.9}, {scl_, false, 0.0}});
    }
    // Eight bits, most significant first, then the receiver's acknowledge (low = ACK).
    void byte(std::uint8_t b, bool ack) {
        for (int i = 7; i >= 0; --i)
            bit(((b >> i) & 1) != 0);
        // The acknowledge bit is driven low when ack is true.
        bit(!ack);
    }
    void stop() {
        l_.waitUs(halfUs_ * 0.3);
        // SDA rises while SCL is high, then the bus idles about eight jittered half bit times.
        phases({{sda_, false, 0.8}, {scl_, true, 0.6}, {sda_, true, 8 * l_.jitter()}});
    }

private:
    // A line takes a level, then the time moves on by some half bit times.
    struct Phase {
        int pin;
        bool high;
        double halves;
    };
    void phases(std::initializer_list<Phase> list) {
        for (const Phase& p : list) {
            l_.set(p.pin, p.high);
            l_.waitUs(halfUs_ * p.halves);
        }
    }

    Layout& l_;
    int scl_, sda_;
    double halfUs_;
};

} // namespace

LogicSourcePtr makeI2cSource(const I2cTraffic& t) {
    Layout l(static_cast<std::uint8_t>(pinBit(t.scl) | pinBit(t.sda)));
    l.drive(t.scl);
    l.drive(t.sda);
    I2cLayout bus(l, t.scl, t.sda, t.speed);
    // An address of 0x48 gives 0x90 for a write and 0x91 for a read.
    auto addr = [&](bool read) { return static_cast<std::uint8_t>(t.address << 1 | (read ? 1 : 0)); };
    l.waitUs(t.pauseUs / 4);
    if (!t.write.empty()) {
        bus.start();
        bus.byte(addr(false), true);
        for (std::uint8_t b : t.write)
            bus.byte(b, true);
        bus.stop();
    }
    if (t.read > 0) {
        bus.start();
        // A read first writes the pointer, the first write byte or 0 when there is none, then uses
        // a repeated start with the read bit.
        bus.byte(addr(false), true);
        bus.byte(t.write.empty() ? 0 : t.write.front(), true);
        bus.start();
        bus.byte(addr(true), true);
        for (int i = 0; i < t.read; ++i) {
            std::uint8_t b = t.data.empty() ? 0xFF : t.data[static_cast<std::size_t>(i) % t.data.size()];
            bus.byte(b, i + 1 < t.read); // the master NACKs the last byte
        }
        bus.stop();
    }
    if (t.missing) {
        bus.start();
        // The missing address is sent with NACK on the acknowledge bit.
        bus.byte(static_cast<std::uint8_t>(*t.missing << 1), false);
        bus.stop();
    }
    return l.finish(t.pauseUs * 3 / 4);
}

std::uint8_t DallasCrc8(const std::uint8_t* data, std::size_t n) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = data[i];
        for (int k = 0; k < 8; ++k) {
            // Bits are taken least significant first. The CRC shifts right and takes the constant
            // whenever its low bit differs from the data bit.
            bool mix = ((crc ^ b) & 1) != 0;
            crc = static_cast<std::uint8_t>(crc >> 1);
            if (mix)
                crc ^= 0x8C;
            b = static_cast<std::uint8_t>(b >> 1);
        }
    }
    return crc;
}

std::vector<std::uint8_t> ThermometerScratchpad(double celsius) {
    // The temperature is counted in sixteenths of a degree: 23.5 gives 376 = 0x0178, sent as 0x78
    // then 0x01. -10.5 gives -168, stored as 0xFF58.
    auto raw = static_cast<std::int16_t>(std::lround(std::clamp(celsius, -55.0, 125.0) * 16.0));
    auto u = static_cast<std::uint16_t>(raw);
    std::vector<std::uint8_t> pad = {
        static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8), 0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10};
    // The ninth byte is the CRC of the first eight.
    pad.push_back(DallasCrc8(pad.data(), pad.size()));
    return pad;
}

namespace {

// Standard-speed 1-Wire slots, µs.
struct OneWireTiming {
    double resetLow = 480, presenceWait = 32, presenceLow = 118, resetRecovery = 330;
    double write1Low = 6, write0Low = 60, slot = 70, readLow = 6, slaveZeroLow = 26;
};
constexpr OneWireTiming kOneWire;

class OneWireLayout {
public:
    OneWireLayout(Layout& l, int pin) : l_(l), pin_(pin) {}

    void reset() {
        l_.set(pin_, false);
        // The master holds the line low, then releases it; after a jittered wait the slave pulls
        // it low.
        l_.waitUs(kOneWire.resetLow);
        l_.set(pin_, true);
        l_.waitUs(kOneWire.presenceWait * l_.jitter());
        l_.set(pin_, false); // the slave's presence pulse
        l_.waitUs(kOneWire.presenceLow);
        l_.set(pin_, true);
        l_.waitUs(kOneWire.resetRecovery);
    }
    void write(std::uint8_t b) {
        for (int i = 0; i < 8; ++i) {
            // Least significant bit first; a 1 gets a short low and a 0 a long one, each plus up
            // to 0.7 µs of jitter.
            double low = ((b >> i) & 1) != 0 ? kOneWire.write1Low : kOneWire.write0Low;
            slot(low + 0.5 * l_.jitter());
        }
    }
    // The master opens each slot; a 0 from the slave stretches the low level.
    void read(std::uint8_t b) {
        for (int i = 0; i < 8; ++i) {
            double low = ((b >> i) & 1) != 0 ? kOneWire.readLow : kOneWire.readLow + kOneWire.slaveZeroLow;
            slot(low + 0.5 * l_.jitter());
        }
    }
    void readAll(const std::vector<std::uint8_t>& bytes) {
        for (std::uint8_t b : bytes)
            read(b);
    }
    void idle(double us) { l_.waitUs(us); }

private:
    void slot(double lowUs) {
        l_.set(pin_, false);
        l_.waitUs(lowUs);
        l_.set(pin_, true);
        // The high part fills the rest of the 70 µs slot, plus 1.2 to 2.8 µs of jitter.
        l_.waitUs(kOneWire.slot - lowUs + 2.0 * l_.jitter());
    }
    Layout& l_;
    int pin_;
};

} // namespace

LogicSourcePtr makeOneWireSource(const OneWireTraffic& t) {
    Layout l(pinBit(t.pin));
    l.drive(t.pin);
    std::vector<std::uint8_t> rom = t.rom;
    // The ROM is padded or cut to seven bytes before its CRC is appended as the eighth.
    rom.resize(7, 0);
    rom.push_back(DallasCrc8(rom.data(), 7));
    OneWireLayout w(l, t.pin);
    w.idle(t.pauseUs / 4);
    // Three transactions: the ROM is read back, a conversion is started, then the device is
    // addressed by its ROM and the nine scratchpad bytes are read.
    w.reset();
    w.write(0x33); // READ ROM
    w.readAll(rom);
    w.idle(200);
    w.reset();
    w.write(0xCC); // SKIP ROM
    w.write(0x44); // CONVERT T
    w.idle(1000);
    w.reset();
    w.write(0x55); // MATCH ROM
    for (std::uint8_t b : rom)
        w.write(b);
    w.write(0xBE); // READ SCRATCHPAD
    w.readAll(ThermometerScratchpad(t.temperature));
    return l.finish(t.pauseUs * 3 / 4);
}

std::vector<LogicSourcePtr> builtInProtocolSources() {
    // Fields not set here keep the traffic structs' own defaults.
    UartTraffic uart;
    uart.pin = 0;
    uart.baud = 115200;
    const std::string text = "Tralvex: 23.5 C\r\n";
    uart.bytes.assign(text.begin(), text.end());

    SpiTraffic spi; // a flash chip's JEDEC ID read
    spi.rate = 1e6;
    spi.out = {0x9F, 0x00, 0x00, 0x00};
    spi.in = {0xFF, 0xEF, 0x40, 0x18};

    I2cTraffic i2c; // a temperature sensor: set the pointer, write the configuration, read back
    i2c.write = {0x01, 0x60};
    i2c.read = 2;
    i2c.data = {0x60, 0xA0};
    i2c.missing = 0x3C;

    OneWireTraffic onewire;
    onewire.rom = {0x28, 0x5E, 0x2A, 0x1D, 0x06, 0x00, 0x00};
    return {makeUartSource(uart), makeSpiSource(spi), makeI2cSource(i2c), makeOneWireSource(onewire)};
}

} // namespace tralvex::sim
