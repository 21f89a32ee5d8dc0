/*
 * Tests the decode command of the CLI end to end. Each test writes a synthetic capture into the
 * fixture's folder, runs the command through RunCaptured, and checks the exit code, the standard
 * output and the start of the error text. A capture is either raw bus bytes, which need --period,
 * or a logic data file whose 12-byte header logicFile builds. UART, SPI and I2C waveforms come
 * from the included signal helpers and are laid into sample buffers by play. 1-Wire slots are
 * built by hand in OneWireLine.
 */
#include "cli_test_support.h"
#include "i2c.h"
#include "spi.h"
#include "uart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tralvex::cli {
namespace {

namespace fs = std::filesystem;

CliRun run(const std::vector<std::string>& args) {
    return RunCaptured(args);
}

// Captures written to files of a folder of their own.
class Decode : public TestFolder {
protected:
    // The temporary ofstream is destroyed at the end of the statement, so its bytes are flushed
    // before the path is returned and handed to the CLI. A second call with the same name
    // overwrites the file.
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    // A logic data file: kind 0xC4, bus mode, two zero bytes, N big-endian, Tag little-endian.
    std::string logicFile(std::uint8_t lanRegim, std::uint32_t count, std::int32_t tag,
                          const std::vector<std::uint8_t>& body) {
        // For count 400 and tag 2 the header reads C4 02 00 00 | 00 00 01 90 | 02 00 00 00.
        std::vector<std::uint8_t> bytes = {0xC4,
                                           lanRegim,
                                           0,
                                           0,
                                           std::uint8_t(count >> 24),
                                           std::uint8_t(count >> 16),
                                           std::uint8_t(count >> 8),
                                           std::uint8_t(count),
                                           std::uint8_t(tag),
                                           std::uint8_t(tag >> 8),
                                           std::uint8_t(tag >> 16),
                                           std::uint8_t(tag >> 24)};
        // Nothing checks the body against count and bus mode, which lets a test write a file
        // shorter than its header announces.
        bytes.insert(bytes.end(), body.begin(), body.end());
        return file("capture.dat", bytes);
    }
};

// PlaySteps receives the reciprocal of samplesPerStep (0.125 for eight samples a step) and the
// tracks as a pointer and a count. Each track pairs a channel bit mask with its step levels, and
// playing starts at sample index first.
void play(std::vector<std::uint8_t>& samples, std::size_t first, double samplesPerStep,
          std::initializer_list<StepTrack> tracks) {
    PlaySteps(samples, first, 1.0 / samplesPerStep, {tracks.begin(), tracks.size()}, 0);
}

// 62 500 baud at 2 µs: eight samples a bit, so frame starts fall on whole samples.
TEST_F(Decode, UartLinesOfBothBusesInTimeOrder) {
    // A frame here is start, 8 data, parity and stop: 11 bits, or 88 samples at eight samples a
    // bit.
    const UartOptions o{8, UartParity::Even, 1};
    const std::uint8_t rx[] = {0x48, 0x69};
    const std::uint8_t tx[] = {0xA5};
    const auto rxBits = UartFrameBits(rx, o);
    const auto txBits = UartFrameBits(tx, o);
    // Two-bus file: bus A then bus B, 400 samples each; RxD on A2, TxD on B5.
    std::vector<std::uint8_t> busA(400, 0xFF), busB(400, 0xFF);
    // Frame starts: 0x48 at sample 20 and 0x69 at sample 20 + 88 = 108.
    play(busA, 20, 8, {{1 << 2, rxBits}});
    play(busB, 70, 8, {{1 << 5, txBits}});
    std::vector<std::uint8_t> body = busA;
    body.insert(body.end(), busB.begin(), busB.end());
    // Bus mode 2 marks two buses, so the 800-byte body is read as 400 samples of bus A followed by
    // 400 of bus B.
    const std::string input = logicFile(2, 400, 2, body); // Tag 2: 2 µs

    // Channels are accepted as letter and bit or as a plain number; 13 is 8 + 5, bit 5 of bus B.
    CliRun r = run({"decode", "uart", "--input", input, "--rx", "A2", "--tx", "13", "--baud", "62500", "--parity",
                    "even", "--marker2", "130"});
    ASSERT_EQ(r.code, 0) << r.err;
    // At 2 µs a sample the times are 20×2 = 40, 70×2 = 140 and 108×2 = 216. The tx line sits
    // between the two rx lines because rows are ordered by time, not grouped by line.
    EXPECT_EQ(r.out, "line,time_us,hex\nrx,40,48\ntx,140,A5\nrx,216,69\n");

    // The same RxD line as raw bus A bytes at 4 µs: every time doubles.
    const std::string raw = file("rx.bin", busA);
    // At 4 µs a sample a bit of 8 samples lasts 32 µs, which is 31 250 baud. The plain number 2
    // names A2, and no --tx is given, so only rx rows appear.
    r = run({"decode", "uart", "--raw", raw, "--period", "4", "--rx", "2", "--baud", "31250", "--parity", "even"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "line,time_us,hex\nrx,80,48\nrx,432,69\n");

    // 9600 baud at 100 µs cannot be read: the decoder's message, exit 1.
    r = run({"decode", "uart", "--raw", raw, "--period", "100", "--rx", "2"});
    // The options are valid, so the failure is the decoder's and exits with kExitFailed rather
    // than kExitUsage.
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("Увеличите частоту дискретизации до 19200 Гц"), std::string::npos) << r.err;
}

TEST_F(Decode, SpiBytesOfBothLinesWithTheirStartTimes) {
    const SpiOptions o{1, 1, true}; // idle high, second edge (rising), least significant bit first
    const std::uint8_t mosi[] = {0x3C, 0x81};
    const std::uint8_t miso[] = {0xF0, 0x0F};
    const SpiSteps out = SpiHalfSteps(mosi, o);
    const SpiSteps in = SpiHalfSteps(miso, o);
    // 0x07 idles channels A0 to A2 high, as the clock needs with cpol 1. 32 half steps of 4
    // samples (16 for each byte) plus 10 samples on each side give 148 samples.
    std::vector<std::uint8_t> bus(10 + 32 * 4 + 10, 0x07);
    // The MISO bytes come from the mosi track of their own SpiHalfSteps result and are placed on
    // bit 4, channel A2.
    play(bus, 10, 4, {{1, out.sck}, {2, out.mosi}, {4, in.mosi}});
    const std::string raw = file("spi.bin", bus);

    // Sampling edges from sample 14, eight samples apart; a byte starts one half period (4 µs)
    // before its first edge.
    CliRun r = run({"decode", "spi", "--raw", raw, "--period", "1", "--sck", "A0", "--mosi", "A1", "--miso", "A2",
                    "--cpol", "1", "--cpha", "1", "--order", "lsb"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The second byte starts 16 half steps × 4 samples = 64 µs after the first: 10 + 64 = 74. At
    // equal times the miso row comes before the mosi row.
    EXPECT_EQ(r.out, "line,time_us,hex\nmiso,10,F0\nmosi,10,3C\nmiso,74,0F\nmosi,74,81\n");

    // One data line alone, read in the wrong order: bits reversed.
    r = run(
        {"decode", "spi", "--raw", raw, "--period", "1", "--sck", "0", "--mosi", "1", "--cpol", "1", "--cpha", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    // 0x3C (00111100) and 0x81 (10000001) read the same in either bit order, so the default order
    // still yields the bytes written.
    EXPECT_EQ(r.out, "line,time_us,hex\nmosi,10,3C\nmosi,74,81\n");
}

TEST_F(Decode, I2cEventsOfTwoTransactionsWithARepeatedStart) {
    const I2cMessage messages[] = {{0x50, false, 0x12}, {0x50, false, 0x34}, {0x50, true, 0xAB}};
    const I2cSteps steps = I2cQuarterSteps(messages, 10.0);
    // 0x03 keeps SCL and SDA high outside the transfer, and every quarter step spans three
    // samples.
    std::vector<std::uint8_t> bus(8 + steps.scl.size() * 3 + 8, 0x03);
    play(bus, 8, 3, {{1, steps.scl}, {2, steps.sda}});
    const std::string raw = file("i2c.bin", bus);

    CliRun r = run({"decode", "i2c", "--raw", raw, "--period", "1", "--scl", "A0", "--sda", "A1"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line, events;
    std::getline(lines, line);
    EXPECT_EQ(line, "time_us,event,value");
    // Times must never decrease from row to row. Each row's fields after the time are gathered
    // with a space after each; a start has an empty value, hence "start, ".
    double last = -1;
    while (std::getline(lines, line)) {
        const auto comma = line.find(',');
        const double time = std::stod(line.substr(0, comma));
        EXPECT_GE(time, last) << line;
        last = time;
        events += line.substr(comma + 1) + ' ';
    }
    // Writes leave the acknowledge to the slave, which never pulls SDA low here.
    EXPECT_EQ(events, "start, address,50 rw,W ack,NACK data,12 ack,NACK data,34 ack,NACK start, address,50 rw,R "
                      "ack,NACK data,AB ack,ACK stop, ");

    // Idle lines hold no start condition: the decoder's message, exit 1.
    const std::string idle = file("idle.bin", std::vector<std::uint8_t>(500, 0x03));
    r = run({"decode", "i2c", "--raw", idle, "--period", "1", "--scl", "0", "--sda", "1"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("не найден сигнал старта"), std::string::npos) << r.err;
}

// A 1-Wire line at 1 µs, slot by slot.
struct OneWireLine {
    // 100 idle high samples come first, so the reset pulse begins at 100 µs.
    std::vector<std::uint8_t> s = std::vector<std::uint8_t>(100, 1);
    void level(bool high, std::size_t count) { s.insert(s.end(), count, high ? 1 : 0); }
    // The comma expression runs the four level calls in order and yields *this for chaining: 480
    // low, 40 high, then a 120-sample presence pulse and 300 high, 940 samples in all.
    OneWireLine& reset() { return level(false, 480), level(true, 40), level(false, 120), level(true, 300), *this; }
    // Bits go out least significant first, and every slot lasts 70 samples: 6 low + 64 high for a
    // one, 60 low + 10 high for a zero. A byte therefore takes 560 samples.
    OneWireLine& byte(std::uint8_t v) {
        for (int i = 0; i < 8; ++i) {
            const bool one = (v >> i) & 1;
            level(false, one ? 6 : 60);
            level(true, one ? 64 : 10);
        }
        return *this;
    }
};

TEST_F(Decode, OneWireThermometerCommandsNamed) {
    OneWireLine line;
    line.reset().byte(0xCC).byte(0x44);
    const std::string raw = file("dq.bin", line.s);
    CliRun r = run({"decode", "onewire", "--raw", raw, "--period", "1", "--dq", "A0", "--device", "ds18x20"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Presence starts at 100 + 480 + 40 = 620, the first byte at 100 + 940 = 1040, and the second
    // at 1040 + 560 = 1600.
    EXPECT_EQ(r.out, "time_us,code,description\n"
                     "100,Rst,Reset pulse (Импульс сброса - инициализация обмена)\n"
                     "620,Prn,Presence (Импульс присутствия устройства на шине)\n"
                     "1040,CC,SKIP ROM (Пропуск процедуры сравнения ID)\n"
                     "1600,44,CONVERT T (Запустить процесс преобразования T)\n");

    // At 10 µs a sample the 6 µs low pulse of a one cannot be resolved. The command fails with a
    // message quoting the 5 µs bound.
    r = run({"decode", "onewire", "--raw", raw, "--period", "10", "--dq", "A0"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("(Тд<=5мкс)"), std::string::npos) << r.err;
}

TEST_F(Decode, BadOptionsAreRefusedWithTheirReason) {
    const std::string raw = file("raw.bin", std::vector<std::uint8_t>(100, 0xFF));
    const std::vector<std::string> uart = {"decode", "uart", "--raw", raw, "--period", "1"};
    // Copies the base arguments and appends the extra ones, so each case starts from the same uart
    // command.
    auto with = [](std::vector<std::string> a, std::initializer_list<std::string> more) {
        a.insert(a.end(), more);
        return a;
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"decode", "--raw", raw, "--period", "1"}, "Не задан протокол"},
        {{"decode", "uart", "--rx", "0"}, "Не задан файл с данными"},
        {{"decode", "uart", "--raw", raw, "--rx", "0"}, "Для --raw нужен период"},
        {{"decode", "uart", "--input", raw, "--raw", raw, "--rx", "0"}, "Параметры --input и --raw"},
        {{"decode", "uart", "--input", raw, "--period", "2", "--rx", "0"}, "Параметр --period задается только"},
        {with(uart, {"--period", "0", "--rx", "0"}), "Недопустимое значение параметра --period: «0»."},
        {uart, "Не задан ни один канал: --rx или --tx."},
        {with(uart, {"--rx", "A8"}), "Недопустимое значение параметра --rx: «A8»."},
        {with(uart, {"--rx", "16"}), "Недопустимое значение параметра --rx: «16»."},
        {with(uart, {"--rx", "B0"}), "В файле --raw только шина A"},
        {with(uart, {"--rx", "0", "--baud", "200"}), "Задайте, пожалуйста, скорость обмена в пределах 300 - 115 200"},
        {with(uart, {"--rx", "0", "--data-bits", "9"}), "Недопустимое значение параметра --data-bits: «9»."},
        {with(uart, {"--rx", "0", "--parity", "mark"}), "Недопустимое значение параметра --parity: «mark»."},
        {with(uart, {"--rx", "0", "--parity", "odd", "--stop-bits", "2"}), "Бит четности и два стоп-бита"},
        {with(uart, {"--rx", "0", "--marker1"}), "Параметру --marker1 нужно значение"},
        {{"decode", "spi", "--raw", raw, "--period", "1", "--mosi", "1"}, "Не задан канал --sck."},
        {{"decode", "spi", "--raw", raw, "--period", "1", "--sck", "1"}, "Не задан ни один канал данных"},
        {{"decode", "spi", "--raw", raw, "--period", "1", "--sck", "1", "--miso", "2", "--order", "MSB"},
         "Недопустимое значение параметра --order: «MSB»."},
        {{"decode", "i2c", "--raw", raw, "--period", "1", "--scl", "0"}, "Не задан канал --sda."},
        {{"decode", "onewire", "--raw", raw, "--period", "1", "--dq", "0", "--device", "ds1990"},
         "Недопустимое значение параметра --device: «ds1990»."},
        {{"decode", "can", "--raw", raw}, "Неизвестный параметр командной строки: «can»."},
    };
    for (const auto& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.code, kExitUsage) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(r.out.empty());
        // rfind with position 0 only matches at the start, so the error text must begin with the
        // expected message.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    }
}

TEST_F(Decode, ShortOrForeignDataFilesAreRefused) {
    const std::vector<std::uint8_t> bus(64, 0xFF);
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {{0xC4, 0, 0, 0, 0}, "Файл короче заголовка"},
        {{0xF1, 3, 20, 5, 1, 0, 0, 0, 100, 0, 0, 0}, "Это файл данных осциллографа"},
        {{0x00, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0}, "Неизвестный формат файла."},
        {{0xC4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "В файле нет отсчетов."},
        {{0xC4, 0, 0, 0, 0, 1, 0x90, 1, 0, 0, 0, 0}, "Число отсчетов в заголовке (102401) больше 102400."},
        {{0xC4, 0, 0, 0, 0, 0, 0, 64, 3, 0, 0, 0}, "Неизвестный формат файла."}, // no period button of Tag 3
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = c.bytes;
        // Every 12-byte header gets 64 bus bytes appended, while the five-byte case stays shorter
        // than a header.
        if (bytes.size() == 12)
            bytes.insert(bytes.end(), bus.begin(), bus.end());
        CliRun r = run({"decode", "uart", "--input", file("bad.dat", bytes), "--rx", "0"});
        EXPECT_EQ(r.code, kExitFailed) << c.message;
        EXPECT_TRUE(r.out.empty());
        // Every rejected file gets the same leading line, followed by its own reason.
        EXPECT_EQ(r.err.rfind("Невозможно открыть выбранный файл:\n", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Two buses announced, one written: cut.
    CliRun r = run({"decode", "uart", "--input", logicFile(2, 64, 0, bus), "--rx", "0"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("Файл обрезан: по заголовку в нем 140 байт, а есть 76."), std::string::npos) << r.err;
    // A file of bus A alone has no B channels.
    r = run({"decode", "uart", "--input", logicFile(0, 64, 0, bus), "--rx", "B0"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("канал B0 недоступен"), std::string::npos) << r.err;
}

} // namespace
} // namespace tralvex::cli
