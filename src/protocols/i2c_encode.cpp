/*
 * Turns I2C messages into SCL and SDA waveforms for the generator pattern. I2cStepWriter appends
 * quarter-bit steps to the two lines and records event times at the middle of each piece's first
 * quarter. I2cQuarterSteps walks the messages and decides where stops, starts and address bytes
 * go. I2cEncode checks the request, derives the bit time and plays the steps into the pattern. It
 * then shifts the recorded row times by the marker so they line up with the pattern.
 */
#include "i2c.h"

#include <initializer_list>

namespace tralvex {

namespace {

// Builds the quarter-bit steps piece by piece; an event's time is the middle of the first
// quarter of its piece.
class I2cStepWriter {
public:
    explicit I2cStepWriter(double bitTime) : quarter_(bitTime / 4) {}

    I2cSteps steps;

    // Example: a 10 µs bit gives 2.5 µs quarters; with three steps written, now() is 3 * 2.5 +
    // 1.25 = 8.75 µs.
    double now() const { return static_cast<double>(steps.scl.size()) * quarter_ + quarter_ / 2; }

    void put(std::initializer_list<std::uint8_t> scl, std::initializer_list<std::uint8_t> sda) {
        steps.scl.insert(steps.scl.end(), scl);
        steps.sda.insert(steps.sda.end(), sda);
    }
    // SDA holds its value through all four quarters, so it changes only while SCL is low.
    void bit(std::uint8_t b) { put({0, 1, 1, 0}, {b, b, b, b}); }
    // Eight bits, most significant first; returns the times of the first and the eighth bit.
    std::pair<double, double> byte(std::uint8_t v) {
        const double first = now();
        double eighth = first;
        for (int b = 7; b >= 0; --b) {
            // Set before each bit is written, so after the loop it holds the start of the last,
            // least significant bit.
            eighth = now();
            bit(static_cast<std::uint8_t>((v >> b) & 1));
        }
        return {first, eighth};
    }
    void start(I2cRow& row, bool first) {
        row.start = true;
        row.times[0] = now();
        // From idle (both lines high), SDA drops while SCL stays high; a repeated start first
        // raises SCL with SDA high, then drops SDA.
        if (first)
            put({1, 1, 0}, {1, 0, 0});
        else
            put({0, 1, 1, 0}, {1, 1, 0, 0});
    }
    void stop(I2cRow& row, bool final) {
        row.stop = true;
        row.times[6] = now();
        // The final stop leaves both lines high. Otherwise a fourth quarter pulls SCL low again
        // with SDA high, ready for the repeated-start piece that follows.
        if (final)
            put({0, 1, 1}, {0, 0, 1});
        else
            put({0, 1, 1, 0}, {0, 0, 1, 1});
    }

private:
    double quarter_;
};

} // namespace

I2cSteps I2cQuarterSteps(std::span<const I2cMessage> messages, double bitTime) {
    I2cStepWriter w(bitTime);
    std::vector<I2cRow>& rows = w.steps.rows;
    rows.resize(messages.size());
    for (std::size_t r = 0; r < messages.size(); ++r) {
        const I2cMessage& m = messages[r];
        I2cRow& row = rows[r];
        const std::uint8_t address = m.address & 0x7F;
        // Only the low seven address bits are compared, so two addresses differing in bit 7 count
        // as the same slave.
        const bool newAddress = r == 0 || address != (messages[r - 1].address & 0x7F);
        // Another slave ends the transaction; only another direction is a repeated start.
        if (r > 0 && newAddress)
            w.stop(rows[r - 1], false);
        // A message with the same slave and direction adds only its data byte to the running
        // transaction, leaving its address fields untouched.
        if (newAddress || m.read != messages[r - 1].read) {
            w.start(row, r == 0);
            row.hasAddress = true;
            row.address = address;
            row.read = m.read;
            // Address shifted left with R/W in bit 0, e.g. 0x50 read gives 0xA1.
            const auto [first, eighth] = w.byte(static_cast<std::uint8_t>(address * 2 + (m.read ? 1 : 0)));
            row.times[1] = first;
            row.times[2] = eighth;
            row.times[3] = w.now();
            row.addressAck = I2cAck::Unchecked;
            // The ack slot is written with SDA released high; the slave's answer is not modelled.
            w.bit(1);
        }
        row.hasData = true;
        row.data = m.data;
        row.times[4] = w.byte(m.data).first;
        row.times[5] = w.now();
        // The master acknowledges what it reads; what it writes is left to the slave.
        row.dataAck = m.read ? I2cAck::Ack : I2cAck::Unchecked;
        // The master drives 0 (ACK) after each byte it reads and leaves SDA high after a write.
        w.bit(m.read ? 0 : 1);
    }
    if (!rows.empty())
        w.stop(rows.back(), true);
    return std::move(w.steps);
}

I2cEncoded I2cEncode(const I2cEncodeRequest& r) {
    RequireGeneratorBus(r.busBIsGenerator);
    RequireGeneratorChannel(r.sdaChannel, "данных (SDA)");
    RequireGeneratorChannel(r.sclChannel, "синхронизации (SCL)");
    RequireDistinctChannels(r.sdaChannel, r.sclChannel, "данных (SDA)", "SDA", "SCL");
    const int rate = ParseRate(r.rateText, 10, 400, "Задана не верная скорость передачи.",
                               "Задайте, пожалуйста, скорость передачи в пределах 10 - 400 кбит/с.");
    if (r.messages.empty())
        ThrowNoData("Адрес | R/W | Данные");
    // Rate is in kbit/s, so 100 gives a 10 µs bit.
    const double bitTime = 1000.0 / rate;
    RequireGeneratorRate(bitTime, r.generatorPeriod, 4, rate, "кГц");

    I2cSteps steps = I2cQuarterSteps(r.messages, bitTime);
    I2cEncoded out;
    // Channels 8..15 map to bits 0..7 of the bus B byte.
    const auto sdaMask = static_cast<std::uint8_t>(1u << (r.sdaChannel - 8));
    const auto sclMask = static_cast<std::uint8_t>(1u << (r.sclChannel - 8));
    out.pattern.mask = static_cast<std::uint8_t>(sdaMask | sclMask);
    out.pattern.levels.fill(out.pattern.mask); // both lines idle high
    const std::array<StepTrack, 2> tracks = {StepTrack{sclMask, steps.scl}, StepTrack{sdaMask, steps.sda}};
    // The step ratio is the generator period over a quarter bit, e.g. a 1 µs period and a 10 µs
    // bit give 0.4 quarter steps per sample.
    PlaySteps(out.pattern.levels, MarkerSample(r.markerTime, r.generatorPeriod), 4.0 * r.generatorPeriod / bitTime,
              tracks, 0);
    out.rows = std::move(steps.rows);
    for (I2cRow& row : out.rows)
        for (double& t : row.times)
            if (t >= 0)
                t += r.markerTime;
    return out;
}

} // namespace tralvex
