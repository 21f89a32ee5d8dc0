#pragma once
// I2C: decoding SCL and SDA into table rows (start, address, direction, acknowledges, data, stop)
// and turning rows of address, direction and data back into SCL and SDA generator waveforms.

#include "generator_pattern.h"
#include "logic_trace.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

// Acknowledge of a byte: SDA low, SDA high, or generated and left to the slave.
enum class I2cAck : std::uint8_t { None, Ack, Nack, Unchecked };

// One table row: its first byte may be the address of a transaction; a row holds one data byte.
// times[c - 1] is the time (µs) of table column c (1 start .. 7 stop), −1 where the column is empty.
struct I2cRow {
    bool start = false;
    bool hasAddress = false;
    std::uint8_t address = 0; // 7 bits
    bool read = false;
    I2cAck addressAck = I2cAck::None;
    bool hasData = false;
    std::uint8_t data = 0;
    I2cAck dataAck = I2cAck::None;
    bool stop = false;
    std::array<double, 7> times{-1, -1, -1, -1, -1, -1, -1};
};

// The text of table column 1..7 of a row ("    Start", address bits, "R"/"W", "ACK", ...).
std::string I2cCellText(const I2cRow& row, int column);

struct I2cDecoded {
    std::vector<I2cRow> rows; // table rows from row 1; may hold one row past rowCount
    std::size_t rowCount = 0; // rows that hold a complete transaction part
};

// Decodes from startSample (marker 1). Both lines are read at the SCL sample index and period,
// as far as the shorter trace reaches. Throws UserError when no start condition is found.
I2cDecoded I2cDecode(const LogicTrace& scl, const LogicTrace& sda, std::size_t startSample,
                     std::size_t rowLimit = kNoRowLimit);

// One row of the table to generate.
struct I2cMessage {
    std::uint8_t address = 0; // 7 bits
    bool read = false;
    std::uint8_t data = 0;
};

// Quarter-bit steps of SCL and SDA for the messages, and the rows with the times (µs from the
// first step) of the bit time T.
struct I2cSteps {
    std::vector<std::uint8_t> scl;
    std::vector<std::uint8_t> sda;
    std::vector<I2cRow> rows;
};
I2cSteps I2cQuarterSteps(std::span<const I2cMessage> messages, double bitTime);

struct I2cEncodeRequest {
    bool busBIsGenerator = false;
    int sdaChannel = 0;        // 0..15
    int sclChannel = 0;        // 0..15
    std::string_view rateText; // kbit/s
    std::span<const I2cMessage> messages;
    double generatorPeriod = 1.0; // µs
    double markerTime = 0.0;      // µs, marker 1: where the waveform starts
};

struct I2cEncoded {
    GeneratedPattern pattern;
    std::vector<I2cRow> rows; // what the table shows after generating; times from marker 1 on
};

I2cEncoded I2cEncode(const I2cEncodeRequest& request);

} // namespace tralvex
