/*
 * Builds the `decode` command with one sub-command per protocol, binding each option straight into
 * DecodeOptions, and afterwards turns word options into settings and checks rules that span
 * several options. The constructor only registers options, so the parser writes the values during
 * app.parse. finish must run after parsing, because it reads parsed() and count() of the commands.
 * Parity, bit order and device are held as text in the object and become enums only in finish. A
 * channel field still equal to kNoChannel after parsing counts as not given.
 */
#include "cli_decode_options.h"

#include "cli_checks.h"
#include "user_error.h"

#include <limits>

namespace tralvex::cli {

namespace {

// Raw samples a second apart at most, µs; markers within about eleven days of the start, µs.
constexpr double kLongestSamplePeriodUs = 1e6;
constexpr double kLatestMarkerUs = 1e12;

// LogicChannel turns a name such as "A3" or "b5" into its number before it is stored in target.
// default_str("") leaves the help with no default shown for a channel.
CLI::Option* channel(CLI::App& cmd, const char* name, int& target, const char* help) {
    return cmd.add_option(name, target, help)->transform(LogicChannel())->type_name("CH")->default_str("");
}

// The lambda returns an empty string, which CLI11 reads as accepted, whenever ParseUartBaud
// returns. So any refusal has to come from ParseUartBaud itself. "300..115200" is only the text
// --help shows.
CLI::Validator baudRate() {
    // The analyser window's own texts for a bad rate.
    return CLI::Validator(
        [](std::string& value) {
            ParseUartBaud(value);
            return std::string();
        },
        "300..115200");
}

// Names the option in the message, e.g. "Не задан канал --sck.", when the channel was left at
// kNoChannel.
void require(int channel, const char* option) {
    if (channel == kNoChannel)
        throw UserError(std::string("Не задан канал ") + option + ".");
}

} // namespace

// Channels 0..7 are bus A and 8..15 bus B, numbered within the bus by channel % 8. For example, 11
// gives 'B' and 3, so "B3", and 5 gives "A5".
std::string ChannelName(int channel) {
    return std::string(1, channel < 8 ? 'A' : 'B') + std::to_string(channel % 8);
}

DecodeCommandLine::DecodeCommandLine(CLI::App& app, DecodeOptions& d, std::string& outputPath) {
    decode_ = AddCommand(app, "decode", "Декодирование логической диаграммы из файла (CSV)");
    decode_->add_option("--input", d.inputPath, "Файл данных логического анализатора (*.dat)")->type_name("FILE");
    decode_->add_option("--raw", d.rawPath, "Байт на отсчет шины A, бит n = канал An")->type_name("FILE");
    // The low end is excluded, so a period must lie in (0, 1e6] µs and 0 is refused. Whether
    // --period goes with --raw is checked in finish, not here.
    decode_->add_option("--period", d.rawPeriod, "Период дискретизации отсчетов --raw, мкс")
        ->check(NumberIn(0, kLongestSamplePeriodUs, false))
        ->default_str("");
    // Both markers lie in [0, 1e12] µs, so 0 is allowed.
    decode_->add_option("--marker1", d.marker1, "Время маркера 1, мкс")->check(NumberIn(0, kLatestMarkerUs));
    decode_->add_option("--marker2", d.marker2, "Время маркера 2 (линия TxD), мкс")
        ->check(NumberIn(0, kLatestMarkerUs));
    decode_->add_option("--output", outputPath, "Записать CSV в файл");

    uart_ = AddCommand(*decode_, "uart", "UART (CSV: line,time_us,hex)");
    channel(*uart_, "--rx", d.rx, "Канал RxD");
    channel(*uart_, "--tx", d.tx, "Канал TxD");
    uart_->add_option("--baud", d.baud, "Скорость, бод")->check(baudRate());
    uart_->add_option("--data-bits", d.uart.dataBits, "Бит данных")->check(IntegerIn(5, 8));
    // Kept as a word; WordOf limits it to none, even or odd, and finish maps it to UartParity.
    uart_->add_option("--parity", parity_, "Четность")->check(WordOf({"none", "even", "odd"}));
    uart_->add_option("--stop-bits", d.uart.stopBits, "Стоп-биты")->check(IntegerIn(1, 2));

    spi_ = AddCommand(*decode_, "spi", "SPI (CSV: line,time_us,hex)");
    channel(*spi_, "--sck", d.sck, "Канал SCK");
    channel(*spi_, "--miso", d.miso, "Канал MISO");
    channel(*spi_, "--mosi", d.mosi, "Канал MOSI");
    spi_->add_option("--cpol", d.spi.polarity, "Полярность SCK (уровень покоя)")->check(IntegerIn(0, 1));
    spi_->add_option("--cpha", d.spi.phase, "Фаза SCK (1-й или 2-й фронт)")->check(IntegerIn(0, 1));
    spi_->add_option("--order", order_, "Порядок бит")->check(WordOf({"msb", "lsb"}));

    i2c_ = AddCommand(*decode_, "i2c", "I2C (CSV: time_us,event,value)");
    channel(*i2c_, "--scl", d.scl, "Канал SCL");
    channel(*i2c_, "--sda", d.sda, "Канал SDA");

    oneWire_ = AddCommand(*decode_, "onewire", "1-Wire (CSV: time_us,code,description)");
    channel(*oneWire_, "--dq", d.dq, "Канал DQ");
    oneWire_->add_option("--device", device_, "Устройство на шине")->check(WordOf({"none", "ds18x20"}));
}

// The chain tests uart, spi, i2c and onewire in that order and takes the first sub-command that
// was parsed. When none was parsed, no protocol is set and it throws.
void DecodeCommandLine::finish(DecodeOptions& d) const {
    if (uart_->parsed())
        d.protocol = DecodeProtocol::Uart;
    else if (spi_->parsed())
        d.protocol = DecodeProtocol::Spi;
    else if (i2c_->parsed())
        d.protocol = DecodeProtocol::I2c;
    else if (oneWire_->parsed())
        d.protocol = DecodeProtocol::OneWire;
    else
        throw UserError("Не задан протокол: decode uart, spi, i2c или onewire.");

    // count tells whether the option appeared at all, not whether its path is empty. The four
    // checks below allow only "--input" alone or "--raw" together with "--period".
    const bool file = decode_->count("--input") > 0;
    const bool raw = decode_->count("--raw") > 0;
    if (file && raw)
        throw UserError("Параметры --input и --raw не задаются вместе.");
    if (!file && !raw)
        throw UserError("Не задан файл с данными: --input ФАЙЛ или --raw ФАЙЛ --period МКС.");
    if (raw && decode_->count("--period") == 0)
        throw UserError("Для --raw нужен период дискретизации: --period МКС.");
    if (file && decode_->count("--period") > 0)
        throw UserError("Параметр --period задается только вместе с --raw: период файла данных записан в нем.");

    switch (d.protocol) {
    case DecodeProtocol::Uart:
        if (d.rx == kNoChannel && d.tx == kNoChannel)
            throw UserError("Не задан ни один канал: --rx или --tx.");
        // Any word other than "even" or "odd" maps to None; after WordOf only "none" is left.
        d.uart.parity = parity_ == "even" ? UartParity::Even : parity_ == "odd" ? UartParity::Odd : UartParity::None;
        // Parity together with --stop-bits=2 is refused.
        if (d.uart.parity != UartParity::None && d.uart.stopBits == 2)
            throw UserError("Бит четности и два стоп-бита не используются вместе.");
        break;
    case DecodeProtocol::Spi:
        require(d.sck, "--sck");
        if (d.miso == kNoChannel && d.mosi == kNoChannel)
            throw UserError("Не задан ни один канал данных: --miso или --mosi.");
        // Only "lsb" gives LSB first; the default "msb" gives MSB first.
        d.spi.lsbFirst = order_ == "lsb";
        break;
    case DecodeProtocol::I2c:
        require(d.scl, "--scl");
        require(d.sda, "--sda");
        break;
    case DecodeProtocol::OneWire:
        require(d.dq, "--dq");
        // Only "ds18x20" selects the thermometer; "none" gives Unknown.
        d.device = device_ == "ds18x20" ? OneWireDevice::Thermometer : OneWireDevice::Unknown;
        break;
    }
    // The raw file holds only bus A, so every channel field is checked, whatever the protocol.
    // Fields of other protocols keep the values they had before parsing. For example, --sck=B2
    // stores 10, which is >= 8, and the message names "B2".
    if (raw)
        for (const int c : {d.rx, d.tx, d.sck, d.miso, d.mosi, d.scl, d.sda, d.dq})
            if (c >= 8)
                throw UserError("В файле --raw только шина A (A0..A7): канала " + ChannelName(c) + " в нем нет.");
}

} // namespace tralvex::cli
