/*
 * Decodes sampled SCL and SDA into I2cRow table rows and formats their cells. I2cDecoder moves one
 * sample cursor, p_, through the SCL high phases. readPulse takes one bit per phase or reports a
 * start, a stop or the end of the data; readByte collects eight bits and the acknowledge. run
 * treats the first byte after each start as address and later bytes as data. Rows are 1-based and
 * grow on demand; k_ counts completed rows, so the address and first data byte share row k_ + 1
 * and each later byte fills its own row.
 */
#include "i2c.h"

#include "user_error.h"

#include <algorithm>

namespace tralvex {

std::string I2cCellText(const I2cRow& row, int column) {
    auto ack = [](I2cAck a) -> std::string {
        switch (a) {
        case I2cAck::Ack:
            return "ACK";
        case I2cAck::Nack:
            return "NACK";
        case I2cAck::Unchecked:
            return "?ACK";
        case I2cAck::None:
            break;
        }
        return "";
    };
    // Most significant bit first: address 0x50 in 7 bits is 1010000.
    auto bits = [](unsigned v, int count) {
        std::string s;
        for (int b = count - 1; b >= 0; --b)
            s += ((v >> b) & 1) ? '1' : '0';
        return s;
    };
    switch (column) {
    case 1:
        return row.start ? "    Start" : "";
    case 2:
        return row.hasAddress ? bits(row.address, 7) : "";
    case 3:
        return row.hasAddress ? (row.read ? "R" : "W") : "";
    case 4:
        return ack(row.addressAck);
    case 5:
        return row.hasData ? bits(row.data, 8) : "";
    case 6:
        return ack(row.dataAck);
    case 7:
        return row.stop ? "    Stop" : "";
    default:
        return "";
    }
}

namespace {

// The decoder's position and the rows written so far. Row k + 1 is the row being filled.
class I2cDecoder {
public:
    I2cDecoder(const LogicTrace& scl, const LogicTrace& sda, std::size_t marker)
        : scl_(scl), sda_(sda), n_(std::min(scl.size(), sda.size())), marker_(marker), period_(scl.period), p_(marker) {
        // quarter_ is half of meanRun scaled by the period: a meanRun of 10 samples at period 0.5
        // gives 2.5. It offsets byte start times and, four at a time, places the R/W column one
        // bit before the acknowledge.
        quarter_ = SummariseChanges(scl).meanRun() * period_ / 2.0;
    }

    I2cDecoded run(std::size_t rowLimit) {
        if (!findStart())
            throw UserError("Невозможно произвести декодирование временной диаграммы, так как\r\nне найден сигнал "
                            "старта (переход линии SDA из высокого состояния\r\nв низкое, в то время как SCL "
                            "находится в высоком состоянии).");
        bool inTransaction = false;
        // Stops at the shorter trace's end or once rowLimit rows are complete.
        while (p_ < n_ && k_ < rowLimit) {
            std::uint8_t value = 0;
            std::uint8_t ackBit = 0;
            double byteTime = 0;
            double ackTime = 0;
            const Event e = readByte(value, ackBit, byteTime, ackTime);
            if (e == Event::End)
                break;
            if (e == Event::Stop) {
                // After a stop, the search for the next start skips any clocked bits in between;
                // if none is found, p_ reaches n_ and the loop ends.
                findStart();
                inTransaction = false;
            } else if (e == Event::Start) { // a repeated start: its own clock phase is no bit
                // Moves past the rest of this SCL high phase so the next readPulse begins at the
                // following rising edge.
                p_ = RunEnd(scl_, p_, n_, true);
                inTransaction = false;
            } else {
                store(value, ackBit, byteTime, ackTime, inTransaction);
                if (inTransaction)
                    ++k_;
                else
                    inTransaction = true;
            }
        }
        return {std::move(rows_), k_};
    }

private:
    enum class Event { None, Start, Stop, End };

    bool sdaHigh(std::size_t i) const { return sda_.high(i); }

    I2cRow& row(std::size_t number) {
        if (rows_.size() < number)
            rows_.resize(number);
        return rows_[number - 1];
    }

    Event mark(Event e) {
        const double t = static_cast<double>(p_) * period_;
        if (e == Event::Start) {
            I2cRow& r = row(k_ + 1);
            r.start = true;
            r.times[0] = t;
        } else {
            // A stop belongs to the last completed row, or to row 1 before any row is complete.
            I2cRow& r = row(k_ > 0 ? k_ : 1);
            r.stop = true;
            r.times[6] = t;
        }
        ++p_;
        return e;
    }

    // One SCL high phase: its bit is SDA at the phase's first sample; an SDA change inside the
    // phase is a start (falling) or a stop (rising), and SDA already low at the marker is a start
    // there.
    Event readPulse(int& bit) {
        p_ = RunEnd(scl_, p_, n_, false);
        if (p_ >= n_)
            return Event::End;
        const bool level = sdaHigh(p_);
        bit = level ? 1 : 0;
        // e: where the phase ends (SCL low) or SDA changes, whichever comes first.
        std::size_t e = p_;
        bool change = p_ > 0 && level != sdaHigh(p_ - 1);
        if (!change) {
            e = phaseEnd(p_ + 1, level);
            // The scan stopping while SCL is still high means SDA moved inside the phase.
            change = e < n_ && scl_.high(e);
        }
        // SDA low through a phase that covers the marker is read as a start at the marker: marker
        // 100 inside a low-SDA phase from 90 to 120 gives a start at 100.
        if (!level && marker_ >= p_ && (marker_ < e || (marker_ == e && change))) {
            p_ = marker_;
            return mark(Event::Start);
        }
        p_ = e;
        if (change)
            return mark(level ? Event::Start : Event::Stop);
        return Event::None;
    }

    // First index from `from` on where SCL is low or SDA leaves `level`; one scan when both lines
    // are bits of the same bus.
    std::size_t phaseEnd(std::size_t from, bool level) const {
        // With one shared buffer, the expected value given to PatternEnd has the SCL bit set, and
        // the SDA bit set only when level is high.
        if (scl_.samples.data() == sda_.samples.data())
            return PatternEnd(scl_.samples.data(), from, n_, scl_.mask | sda_.mask,
                              static_cast<std::uint8_t>(scl_.mask | (level ? sda_.mask : 0)));
        const std::size_t end = RunEnd(scl_, from, n_, true);
        return RunEnd(sda_, from, end, level);
    }

    bool findStart() {
        int bit = 0;
        Event e = Event::None;
        while (p_ < n_ && (e = readPulse(bit)) != Event::Start) {
        }
        p_ = RunEnd(scl_, p_, n_, true);
        return e == Event::Start;
    }

    // Bits arrive most significant first and are ORed into value, which the caller starts at 0; a
    // start or stop mid-byte abandons the byte.
    Event readByte(std::uint8_t& value, std::uint8_t& ackBit, double& byteTime, double& ackTime) {
        byteTime = static_cast<double>(p_) * period_ + quarter_;
        for (int b = 7; b >= 0; --b) {
            int bit = 0;
            const Event e = readPulse(bit);
            if (e != Event::None)
                return e;
            value = static_cast<std::uint8_t>(value | (bit << b));
        }
        ackTime = static_cast<double>(p_) * period_ + quarter_;
        int bit = 0;
        const Event e = readPulse(bit);
        ackBit = static_cast<std::uint8_t>(bit);
        return e;
    }

    void store(std::uint8_t value, std::uint8_t ackBit, double byteTime, double ackTime, bool inTransaction) {
        I2cRow& r = row(k_ + 1);
        const I2cAck ack = ackBit ? I2cAck::Nack : I2cAck::Ack;
        if (!inTransaction) {
            r.hasAddress = true;
            // The first byte splits into a 7-bit address and the R/W bit: 0xA1 gives address 0x50,
            // read. A high acknowledge bit becomes Nack.
            r.address = static_cast<std::uint8_t>(value >> 1);
            r.read = (value & 1) != 0;
            r.addressAck = ack;
            r.times[1] = byteTime;
            r.times[2] = ackTime - 4 * quarter_;
            r.times[3] = ackTime;
        } else {
            r.hasData = true;
            r.data = value;
            r.dataAck = ack;
            r.times[4] = byteTime;
            r.times[5] = ackTime;
        }
    }

    const LogicTrace& scl_;
    const LogicTrace& sda_;
    std::size_t n_;
    std::size_t marker_;
    double period_;
    double quarter_ = 0;
    std::size_t p_;
    std::size_t k_ = 0;
    std::vector<I2cRow> rows_;
};

} // namespace

I2cDecoded I2cDecode(const LogicTrace& scl, const LogicTrace& sda, std::size_t startSample, std::size_t rowLimit) {
    return I2cDecoder(scl, sda, startSample).run(rowLimit);
}

} // namespace tralvex
