/*
 * Builds the `logic` command. Options bind either straight into LogicOptions or into word members,
 * and finish turns the words into settings after parsing. The periods allowed depend on --mode, so
 * --period has no validator: it stays text until finish has set lanRegim from the mode. Only then
 * can periodTag resolve it against that mode's periods.
 */
#include "cli_logic_options.h"

#include "cli_checks.h"
#include "cli_decode_options.h"
#include "logic_periods.h"
#include "user_error.h"

#include <cmath>
#include <limits>

namespace tralvex::cli {

namespace {

// The mask field of the page: up to eight of 0, 1 and a free bit (X or -).
CLI::Validator triggerMask() {
    // A refused value comes back as "«value»", which CLI11 reports as the validation error. The
    // value must be non-empty, at most 8 characters, and each character must be at least 0x20 and
    // accepted by TriggerMaskKeyAllowed.
    return CLI::Validator(
        [](std::string& value) {
            bool ok = !value.empty() && value.size() <= 8;
            for (char c : value)
                ok = ok && c >= 0x20 && logic::TriggerMaskKeyAllowed(static_cast<unsigned char>(c));
            return ok ? std::string() : "«" + value + "»";
        },
        "8 x 0|1|X");
}

// "16" gives bus B as input and "8" bus B unused. Any other word gives the generator; WordOf
// leaves only "gen" for that.
std::uint8_t modeOf(const std::string& word) {
    return word == "16" ? logic::kBusBInput : word == "8" ? logic::kBusBUnused : logic::kBusBGenerator;
}

// Up to seven significant digits: 1000 prints as "1000" and 0.05 as "0.05".
std::string periodText(double us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", us);
    return text;
}

// A period by its button's Tag (2000 .. 1, 0 for the fastest) or by its value in µs.
int periodTag(const std::string& text, std::uint8_t lanRegim) {
    // Text is first read as a whole integer that appears among the tags, so a text that is both a
    // tag and a period value resolves as the tag. Otherwise it is read as µs and matched within a
    // relative 1e-5. For example, 10 accepts a period within 0.0001 of it. A negative value never
    // matches, since the tolerance is negative. The error lists the mode's periods in reverse tag
    // order.
    const auto& tags = logic::kLogicPeriodTags;
    long long tag = -1;
    if (ReadInteger(text, tag) && std::find(tags.begin(), tags.end(), tag) != tags.end())
        return static_cast<int>(tag);
    double us = 0;
    if (ReadNumber(text, us))
        for (int t : tags)
            if (std::abs(logic::LogicPeriodForTag(t, lanRegim) - us) <= 1e-5 * us)
                return t;
    std::string allowed;
    for (auto t = tags.rbegin(); t != tags.rend(); ++t)
        allowed += (allowed.empty() ? "" : ", ") + periodText(logic::LogicPeriodForTag(*t, lanRegim));
    throw UserError("Недопустимое значение параметра --period: «" + text + "». В этом режиме периоды: " + allowed +
                    " мкс (или Tag кнопки: 0 - самый быстрый, 1 .. 2000).");
}

CLI::Option* channel(CLI::App& cmd, const char* name, int& target, const char* help) {
    return cmd.add_option(name, target, help)->transform(LogicChannel())->type_name("CH");
}

} // namespace

LogicCommandLine::LogicCommandLine(CLI::App& app, LogicOptions& l, std::string& outputPath, double& timeoutSeconds) {
    logic_ = AddCommand(app, "logic", "Одна логическая диаграмма (.dat, .vcd или CSV: time_us,A0,...)");
    logic_->add_option("--mode", mode_, "Режим шины B: gen - генератор, 8 - не используется, 16 - вход")
        ->check(WordOf({"gen", "8", "16"}));
    // No check here: finish resolves the text, or throws UserError listing the mode's periods.
    logic_->add_option("--period", period_, "Период дискретизации, мкс, или Tag кнопки (0 - самый быстрый)");
    logic_->add_option("--trigger", trigger_, "Синхронизация")->check(WordOf({"off", "rising", "falling", "mask"}));
    channel(*logic_, "--edge-channel", l.trigger.edgeChannel, "Канал синхронизации по фронту");
    logic_->add_option("--mask", l.maskText, "Маска синхронизации, старший бит первым")->check(triggerMask());
    logic_->add_option("--mask-bus", maskBus_, "Шина маски")->check(WordOf({"A", "B"}));
    logic_->add_option("--skip", skip_, "Пропуск импульсов, начинающихся с фронта")
        ->check(WordOf({"none", "rising", "falling"}));
    // --pulses must be in 0..32767. With a --skip edge, finish also refuses 0.
    logic_->add_option("--pulses", l.trigger.pulseCount, "Число пропускаемых импульсов")->check(IntegerIn(0, 32767));
    channel(*logic_, "--pulse-channel", l.trigger.pulseChannel, "Канал пропускаемых импульсов");
    logic_->add_flag("--release-outputs", release_, "Не удерживать выходы генератора после шаблона");
    // Each comma-separated item becomes a channel number, and TakeAll keeps every value given
    // instead of only the last.
    logic_->add_option("--channels", l.channels, "Каналы в CSV через запятую (A0..B7 или 0..15)")
        ->transform(LogicChannel())
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("CH,...");
    // The wait must lie in (0, 86400] s, so 0 is refused.
    logic_->add_option("--timeout", timeoutSeconds, "Сколько ждать кадр, с")->check(NumberIn(0, kLongestWait, false));
    logic_->add_option("--output", outputPath, "Файл: .dat - данные, .vcd - VCD, иначе CSV");
}

// lanRegim must be set before periodTag, which looks periods up for that mode.
void LogicCommandLine::finish(LogicOptions& l) const {
    l.lanRegim = modeOf(mode_);
    l.periodTag = periodTag(period_, l.lanRegim);
    l.trigger.on = trigger_ != "off";
    // "off" also falls through to Mask, but on is false then.
    l.trigger.kind = trigger_ == "rising"    ? logic::LogicTriggerKind::RisingEdge
                     : trigger_ == "falling" ? logic::LogicTriggerKind::FallingEdge
                                             : logic::LogicTriggerKind::Mask;
    l.trigger.maskOnBusB = maskBus_ == "B";
    l.trigger.skip = skip_ == "rising"    ? logic::PulseSkip::Rising
                     : skip_ == "falling" ? logic::PulseSkip::Falling
                                          : logic::PulseSkip::None;
    l.trigger.keepOutputs = !release_;
    if (l.trigger.skip != logic::PulseSkip::None && l.trigger.pulseCount == 0)
        throw UserError("Для пропуска импульсов задайте их число: --pulses N.");
    // Only the --channels list is checked; --edge-channel and --pulse-channel are not. For
    // example, --channels=A0,B1 without --mode=16 stores 9, and the message names "B1".
    if (l.lanRegim != logic::kBusBInput)
        for (int c : l.channels)
            if (c >= 8)
                throw UserError("Канал " + ChannelName(c) +
                                " не записывается: шина B принимается только в режиме --mode=16.");
}

} // namespace tralvex::cli
