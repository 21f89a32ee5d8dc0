/*
 * Parses the whole tralvex-cli command line with CLI11. It registers the global --simulator,
 * --clock and --verbose options and the analog commands osc, fft and rec, which share one
 * CliOptions and one AnalogWords. The logic and decode commands come from their helper classes.
 * After app.parse, CLI11 errors become Russian UserErrors and leftover words are reported. Then
 * the command is picked, and either that command's finish runs or the analog words are mapped into
 * CliOptions. --help and --version return early with helpText set and the other fields unchanged.
 */
#include "cli_options.h"

#include "cli_checks.h"
#include "cli_decode_options.h"
#include "cli_logic_options.h"
#include "clock.h"
#include "user_error.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>

namespace tralvex::cli {

const char* const kCliUsage =
    "Запуск: tralvex-cli [--version] [--verbose] [--simulator[=scenario.ini]] "
    "[--clock=real|instant|accelerated:FACTOR] COMMAND "
    "[options]\n"
    "  osc  [--channels=A|B|AB] [--range-a=MV] [--range-b=MV] [--tag=US] [--adc=8|10]\n"
    "       [--trigger=off|A|B] [--edge=rising|falling] [--level=V] [--smooth-a=0..3] [--smooth-b=0..3]\n"
    "  fft  [--channels=..] [--range-a=MV] [--range-b=MV] [--rate=HZ] [--window=0..4] [--adc=8|10]\n"
    "  rec  [--channels=..] [--range-a=MV] [--range-b=MV] [--tag=N] [--seconds=S] [--adc=8|10]\n"
    "       common: [--frames=N] [--timeout=S] [--csv] [--params] [--output=FILE.csv|FILE.dat]\n"
    "  logic [--mode=gen|8|16] [--period=US|TAG] [--trigger=off|rising|falling|mask] [--edge-channel=CH]\n"
    "       [--mask=01X...] [--mask-bus=A|B] [--skip=none|rising|falling --pulses=N --pulse-channel=CH]\n"
    "       [--release-outputs] [--channels=CH,...] [--timeout=S] [--output=FILE.dat|FILE.vcd|FILE.csv]\n"
    "  decode (--input=FILE | --raw=FILE --period=US) [--marker1=US] [--marker2=US] [--output=FILE]\n"
    "       uart --rx=CH --tx=CH [--baud=N] [--data-bits=5..8] [--parity=none|even|odd] [--stop-bits=1|2]\n"
    "       spi --sck=CH --miso=CH --mosi=CH [--cpol=0|1] [--cpha=0|1] [--order=msb|lsb]\n"
    "       i2c --scl=CH --sda=CH\n"
    "       onewire --dq=CH [--device=ds18x20|none]\n"
    "  COMMAND --help показывает параметры команды; примеры в README.md";

namespace {

// front() is the widest range, 20000 mV, and bounds --level to ±20 V.
const std::vector<int> kRanges = {20000, 10000, 5000, 2000, 1000, 500, 200, 100}; // mV, widest first

// Texts of the options that are turned into settings once the command line is read.
struct AnalogWords {
    std::string channels = "AB";
    int adcBits = 10;
    std::string trigger = "off";
    std::string edge = "rising";
};

// Options every analogue command shares. Returns the --frames option (whether it was given
// matters to the recorder).
CLI::Option* addAnalogOptions(CLI::App& cmd, CliOptions& o, AnalogWords& w) {
    cmd.add_option("--channels", w.channels, "Включенные каналы")->check(WordOf({"A", "B", "AB"}));
    cmd.add_option("--range-a", o.rangeMvA, "Диапазон канала A, мВ")->check(IntegerOneOf(kRanges));
    cmd.add_option("--range-b", o.rangeMvB, "Диапазон канала B, мВ")->check(IntegerOneOf(kRanges));
    cmd.add_option("--adc", w.adcBits, "Разрядность АЦП")->check(IntegerOneOf({8, 10}));
    CLI::Option* frames = cmd.add_option("--frames", o.frames, "Число кадров")->check(IntegerIn(1, 100000));
    cmd.add_option("--timeout", o.timeoutSeconds, "Сколько ждать кадр, с")->check(NumberIn(0, kLongestWait, false));
    cmd.add_flag("--csv", o.csv, "Данные в CSV (по умолчанию, если нет --params)");
    cmd.add_flag("--params", o.params, "Параметры сигнала в стандартный вывод");
    cmd.add_option("--output", o.outputPath, "Записать результат в файл (.dat - файл данных страницы)");
    return frames;
}

void addOscOptions(CLI::App& osc, CliOptions& o, AnalogWords& w) {
    osc.add_option("--tag", o.timeDivTag, "Период дискретизации, мкс (Tag кнопки время/дел.)")
        ->check(IntegerOneOf({5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}));
    osc.add_option("--trigger", w.trigger, "Канал синхронизации")->check(WordOf({"off", "A", "B"}));
    osc.add_option("--edge", w.edge, "Фронт синхронизации")->check(WordOf({"rising", "falling"}));
    osc.add_option("--level", o.triggerLevel, "Уровень синхронизации, В")
        // A level beyond the widest range is never crossed.
        ->check(NumberIn(-kRanges.front() / 1000.0, kRanges.front() / 1000.0));
    osc.add_option("--smooth-a", o.smoothA, "Сглаживание канала A")->check(IntegerIn(0, 3));
    osc.add_option("--smooth-b", o.smoothB, "Сглаживание канала B")->check(IntegerIn(0, 3));
}

// "accelerated:" is 12 characters, so substr(12) is the factor part. For example, "accelerated:50"
// is accepted when 50 lies within the clock's factor limits. A bare "accelerated" is accepted too.
CLI::Validator clockChoice() {
    return CLI::Validator(
        [](std::string& value) {
            double factor = 0;
            const bool ok = value == "real" || value == "instant" || value == "accelerated" ||
                            (value.rfind("accelerated:", 0) == 0 && ReadNumber(value.substr(12), factor) &&
                             factor >= AcceleratedClock::kMinFactor && factor <= AcceleratedClock::kMaxFactor);
            return ok ? std::string() : "«" + value + "»";
        },
        "real|instant|accelerated[:0.001..10000]");
}

// An empty text means --clock was not given, so ClockChoice::Scenario stays.
void applyClock(const std::string& text, CliOptions& o) {
    if (text.empty())
        return;
    if (text == "real")
        o.clock = ClockChoice::Real;
    else if (text == "instant")
        o.clock = ClockChoice::Instant;
    else {
        o.clock = ClockChoice::Accelerated;
        // The validator has already accepted any factor part. A bare "accelerated" (exactly 12
        // characters) gets factor 10.0.
        o.clockFactor = text.size() > 12 ? std::stod(text.substr(12)) : 10.0;
    }
}

// The option a CLI11 message is about: its first word that starts with "--".
std::string optionIn(const std::string& message) {
    const auto at = message.find("--");
    if (at == std::string::npos)
        return "";
    return message.substr(at, message.find_first_of(" :,", at) - at);
}

// A validation error text is "--name: «value»", so the message becomes "Недопустимое значение
// параметра --name: «value».". An ArgumentMismatch that names an option asks for a value, and
// anything else is passed on with a general prefix.
std::string russian(const CLI::ParseError& e) {
    const std::string text = e.what();
    if (dynamic_cast<const CLI::ValidationError*>(&e))
        return "Недопустимое значение параметра " + text + ".";
    if (const std::string name = optionIn(text); dynamic_cast<const CLI::ArgumentMismatch*>(&e) && !name.empty())
        return "Параметру " + name + " нужно значение: " + name + "=...";
    return "Ошибка в командной строке: " + text;
}

void russianHelp(CLI::App& app) {
    auto f = app.get_formatter();
    f->label("Usage", "Запуск");
    f->label("OPTIONS", "ПАРАМЕТРЫ");
    f->label("SUBCOMMAND", "КОМАНДА");
    f->label("SUBCOMMANDS", "КОМАНДЫ");
    f->label("REQUIRED", "обязательно");
    f->column_width(36);
}

} // namespace

// The extension is lowercased first, so "x.DAT" gives DataFile. A name without an extension gives
// Text.
OutputKind OutputKindOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".dat" ? OutputKind::DataFile : extension == ".vcd" ? OutputKind::Vcd : OutputKind::Text;
}

std::string CliVersionText() {
    return std::string("tralvex-cli ") + TRALVEX_VERSION;
}

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions o;
    CLI::App app("Осциллограф, анализатор спектра, самописец, логический анализатор и декодирование диаграмм",
                 "tralvex-cli");
    russianHelp(app);
    // A repeated option keeps its last value. always_capture_default lets --help show each
    // option's starting value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.option_defaults()->group("Параметры");
    app.option_defaults()->always_capture_default();
    app.set_help_flag("-h,--help", "Показать справку (и справку команды после ее имени)");
    app.set_version_flag("--version", CliVersionText(), "Показать версию программы");
    app.allow_extras(); // reported below in Russian
    app.fallthrough();  // the instrument's options may follow the command
    std::string clockText;
    // expected(0, 1) allows --simulator alone or with a path, so count() tells whether it was
    // given, not scenarioPath.
    CLI::Option* simulator =
        app.add_option("--simulator", o.scenarioPath, "Имитатор прибора (со сценарием из файла)")->expected(0, 1);
    app.add_option("--clock", clockText, "Часы имитатора")->check(clockChoice());
    app.add_flag("--verbose", o.verbose, "Журнал обмена с прибором и имитатором в стандартный поток ошибок");

    AnalogWords words;
    std::vector<CLI::Option*> frames;
    CLI::App* osc = AddCommand(app, "osc", "Кадры осциллографа (CSV: t_s,a_V,b_V)");
    frames.push_back(addAnalogOptions(*osc, o, words));
    addOscOptions(*osc, o, words);
    CLI::App* fft = AddCommand(app, "fft", "Амплитудные спектры (CSV: f_Hz,a_V,b_V)");
    frames.push_back(addAnalogOptions(*fft, o, words));
    fft->add_option("--rate", o.rateTag, "Частота дискретизации, Гц")
        ->check(IntegerOneOf({100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000}));
    fft->add_option("--window", o.window, "Окно БПФ")->check(IntegerIn(0, 4));
    CLI::App* rec = AddCommand(app, "rec", "Запись самописца (CSV: t_s,a_V,b_V)");
    frames.push_back(addAnalogOptions(*rec, o, words));
    rec->add_option("--tag", o.recTag, "Усреднение: отсчетов на точку")
        ->check(IntegerOneOf({1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}));
    // A separate variable is used so that o.seconds is set only when --seconds was given (see
    // below).
    double recordSeconds = 0;
    CLI::Option* seconds =
        rec->add_option("--seconds", recordSeconds, "Длительность записи, с")->check(NumberIn(0, 40 * 3600.0));
    // Both objects are locals that hold the sub-commands and word members; finish below needs them
    // after parsing.
    LogicCommandLine logic(app, o.logic, o.outputPath, o.timeoutSeconds);
    DecodeCommandLine decode(app, o.decode, o.outputPath);

    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        o.helpText = app.help();
        return o;
    } catch (const CLI::CallForVersion&) {
        o.helpText = CliVersionText() + '\n';
        return o;
    } catch (const CLI::ParseError& e) {
        throw UserError(russian(e));
    }
    // remaining(true) includes leftovers of sub-commands. A first leftover that does not start
    // with "-", when no command was parsed, is taken as an unknown command: "tralvex-cli scope"
    // names «scope». Any other leftover is an unknown option.
    const std::vector<std::string> extra = app.remaining(true);
    const bool haveCommand = osc->parsed() || fft->parsed() || rec->parsed() || logic.parsed() || decode.parsed();
    if (!extra.empty() && !haveCommand && extra.front().rfind("-", 0) != 0)
        throw UserError("Неизвестная команда: «" + extra.front() + "» (osc, fft, rec, logic или decode).");
    if (!extra.empty())
        throw UserError("Неизвестный параметр командной строки: «" + extra.front() + "».");
    if (!haveCommand)
        throw UserError("Не задана команда (osc, fft, rec, logic или decode).");

    // Uses count(), since "--simulator" without a path leaves scenarioPath empty and means the
    // built-in scenario.
    o.simulator = simulator->count() > 0;
    applyClock(clockText, o);
    o.command = osc->parsed()    ? Command::Osc
                : fft->parsed()  ? Command::Fft
                : rec->parsed()  ? Command::Rec
                : logic.parsed() ? Command::Logic
                                 : Command::Decode;
    // Decode returns before outputKind is set, so it stays Text whatever --output's extension.
    if (o.command == Command::Decode) {
        decode.finish(o.decode);
        return o;
    }
    o.outputKind = o.outputPath.empty() ? OutputKind::Text : OutputKindOf(o.outputPath);
    if (o.command == Command::Logic) {
        logic.finish(o.logic);
        return o;
    }
    // Only logic writes VCD, so the message names whichever analog command was parsed.
    if (o.outputKind == OutputKind::Vcd)
        throw UserError("Файл VCD записывает только команда logic: для " +
                        std::string(osc->parsed()   ? "osc"
                                    : fft->parsed() ? "fft"
                                                    : "rec") +
                        " задайте --output с расширением .dat или .csv.");
    if (o.outputKind == OutputKind::DataFile && o.csv)
        throw UserError("Параметр --csv не задается вместе с --output в файл данных (.dat).");
    // "AB" turns on both channels, "A" or "B" only that one.
    o.channelA = words.channels.find('A') != std::string::npos;
    o.channelB = words.channels.find('B') != std::string::npos;
    o.adc8Bit = words.adcBits == 8;
    // The first letter of "A" or "B" becomes the source; "off" leaves triggerSource empty.
    if (words.trigger != "off")
        o.triggerSource = words.trigger[0];
    o.triggerRising = words.edge == "rising";
    // True when --frames was given to any analog command.
    o.framesGiven = std::any_of(frames.begin(), frames.end(), [](CLI::Option* f) { return f->count() > 0; });
    if (seconds->count() > 0)
        o.seconds = recordSeconds;
    // With neither --csv nor --params, CSV is the default output.
    if (!o.csv && !o.params)
        o.csv = true;
    return o;
}

} // namespace tralvex::cli
