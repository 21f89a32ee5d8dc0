/*
 * Each protocol generator, UART, SPI and I2C, must reject bad settings by throwing a UserError
 * with an exact message. Every case fixes only the fields that pass the checks before the one
 * under test, so the cases together pin down the order of the checks: bus, channels, rate text,
 * rate range, data, then sampling rate. The last two calls show that values right at the limits
 * are accepted.
 */
#include "i2c.h"
#include "spi.h"
#include "uart.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace tralvex {
namespace {

// This shared opening is followed either by " выбрать" or by CRLF, depending on the message.
const std::string kHead = "Для генерации сигнала (временной диаграммы) необходимо";
// One byte and one message let the data checks pass, so the rate check is the one that fails.
const std::uint8_t kByte[] = {0x5A};
const I2cMessage kMessage[] = {{0x10, false, 0x5A}};

// Each generating command refuses in its stated order, with the window's text, before writing.
TEST(GeneratorChecks, RefusalsInOrder) {
    // The name labels failures; run must throw; message is compared with what() exactly.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"uart bus",
         [] {
             // With the bus flag off, the bus check fires first, even though channel 3 would also
             // fail the channel check below.
             UartEncode({false, 3, "x", {}, {}, 1.0, 0});
         },
         kHead + "\r\nиспользовать шину B в качестве 8-ми канального генератора."},
        {"uart channel",
         [] {
             // Channel 7 is refused, while channel 8 passes in the following cases.
             UartEncode({true, 7, "x", {}, {}, 1.0, 0});
         },
         kHead + " выбрать\r\nв качестве канала передачи (TxD) один из каналов генератора (шины B)."},
        {"uart baud text",
         [] {
             // The text uses letters O, not zeros, so it is not an integer, and the message
             // repeats the text as given.
             UartEncode({true, 8, "96OO", {}, {}, 1.0, 0});
         },
         "Задана не верная скорость обмена.\r\n96OO - не является правильным целым числом."},
        {"uart baud range",
         [] {
             // 299 is one below the 300 lower bound the message names.
             UartEncode({true, 8, "299", {}, {}, 1.0, 0});
         },
         "Задайте, пожалуйста, скорость обмена в пределах 300 - 115 200 бод."},
        {"uart no bytes",
         [] {
             UartEncode({true, 8, "9600", {}, {}, 1.0, 0});
         },
         "Нет данных для генерации сигнала (временной диаграммы).\r\nЗаполните столбцы таблицы | BIN (TxD) | HEX | "
         "данными для генерации."},
        {"uart rate",
         [] {
             // 115200 baud needs at least 2 × 115200 = 230400 Hz; a 4.35 µs period samples at
             // about 229885 Hz and is refused, while 4.34 µs, about 230415 Hz, passes below.
             UartEncode({true, 8, "115200", kByte, {}, 4.35, 0});
         },
         kHead + "\r\nчтобы частота дискретизации была как минимум в 2 раза\r\nбольше чем скорость передачи.\r\n"
                 "Увеличите частоту дискретизации до 230400 Гц"},
        {"spi mosi",
         [] {
             SpiEncode({true, 2, 9, "x", {}, {}, 1.0, 0});
         },
         kHead + " выбрать\r\nв качестве канала передачи (MOSI) один из каналов генератора (шины B)."},
        {"spi sck",
         [] {
             SpiEncode({true, 9, 2, "x", {}, {}, 1.0, 0});
         },
         kHead + " выбрать\r\nв качестве канала синхронизации (SCK) один из каналов генератора (шины B)."},
        {"spi same",
         [] {
             // Equal channels are refused only after each one has passed the channel check on its
             // own.
             SpiEncode({true, 9, 9, "x", {}, {}, 1.0, 0});
         },
         "Канал передачи данных (MOSI) и канала синхронизации (SCK)\r\nне могут быть одним и тем же каналом "
         "генератора.\r\nВыберите различные каналы генератора для MOSI и SCK."},
        {"spi clock text",
         [] {
             // An empty clock text is refused as a non-integer, so the message has nothing before
             // " - ".
             SpiEncode({true, 9, 10, "", {}, {}, 1.0, 0});
         },
         "Задана не верная тактовая частота.\r\n - не является правильным целым числом."},
        {"spi clock range",
         [] {
             // 501 is one above the 500 kHz bound.
             SpiEncode({true, 9, 10, "501", {}, {}, 1.0, 0});
         },
         "Задайте, пожалуйста, тактовую частоту в пределах 5 - 500 кГц."},
        {"spi no bytes",
         [] {
             SpiEncode({true, 9, 10, "100", {}, {}, 1.0, 0});
         },
         "Нет данных для генерации сигнала (временной диаграммы).\r\nЗаполните столбцы таблицы | BIN (MOSI) | HEX | "
         "данными для генерации."},
        {"spi rate",
         [] {
             // A 1 µs period against a 500 kHz clock is refused, and the message asks for 1000
             // kHz, twice the clock.
             SpiEncode({true, 9, 10, "500", kByte, {}, 1.0, 0});
         },
         kHead + "\r\nчтобы частота дискретизации была как минимум в 2 раза\r\nбольше чем скорость передачи.\r\n"
                 "Увеличите частоту дискретизации до 1000 кГц"},
        {"i2c bus",
         [] {
             I2cEncode({false, 9, 10, "x", {}, 1.0, 0});
         },
         kHead + "\r\nиспользовать шину B в качестве 8-ми канального генератора."},
        {"i2c sda",
         [] {
             // SDA on channel 0 is refused as outside the generator channels.
             I2cEncode({true, 0, 10, "x", {}, 1.0, 0});
         },
         kHead + " выбрать\r\nв качестве канала данных (SDA) один из каналов генератора (шины B)."},
        {"i2c scl",
         [] {
             I2cEncode({true, 9, 1, "x", {}, 1.0, 0});
         },
         kHead + " выбрать\r\nв качестве канала синхронизации (SCL) один из каналов генератора (шины B)."},
        {"i2c same",
         [] {
             // Channel 15 passes the separate SDA and SCL checks, so the refusal comes from the
             // equality check.
             I2cEncode({true, 15, 15, "x", {}, 1.0, 0});
         },
         "Канал данных (SDA) и канала синхронизации (SCL)\r\nне могут быть одним и тем же каналом генератора.\r\n"
         "Выберите различные каналы генератора для SDA и SCL."},
        {"i2c rate text",
         [] {
             // "1e2" is refused, so exponent notation is not read as an integer.
             I2cEncode({true, 9, 10, "1e2", {}, 1.0, 0});
         },
         "Задана не верная скорость передачи.\r\n1e2 - не является правильным целым числом."},
        {"i2c rate range",
         [] {
             I2cEncode({true, 9, 10, "9", {}, 1.0, 0});
         },
         "Задайте, пожалуйста, скорость передачи в пределах 10 - 400 кбит/с."},
        {"i2c no rows",
         [] {
             I2cEncode({true, 9, 10, "100", {}, 1.0, 0});
         },
         "Нет данных для генерации сигнала (временной диаграммы).\r\nЗаполните столбцы таблицы | Адрес | R/W | "
         "Данные | данными для генерации."},
        {"i2c rate",
         [] {
             // I2C needs four times the bit rate: 100 kbit/s at 5 µs samples at 200 kHz, below the
             // 400 kHz the message asks for.
             I2cEncode({true, 9, 10, "100", kMessage, 5.0, 0});
         },
         kHead + "\r\nчтобы частота дискретизации была как минимум в 4 раза\r\nбольше чем скорость передачи.\r\n"
                 "Увеличите частоту дискретизации до 400 кГц"},
    };
    // ADD_FAILURE records a case that did not throw and goes on to the next case.
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name;
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
    // The limits themselves are accepted: 115200 baud at 4.34 µs, 100 kbit/s at 2 µs.
    EXPECT_NO_THROW(UartEncode({true, 8, " 115200", kByte, {}, 4.34, 0}));
    // 2 µs gives 500 kHz, above 400 kHz; the UART call above also shows that a leading space in
    // the baud text is accepted.
    EXPECT_NO_THROW(I2cEncode({true, 9, 10, "100", kMessage, 2.0, 0}));
}

} // namespace
} // namespace tralvex
