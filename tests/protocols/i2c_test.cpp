/*
 * Checks I2C encoding into a sample pattern and decoding it back. The tests cover round trips
 * through I2cEncode and I2cDecode, the table texts and marker-relative times of encoded rows,
 * where the decoder places a start relative to the marker, how a transaction without data is
 * dropped, the decoder's row limit, and the refusal when no start condition exists. Traces are
 * built by picking the kScl and kSda bits out of one byte-per-sample vector, and Row flattens a
 * decoded or encoded row into text for comparison.
 */
#include "i2c.h"
#include "trace_builder.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tralvex {
namespace {

// Encode calls that pass channel 10 for SCL and 13 for SDA produce patterns whose levels decode
// from these two bits.
constexpr std::uint8_t kScl = 1 << 2; // B2
constexpr std::uint8_t kSda = 1 << 5; // B5

// Cells 1 to 7 are joined with '|' and no leading bar, so empty cells show as adjacent bars, as in
// "||||10100101|NACK|".
std::string Row(const I2cRow& r) {
    std::string s;
    for (int c = 1; c <= 7; ++c)
        s += (c > 1 ? "|" : "") + I2cCellText(r, c);
    return s;
}

// Tables of messages generate transactions that decode back into the same rows; the acknowledge
// left to the slave reads as NACK (nobody pulls SDA low).
TEST(I2c, EncodeDecodeRoundTrip) {
    struct Case {
        const char* name;
        const char* rate;
        double period;
        std::vector<I2cMessage> messages;
        std::vector<std::string> rows;
    } cases[] = {
        {"write two bytes",
         "100",
         1.0,
         {{0x50, false, 0x12}, {0x50, false, 0xA5}},
         {"    Start|1010000|W|NACK|00010010|NACK|", "||||10100101|NACK|    Stop"}},
        {"read",
         "100",
         2.0, // five samples a bit
         {{0x1B, true, 0x80}, {0x1B, true, 0x7F}},
         {"    Start|0011011|R|NACK|10000000|ACK|", "||||01111111|ACK|    Stop"}},
        {"repeated start",
         "400",
         0.5833333333333334,
         {{0x68, false, 0x3B}, {0x68, true, 0xC4}},
         {"    Start|1101000|W|NACK|00111011|NACK|", "    Start|1101000|R|NACK|11000100|ACK|    Stop"}},
        {"another slave",
         "50",
         3.0,
         {{0x20, false, 0x01}, {0x21, false, 0x02}},
         {"    Start|0100000|W|NACK|00000001|NACK|    Stop", "    Start|0100001|W|NACK|00000010|NACK|    Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Channels 13 and 10, the case's rate and period, and 7.0 as the last field, which
        // TableTexts shows to be the time offset added to the event times.
        const I2cEncoded enc = I2cEncode({true, 13, 10, c.rate, c.messages, c.period, 7.0});
        ASSERT_EQ(enc.rows.size(), c.messages.size());
        const LogicTrace scl{enc.pattern.levels, kScl, c.period};
        const LogicTrace sda{enc.pattern.levels, kSda, c.period};
        const I2cDecoded dec = I2cDecode(scl, sda, 0);
        // rowCount is checked before rows so a decoder that counts correctly but fills wrongly is
        // told apart.
        ASSERT_EQ(dec.rowCount, c.rows.size());
        // SDA on the other bus, read at the same sample index, gives the same rows.
        const std::vector<std::uint8_t> otherBus(enc.pattern.levels.begin(), enc.pattern.levels.end());
        const I2cDecoded apart = I2cDecode(scl, {otherBus, kSda, c.period}, 0);
        ASSERT_EQ(apart.rows.size(), dec.rows.size());
        for (std::size_t r = 0; r < dec.rows.size(); ++r)
            EXPECT_EQ(Row(apart.rows[r]), Row(dec.rows[r]));
        ASSERT_EQ(dec.rows.size(), c.rows.size());
        // Bit time in µs from the rate in kbit/s: 100 gives 10 µs, 400 gives 2.5 µs.
        const double bitTime = 1000.0 / std::stoi(c.rate);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(Row(dec.rows[r]), c.rows[r]) << r;
            // The decoded elements stand within a bit of where they were generated.
            for (int col = 0; col < 7; ++col) {
                // A negative time marks an empty cell, and both sides must leave the same cells
                // empty.
                EXPECT_EQ(dec.rows[r].times[col] < 0, enc.rows[r].times[col] < 0) << r << " " << col;
                if (dec.rows[r].times[col] >= 0) {
                    // Each filled cell's decoded time must lie within half a bit of its encoded
                    // time.
                    EXPECT_NEAR(dec.rows[r].times[col], enc.rows[r].times[col], bitTime / 2) << r << " " << col;
                }
            }
        }
    }
}

TEST(I2cEncode, TableTexts) {
    // Messages to the same address in the same direction merge into one transaction, a change of
    // direction starts again without a stop, and a new address closes with Stop.
    const I2cMessage messages[] = {{0x50, false, 0x12}, {0x50, false, 0x34}, {0x50, true, 0x56}, {0x51, true, 0x78}};
    // Acknowledges left to the slave are shown as "?ACK" in the encoded table; the one after a
    // read byte, which the generator drives, is shown as "ACK".
    const I2cEncoded enc = I2cEncode({true, 8, 9, "100", messages, 2.0, 10.0});
    const std::vector<std::string> expected = {
        "    Start|1010000|W|?ACK|00010010|?ACK|",
        "||||00110100|?ACK|",
        "    Start|1010000|R|?ACK|01010110|ACK|    Stop",
        "    Start|1010001|R|?ACK|01111000|ACK|    Stop",
    };
    ASSERT_EQ(enc.rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(Row(enc.rows[r]), expected[r]) << r;
    // Quarter steps of T/4 = 2.5 µs, events at the middle of their first quarter, from marker 1.
    EXPECT_DOUBLE_EQ(enc.rows[0].times[0], 10.0 + 1.25);
    EXPECT_DOUBLE_EQ(enc.rows[0].times[1], 10.0 + 3 * 2.5 + 1.25);  // address after the 3-step start
    // 31 = 3 start steps + 7 address bits × 4 quarters, which lands on the R/W bit.
    EXPECT_DOUBLE_EQ(enc.rows[0].times[2], 10.0 + 31 * 2.5 + 1.25); // its eighth bit
    // 35 = 31 + 4, the acknowledge after the eighth bit.
    EXPECT_DOUBLE_EQ(enc.rows[0].times[3], 10.0 + 35 * 2.5 + 1.25); // its acknowledge
    // 75 = 35 + 4 for the acknowledge + 32 for the first data byte + 4 for its acknowledge.
    EXPECT_DOUBLE_EQ(enc.rows[1].times[4], 10.0 + 75 * 2.5 + 1.25); // second data byte
}

TEST(I2cDecode, StartAtTheMarker) {
    const I2cMessage m[] = {{0x3C, false, 0x99}};
    const I2cEncoded enc = I2cEncode({true, 13, 10, "100", m, 1.0, 0.0});
    const LogicTrace scl{enc.pattern.levels, kScl, 1.0};
    const LogicTrace sda{enc.pattern.levels, kSda, 1.0};
    // The start piece holds SCL high for two quarters (5 samples) while SDA falls after the first.
    const I2cDecoded onIdle = I2cDecode(scl, sda, 1);
    EXPECT_DOUBLE_EQ(onIdle.rows.at(0).times[0], 3.0); // at the SDA fall
    // With the marker at 4, SDA is already low while SCL is still high, so the start is placed at
    // the marker itself, and the whole row still decodes.
    const I2cDecoded onLow = I2cDecode(scl, sda, 4);
    EXPECT_DOUBLE_EQ(onLow.rows.at(0).times[0], 4.0); // SCL high, SDA already low: at the marker
    EXPECT_EQ(Row(onLow.rows[0]), "    Start|0111100|W|NACK|10011001|NACK|    Stop");
}

TEST(I2cDecode, AddressOnlyTransactionIsOverwritten) {
    const I2cMessage first[] = {{0x20, false, 0x11}};
    const I2cMessage second[] = {{0x50, false, 0x77}};
    // Both messages are turned into quarter-step tracks with the same 10.0 argument, so their
    // steps can be spliced together.
    const I2cSteps a = I2cQuarterSteps(first, 10.0);
    const I2cSteps b = I2cQuarterSteps(second, 10.0);
    // The first transaction loses its data byte: start, address and acknowledge, stop.
    std::vector<std::uint8_t> scl(a.scl.begin(), a.scl.begin() + 39);
    std::vector<std::uint8_t> sda(a.sda.begin(), a.sda.begin() + 39);
    // The last 3 steps of the first transaction, its stop, are appended so it still ends cleanly.
    scl.insert(scl.end(), a.scl.end() - 3, a.scl.end());
    sda.insert(sda.end(), a.sda.end() - 3, a.sda.end());
    scl.insert(scl.end(), b.scl.begin(), b.scl.end());
    sda.insert(sda.end(), b.sda.begin(), b.sda.end());
    const StepTrack tracks[] = {{kScl, scl}, {kSda, sda}};
    const auto s = test::PlayTracks(tracks, 3.0, 6, 6, kScl | kSda);
    const I2cDecoded dec = I2cDecode({s, kScl, 1.0}, {s, kSda, 1.0}, 0);
    // Only the second transaction yields a row; the address-only one leaves no row behind.
    EXPECT_EQ(dec.rowCount, 1u);
    ASSERT_EQ(dec.rows.size(), 1u);
    EXPECT_EQ(Row(dec.rows[0]), "    Start|1010000|W|NACK|01110111|NACK|    Stop");
}

TEST(I2cDecode, RowLimitAndMissingStart) {
    // Twelve identical messages merge into one transaction with one row per data byte.
    std::vector<I2cMessage> messages(12, {0x11, false, 0x22});
    const I2cSteps st = I2cQuarterSteps(messages, 10.0);
    const StepTrack tracks[] = {{kScl, st.scl}, {kSda, st.sda}};
    const auto s = test::PlayTracks(tracks, 2.5, 3, 3, kScl | kSda);
    const LogicTrace scl{s, kScl, 1.0};
    const LogicTrace sda{s, kSda, 1.0};
    EXPECT_EQ(I2cDecode(scl, sda, 0).rowCount, 12u);
    // The fourth argument caps the number of decoded rows at 5.
    EXPECT_EQ(I2cDecode(scl, sda, 0, 5).rowCount, 5u);

    // An all-high trace has SCL and SDA idle throughout, so it holds no start condition.
    const std::vector<std::uint8_t> idle(300, kScl | kSda);
    // Marker 0 is used on the idle trace, and a marker past the end is used on the real trace;
    // both must give the same missing-start message.
    for (std::size_t marker : {std::size_t{0}, s.size() + 10}) {
        try {
            I2cDecode({marker == 0 ? idle : s, kScl, 1.0}, {marker == 0 ? idle : s, kSda, 1.0}, marker);
            ADD_FAILURE() << marker;
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Невозможно произвести декодирование временной диаграммы, так как\r\nне найден сигнал старта "
                      "(переход линии SDA из высокого состояния\r\nв низкое, в то время как SCL находится в высоком "
                      "состоянии).");
        }
    }
}

} // namespace
} // namespace tralvex
