/*
 * Merges an encoder's channel levels into the bus B pattern, stretches step tracks over a sample
 * buffer, and runs input checks that throw UserError with the text the user sees. The checks about
 * generating share one heading, kGenerateHead. Nothing here keeps state between calls.
 */
#include "generator_pattern.h"

#include "user_error.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tralvex {

namespace {
const std::string kGenerateHead = "Для генерации сигнала (временной диаграммы) необходимо";
} // namespace

void GeneratedPattern::applyTo(std::span<std::uint8_t> pattern) const {
    // keep clears only the driven channels: mask 0x03, pattern byte 0xF5 and level 0x02 give (0xF5
    // & 0xFC) | 0x02 = 0xF6. Steps past the shorter of 1024 and pattern.size() are left alone.
    const auto keep = static_cast<std::uint8_t>(~mask);
    for (std::size_t i = 0; i < kPatternSteps && i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>((pattern[i] & keep) | levels[i]);
}

std::vector<std::size_t> PlaySteps(std::span<std::uint8_t> samples, std::size_t first, double stepsPerSample,
                                   std::span<const StepTrack> tracks, std::size_t frameSteps) {
    std::vector<std::size_t> frames;
    if (tracks.empty())
        return frames;
    // The step count comes from the first track; every track must hold at least that many steps.
    const std::size_t count = tracks.front().steps.size();
    constexpr auto kNone = std::numeric_limits<std::size_t>::max();
    // kNone lets step 0 count as new on the first sample; previous keeps a step shared by several
    // samples from being recorded twice.
    std::size_t previous = kNone;
    double x = 0.0;
    for (std::size_t j = first; j < samples.size(); ++j, x += stepsPerSample) {
        // x grows by stepsPerSample per sample and its whole part picks the step: with 0.25, four
        // samples play each step, and with frameSteps 8 the frames start at the first samples of
        // steps 0, 8, 16 and so on.
        const auto step = static_cast<std::size_t>(x);
        if (step >= count)
            break;
        std::uint8_t v = samples[j];
        for (const StepTrack& t : tracks)
            v = t.steps[step] ? static_cast<std::uint8_t>(v | t.mask) : static_cast<std::uint8_t>(v & ~t.mask);
        samples[j] = v;
        if (frameSteps != 0 && step % frameSteps == 0 && step != previous)
            frames.push_back(j);
        previous = step;
    }
    return frames;
}

void RequireGeneratorBus(bool busBIsGenerator) {
    if (!busBIsGenerator)
        throw UserError(kGenerateHead + "\r\nиспользовать шину B в качестве 8-ми канального генератора.");
}

void RequireGeneratorChannel(int channel, std::string_view role) {
    if (channel < 8 || channel > 15)
        throw UserError(kGenerateHead + " выбрать\r\nв качестве канала " + std::string(role) +
                        " один из каналов генератора (шины B).");
}

void RequireDistinctChannels(int data, int clock, std::string_view dataRole, std::string_view dataName,
                             std::string_view clockName) {
    if (data == clock)
        throw UserError("Канал " + std::string(dataRole) + " и канала синхронизации (" + std::string(clockName) +
                        ")\r\nне могут быть одним и тем же каналом генератора.\r\nВыберите различные каналы "
                        "генератора для " +
                        std::string(dataName) + " и " + std::string(clockName) + ".");
}

int ParseRate(std::string_view text, int low, int high, std::string_view notInteger, std::string_view outOfRange) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    // A leading plus is dropped because std::from_chars does not take it; the whole rest must
    // parse, so " +250 " gives 250 while "12a" or a number too big for int gets the notInteger
    // message, quoting the text as typed.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw UserError(std::string(notInteger) + "\r\n" + std::string(text) +
                        " - не является правильным целым числом.");
    if (value < low || value > high)
        throw UserError(std::string(outOfRange));
    return value;
}

void RequireGeneratorRate(double stepTime, double period, int factor, long long rate, std::string_view unit) {
    // Written as a negation so that a NaN ratio fails too; factor 4 and rate 100 ask for 400.
    if (!(stepTime / period > factor))
        throw UserError(kGenerateHead + "\r\nчтобы частота дискретизации была как минимум в " + std::to_string(factor) +
                        " раза\r\nбольше чем скорость передачи.\r\nУвеличите частоту дискретизации до " +
                        std::to_string(factor * rate) + " " + std::string(unit));
}

void ThrowNoData(std::string_view columns) {
    throw UserError("Нет данных для генерации сигнала (временной диаграммы).\r\nЗаполните столбцы таблицы | " +
                    std::string(columns) + " | данными для генерации.");
}

} // namespace tralvex
