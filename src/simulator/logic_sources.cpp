/*
 * Turns scenario texts into logic sources and works out their levels and edge times. ClockSource
 * and CounterSource compute their levels straight from t, and each reports its next edge so a
 * search can jump from edge to edge. LogicBus keeps an ordered list of parts, each a source with
 * the channels it still owns, and evaluates only the parts that touch the requested channels. The
 * parsers split a value into whitespace words, check the word count and ranges, and throw
 * ScenarioError through badValue with a Russian message naming the key.
 */
#include "logic_sources.h"

#include "scenario.h"
#include "scenario_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace tralvex::sim {

namespace {

// Faster than this the double time base no longer resolves single periods over hours.
constexpr double kMaxFrequency = 1e9;

// Never earlier than just after t, so a caller always moves on.
double after(double t, double candidate) {
    // Rounding can put a computed edge on or before t; returning the next representable double
    // above t instead keeps a loop that steps by this result from stalling.
    return candidate > t ? candidate : std::nextafter(t, kNever);
}

// Splits on any whitespace, so blank text gives an empty vector, which every parser rejects.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

[[noreturn]] void badValue(const std::string& key, const std::string& text, const std::string& expected) {
    throw ScenarioError("Сценарий, раздел [logic]: неверное значение ключа " + key + ": «" + text + "» (" + expected +
                        ").");
}

double frequencyWord(const std::string& word, const std::string& key, const std::string& text,
                     const std::string& expected) {
    double f = 0.0;
    // The negated test also rejects zero, negatives and NaN, because any comparison with NaN is
    // false.
    if (!ReadScenarioNumber(word, f) || !(f > 0.0) || f > kMaxFrequency)
        badValue(key, text, expected + "; частота от 0 до 1e9 Гц");
    return f;
}

} // namespace

// The phase is kept in cycles: 90 degrees becomes 0.25, so at t = 0 the wave is already a quarter
// period in.
ClockSource::ClockSource(int channel, double frequency, double duty, double phaseDegrees)
    : LogicSource(static_cast<std::uint8_t>(1u << channel)), frequency_(frequency), duty_(duty),
      phaseCycles_(phaseDegrees / 360.0) {}

std::uint8_t ClockSource::levelsAt(double t) const {
    double cycles = frequency_ * t + phaseCycles_;
    // The fractional part of the cycle count is compared with duty: at 1 kHz and duty 0.25, t =
    // 0.0012 gives 1.2 cycles, fraction 0.2 < 0.25, so the channel bit is high.
    return cycles - std::floor(cycles) < duty_ ? channels() : 0;
}

double ClockSource::nextChangeAfter(double t) const {
    double cycles = frequency_ * t + phaseCycles_;
    double whole = std::floor(cycles);
    // Inside the high part the next edge is the fall at whole + duty, otherwise the rise at whole
    // + 1. At 1 kHz, duty 0.5 and t = 0.0012, next = 1.5 cycles, which is 0.0015 s once the phase
    // is removed.
    double next = cycles - whole < duty_ ? whole + duty_ : whole + 1.0;
    return after(t, (next - phaseCycles_) / frequency_);
}

std::uint8_t CounterSource::levelsAt(double t) const {
    // At rate 1000 and t = 0.3 the count is 300, which reads as 300 & 0xFF = 44.
    return static_cast<std::uint8_t>(static_cast<long long>(std::floor(rate_ * t)) & 0xFF);
}

double CounterSource::nextChangeAfter(double t) const {
    // The time of the next whole count: at rate 1000 and t = 0.3 this is 301 / 1000 = 0.301 s.
    return after(t, (std::floor(rate_ * t) + 1.0) / rate_);
}

void LogicBus::add(LogicSourcePtr source) {
    std::uint8_t mask = source->channels();
    // Existing parts lose the new source's channels and are erased once they own none, so each
    // channel belongs to at most one part. A source with no channels is not stored and leaves
    // driven_ as it was.
    for (auto it = parts_.begin(); it != parts_.end();) {
        it->mask = static_cast<std::uint8_t>(it->mask & ~mask);
        it = it->mask == 0 ? parts_.erase(it) : it + 1;
    }
    if (mask != 0)
        parts_.push_back({std::move(source), mask});
    driven_ = static_cast<std::uint8_t>(driven_ | mask);
}

std::uint8_t LogicBus::levelsAt(double t, std::uint8_t channels) const {
    std::uint8_t v = 0;
    for (const Part& p : parts_)
        if ((p.mask & channels) != 0)
            v = static_cast<std::uint8_t>(v | (p.source->levelsAt(t) & p.mask));
    return v;
}

double LogicBus::nextChangeAfter(double t, std::uint8_t channels) const {
    // kNever stays when no part touches the requested channels.
    double next = kNever;
    for (const Part& p : parts_)
        if ((p.mask & channels) != 0)
            next = std::min(next, p.source->nextChangeAfter(t));
    return next;
}

std::uint8_t parseLogicByte(const std::string& text, const std::string& key) {
    // Hex needs "0x" and at least one digit: "0x" alone is read as decimal and stops at 'x'.
    // "256", "-1", "+5" and any trailing text all fail.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    unsigned v = 0;
    auto [stop, ec] = std::from_chars(begin, end, v, hex ? 16 : 10);
    if (text.empty() || ec != std::errc() || stop != end || v > 255)
        badValue(key, text, "число 0..255 или 0x00..0xFF");
    return static_cast<std::uint8_t>(v);
}

LogicSourcePtr parseChannelSource(int channel, const std::string& text, const std::string& key) {
    const std::string expected = "high, low или clock <Гц> [<доля 0..1>] [<фаза, градусы>]";
    auto w = words(text);
    auto mask = static_cast<std::uint8_t>(1u << channel);
    // For high and low the source carries all-ones or all-zero levels; the bus masks them down to
    // this channel's bit.
    if (w.size() == 1 && w[0] == "high")
        return std::make_shared<ConstantSource>(mask, 0xFF);
    if (w.size() == 1 && w[0] == "low")
        return std::make_shared<ConstantSource>(mask, 0x00);
    // The emptiness check comes before w[0] is read; a clock takes two to four words.
    if (w.empty() || w[0] != "clock" || w.size() < 2 || w.size() > 4)
        badValue(key, text, expected);
    double frequency = frequencyWord(w[1], key, text, expected);
    double duty = 0.5;
    if (w.size() > 2 && (!ReadScenarioNumber(w[2], duty) || !(duty > 0.0 && duty < 1.0)))
        badValue(key, text, expected + "; доля строго между 0 и 1");
    double phase = 0.0;
    if (w.size() > 3 && (!ReadScenarioNumber(w[3], phase) || std::abs(phase) > 360.0))
        badValue(key, text, expected + "; фаза от -360 до 360 градусов");
    return std::make_shared<ClockSource>(channel, frequency, duty, phase);
}

LogicSourcePtr parseBusSource(const std::string& text, const std::string& key) {
    const std::string expected = "counter <Гц> или value <байт>";
    auto w = words(text);
    if (w.size() == 2 && w[0] == "counter")
        return std::make_shared<CounterSource>(frequencyWord(w[1], key, text, expected));
    // A fixed byte drives all eight channels, so it replaces every channel source added to this
    // bus earlier.
    if (w.size() == 2 && w[0] == "value")
        return std::make_shared<ConstantSource>(0xFF, parseLogicByte(w[1], key));
    badValue(key, text, expected);
}

} // namespace tralvex::sim
