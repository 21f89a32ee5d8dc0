/*
 * Tests OneWireDecode on 1-Wire lines built at 1 µs per sample. Bus appends reset, presence and
 * data slots to a TraceBuilder. Crc8 lets a scratchpad carry a valid checksum, and Rows flattens
 * decoded rows into "code description" strings so whole lists can be compared. The cases cover
 * thermometer command names, SEARCH ROM triplets, the pulse lengths that separate a 1, a 0 and a
 * reset, a reset cutting a byte, a reset that begins before the marker, and the errors thrown when
 * no reset is found or the sample period is too long.
 */
#include "one_wire.h"
#include "trace_builder.h"
#include "user_error.h"

#include <gtest/gtest.h>

namespace tralvex {
namespace {

// A 1-Wire line sampled at 1 µs, built slot by slot.
struct Bus {
    test::TraceBuilder b;
    // The line idles high for 100 µs, so the first reset falls at 100 µs.
    Bus() { b.high(100); }
    Bus& reset(std::size_t low = 480) {
        // Each reset is a 480 µs low followed by 40 µs of high recovery.
        b.low(low).high(40);
        return *this;
    }
    Bus& presence(std::size_t low = 120) {
        // Each presence is a 120 µs low followed by 300 µs high. This puts the first slot after a
        // default reset and presence 420 µs past the presence edge.
        b.low(low).high(300);
        return *this;
    }
    Bus& slot(bool one) {
        // Both slot kinds last 70 µs. A 1 is 6 µs low plus 64 µs high, and a 0 is 60 µs low plus
        // 10 µs high.
        b.low(one ? 6 : 60).high(one ? 64 : 10);
        return *this;
    }
    Bus& byte(std::uint8_t v) {
        // Bits go out least significant first, as the decoder reads them.
        for (int i = 0; i < 8; ++i)
            slot((v >> i) & 1);
        return *this;
    }
    LogicTrace trace() const { return b.trace(1.0); }
};

// The CRC-8 is computed bit by bit, least significant bit first, with the reflected polynomial
// 0x8C and a zero start. This is the checksum 1-Wire devices append to their data.
std::uint8_t Crc8(const std::uint8_t* data, std::size_t n) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t in = data[i];
        for (int b = 0; b < 8; ++b) {
            // When the low bit of the running CRC differs from the incoming bit, the polynomial is
            // folded in after the shift.
            const bool mix = (crc ^ in) & 1;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            in >>= 1;
        }
    }
    return crc;
}

std::vector<std::string> Rows(const std::vector<OneWireRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(OneWireCodeText(r) + " " + r.description);
    return out;
}

TEST(OneWire, ThermometerReadsItsScratchpad) {
    std::uint8_t pad[9] = {0x91, 0x01, 0x4B, 0x46, 0x7F, 0xFF, 0x0F, 0x10, 0};
    // The ninth byte is the CRC of the first eight. The check further down then proves that the
    // decoder passed all nine bytes through unchanged.
    pad[8] = Crc8(pad, 8);
    Bus bus;
    bus.reset().presence().byte(0xCC).byte(0xBE);
    for (auto v : pad)
        bus.byte(v);
    bus.reset().presence().byte(0xCC).byte(0x44);
    // With the marker at sample 0, the whole trace is decoded.
    const auto rows = OneWireDecode(bus.trace(), 0, OneWireDevice::Thermometer);

    std::vector<std::string> expected = {"Rst Reset pulse (Импульс сброса - инициализация обмена)",
                                         "Prn Presence (Импульс присутствия устройства на шине)",
                                         "CC SKIP ROM (Пропуск процедуры сравнения ID)",
                                         "BE READ SCRATCHPAD (Чтение ОЗУ)"};
    // The nine bytes after READ SCRATCHPAD are numbered from 0 within that command.
    for (int i = 0; i < 9; ++i)
        expected.push_back(OneWireCodeText({OneWireKind::Byte, pad[i], "", 0, 0.0}) + " WR byte № " +
                           std::to_string(i));
    expected.insert(expected.end(), {"Rst Reset pulse (Импульс сброса - инициализация обмена)",
                                     "Prn Presence (Импульс присутствия устройства на шине)",
                                     "CC SKIP ROM (Пропуск процедуры сравнения ID)",
                                     "44 CONVERT T (Запустить процесс преобразования T)"});
    EXPECT_EQ(Rows(rows), expected);
    std::uint8_t read[9];
    for (int i = 0; i < 9; ++i)
        read[i] = rows[4 + i].value;
    EXPECT_EQ(Crc8(read, 8), read[8]);
    // Row times follow the built line. The reset is at 100, presence at 100 + 480 + 40 = 620, and
    // the first byte at 620 + 120 + 300 = 1040.
    EXPECT_EQ(rows[0].time, 100.0);
    EXPECT_EQ(rows[1].time, 620.0);
    EXPECT_EQ(rows[2].time, 1040.0); // first slot of the byte

    // Without a device family the bytes carry only their codes.
    for (const auto& r : OneWireDecode(bus.trace(), 0, OneWireDevice::Unknown))
        if (r.kind == OneWireKind::Byte) {
            EXPECT_EQ(r.description, "");
        }
}

TEST(OneWire, SearchRomAndPowerSupplyCommands) {
    const std::uint8_t rom[8] = {0x28, 0xFF, 0x4C, 0x8E, 0x71, 0x16, 0x04, 0x5A};
    Bus bus;
    bus.reset().presence().byte(0xF0);
    // Each bit: the device's bit and its complement, then the master's direction bit.
    for (auto v : rom)
        for (int i = 0; i < 8; ++i) {
            const bool b = (v >> i) & 1;
            // Sending the same bit back as the master's choice keeps the search on this ROM. The
            // decoder therefore reassembles the 8 ROM bytes from 192 slots.
            bus.slot(b).slot(!b).slot(b);
        }
    bus.reset().presence().byte(0xCC).byte(0xB4).slot(true).byte(0x44);
    const auto rows = OneWireDecode(bus.trace(), 0, OneWireDevice::Thermometer);
    // The expected rows are Rst, Prn and F0, then 8 ROM bytes, then Rst, Prn, CC, B4, the one-slot
    // byte and 44.
    ASSERT_EQ(rows.size(), 3u + 8 + 6);
    EXPECT_EQ(rows[2].description, "SEARCH ROM (Поиск всех ID)");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[3 + i].value, rom[i]);
        EXPECT_EQ(rows[3 + i].description, "WR byte № " + std::to_string(i));
    }
    EXPECT_EQ(rows[14].description, "READ POWER SUPPLY (Паразитное питание на линии?)");
    EXPECT_EQ(OneWireCodeText(rows[15]), "01"); // one slot makes the whole byte
    EXPECT_EQ(rows[15].description, "WR byte № 0");
    EXPECT_EQ(rows[16].description, "CONVERT T (Запустить процесс преобразования T)");
}

TEST(OneWire, PulseThresholds) {
    struct Case {
        std::size_t low;
        const char* code; // what a lone pulse after reset and presence reads as
    } cases[] = {{14, "FF"}, {15, "FE"}, {449, "FE"}, {450, "Rst"}};
    for (const Case& c : cases) {
        Bus bus;
        bus.reset().presence();
        bus.b.low(c.low).high(70);
        for (int i = 0; i < 7; ++i)
            bus.slot(true);
        const auto rows = OneWireDecode(bus.trace(), 0, OneWireDevice::Unknown);
        ASSERT_GE(rows.size(), 3u) << c.low;
        EXPECT_EQ(OneWireCodeText(rows[2]), c.code) << c.low;
    }
}

TEST(OneWire, ResetInsideAByteAndMarkerInsideReset) {
    Bus bus;
    // The three slots before the second reset produce no row. A 10 µs presence still counts, and
    // 0x33 has no description because no device family is given.
    bus.reset().presence().slot(true).slot(false).slot(true); // a byte cut by the next reset
    bus.reset().presence(10).byte(0x33);
    EXPECT_EQ(Rows(OneWireDecode(bus.trace(), 0, OneWireDevice::Unknown)),
              (std::vector<std::string>{"Rst Reset pulse (Импульс сброса - инициализация обмена)",
                                        "Prn Presence (Импульс присутствия устройства на шине)",
                                        "Rst Reset pulse (Импульс сброса - инициализация обмена)",
                                        "Prn Presence (Импульс присутствия устройства на шине)", "33 "}));

    Bus longReset;
    // The 1000 µs reset runs from 100 to 1100 µs.
    longReset.reset(1000).presence().byte(0x55);
    const auto fromMarker = OneWireDecode(longReset.trace(), 300, OneWireDevice::Unknown);
    ASSERT_EQ(fromMarker.size(), 3u);
    EXPECT_EQ(fromMarker[0].time, 300.0); // 800 µs measured from the marker: still a reset
    // 450 µs before the end of the pulse is too short: the reset is not seen.
    EXPECT_THROW(OneWireDecode(longReset.trace(), 700, OneWireDevice::Unknown), UserError);
}

// A reset with no presence after it still gives one row, while a trace with no reset at all
// throws.
TEST(OneWire, RefusalsAndTheEndOfTheTrace) {
    Bus bus;
    bus.reset(); // the trace ends before any presence pulse
    const auto rows = OneWireDecode(bus.trace(), 0, OneWireDevice::Unknown);
    EXPECT_EQ(rows.size(), 1u);

    Bus quiet;
    quiet.slot(true).slot(false);
    try {
        OneWireDecode(quiet.trace(), 0, OneWireDevice::Unknown);
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Невозможно произвести декодирование временной диаграммы\r\nтак как не "
                                         "найден ни один импульс сброса (инициатор обмена -\r\nсигнал низкого уровня "
                                         "длительностью более 480 мкс).");
    }
    try {
        // This line does contain a reset, so the refusal comes from the 5.01 µs period alone, just
        // above the 5 µs limit in the message.
        OneWireDecode(bus.b.trace(5.01), 0, OneWireDevice::Unknown);
        ADD_FAILURE();
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Для декодирования временной диаграммы необходимо чтобы \r\nчастота "
                                         "дискретизации была как минимум 200кГц (Тд<=5мкс).");
    }
    Bus many;
    many.reset().presence();
    for (int i = 0; i < 40; ++i)
        many.byte(static_cast<std::uint8_t>(i));
    // Forty bytes plus the reset and presence rows make 42. The last argument caps the rows at 10.
    EXPECT_EQ(OneWireDecode(many.trace(), 0, OneWireDevice::Unknown).size(), 42u);
    EXPECT_EQ(OneWireDecode(many.trace(), 0, OneWireDevice::Unknown, 10).size(), 10u);
}

} // namespace
} // namespace tralvex
