#include "cli_options.h"

#include "user_error.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

namespace tralvex::cli {

const char* const kCliUsage =
    "usage: tralvex-cli [--simulator[=scenario.ini]] [--clock=real|instant|accelerated:FACTOR] COMMAND [options]\n"
    "  osc  [--channels=A|B|AB] [--range-a=MV] [--range-b=MV] [--tag=US] [--adc=8|10]\n"
    "       [--trigger=off|A|B] [--edge=rising|falling] [--level=V] [--smooth-a=0..3] [--smooth-b=0..3]\n"
    "  fft  [--channels=..] [--range-a=MV] [--range-b=MV] [--rate=HZ] [--window=0..4] [--adc=8|10]\n"
    "  rec  [--channels=..] [--range-a=MV] [--range-b=MV] [--tag=N] [--seconds=S] [--adc=8|10]\n"
    "  common: [--frames=N] [--timeout=S] [--csv] [--params] [--output=FILE]\n"
    "see README.md for examples";

namespace {

[[noreturn]] void bad(const std::string& option, const std::string& value) {
    throw UserError("Недопустимое значение параметра " + option + ": «" + value + "».");
}

long long integer(const std::string& option, const std::string& value) {
    long long n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
        bad(option, value);
    return n;
}

double number(const std::string& option, const std::string& value) {
    double v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
        bad(option, value);
    return v;
}

int oneOf(const std::string& option, const std::string& value, std::initializer_list<int> allowed) {
    long long n = integer(option, value);
    if (std::find(allowed.begin(), allowed.end(), n) == allowed.end())
        bad(option, value);
    return static_cast<int>(n);
}

constexpr std::initializer_list<int> kRanges = {20000, 10000, 5000, 2000, 1000, 500, 200, 100};

} // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
    CliOptions o;
    bool haveCommand = false;
    std::optional<std::string> tagText;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        if (!haveCommand && arg.rfind("--", 0) != 0) {
            if (arg == "osc")
                o.command = Command::Osc;
            else if (arg == "fft")
                o.command = Command::Fft;
            else if (arg == "rec")
                o.command = Command::Rec;
            else
                throw UserError("Неизвестная команда: «" + arg + "» (osc, fft или rec).");
            haveCommand = true;
            continue;
        }
        auto eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        bool hasValue = eq != std::string::npos;
        // "--name value" works as well as "--name=value" for the options that need a value.
        auto needValue = [&] {
            if (!hasValue && at + 1 < args.size() && args[at + 1].rfind("--", 0) != 0) {
                value = args[++at];
                hasValue = true;
            }
            if (!hasValue)
                throw UserError("Параметру " + name + " нужно значение: " + name + "=...");
        };
        if (name == "--simulator") {
            o.simulator = true;
            o.scenarioPath = value;
        } else if (name == "--clock") {
            needValue();
            if (value == "real")
                o.clock = ClockChoice::Real;
            else if (value == "instant")
                o.clock = ClockChoice::Instant;
            else if (value.rfind("accelerated", 0) == 0) {
                o.clock = ClockChoice::Accelerated;
                o.clockFactor = value.size() > 12 && value[11] == ':' ? number(name, value.substr(12)) : 10.0;
                if (!(o.clockFactor > 0))
                    bad(name, value);
            } else
                bad(name, value);
        } else if (name == "--channels") {
            needValue();
            if (value != "A" && value != "B" && value != "AB")
                bad(name, value);
            o.channelA = value.find('A') != std::string::npos;
            o.channelB = value.find('B') != std::string::npos;
        } else if (name == "--range-a") {
            needValue();
            o.rangeMvA = oneOf(name, value, kRanges);
        } else if (name == "--range-b") {
            needValue();
            o.rangeMvB = oneOf(name, value, kRanges);
        } else if (name == "--adc") {
            needValue();
            o.adc8Bit = oneOf(name, value, {8, 10}) == 8;
        } else if (name == "--tag") {
            needValue();
            tagText = value; // its allowed values depend on the command
        } else if (name == "--trigger") {
            needValue();
            if (value == "off")
                o.triggerSource.reset();
            else if (value == "A" || value == "B")
                o.triggerSource = value[0];
            else
                bad(name, value);
        } else if (name == "--edge") {
            needValue();
            if (value != "rising" && value != "falling")
                bad(name, value);
            o.triggerRising = value == "rising";
        } else if (name == "--level") {
            needValue();
            o.triggerLevel = number(name, value);
        } else if (name == "--smooth-a") {
            needValue();
            o.smoothA = oneOf(name, value, {0, 1, 2, 3});
        } else if (name == "--smooth-b") {
            needValue();
            o.smoothB = oneOf(name, value, {0, 1, 2, 3});
        } else if (name == "--rate") {
            needValue();
            o.rateTag = oneOf(name, value, {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000});
        } else if (name == "--window") {
            needValue();
            o.window = oneOf(name, value, {0, 1, 2, 3, 4});
        } else if (name == "--frames") {
            needValue();
            long long n = integer(name, value);
            if (n < 1 || n > 100000)
                bad(name, value);
            o.frames = static_cast<int>(n);
            o.framesGiven = true;
        } else if (name == "--seconds") {
            needValue();
            o.seconds = number(name, value);
            if (!(*o.seconds >= 0) || *o.seconds > 40 * 3600.0)
                bad(name, value);
        } else if (name == "--timeout") {
            needValue();
            o.timeoutSeconds = number(name, value);
            if (!(o.timeoutSeconds > 0))
                bad(name, value);
        } else if (name == "--csv" && !hasValue) {
            o.csv = true;
        } else if (name == "--params" && !hasValue) {
            o.params = true;
        } else if (name == "--output") {
            needValue();
            o.outputPath = value;
        } else {
            throw UserError("Неизвестный параметр командной строки: «" + arg + "».");
        }
    }
    if (!haveCommand)
        throw UserError("Не задана команда (osc, fft или rec).");
    if (tagText && o.command == Command::Rec)
        o.recTag = oneOf("--tag", *tagText, {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000});
    else if (tagText)
        o.timeDivTag = oneOf("--tag", *tagText, {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000});
    if (!o.csv && !o.params)
        o.csv = true;
    return o;
}

} // namespace tralvex::cli
