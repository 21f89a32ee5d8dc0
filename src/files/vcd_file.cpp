/*
 * Writes a logic capture as Value Change Dump text and reads such text back into a capture. Writer
 * emits the header, dumps every wire at #0, and then adds a timestamp and change lines only where
 * a sample differs from the one before it. Reader splits the text into words with Tokens and
 * parses the definitions first. It then makes a first pass over the body to find the timestamps
 * and the period, rewinds, and makes a second pass that replays value changes into a level mask.
 * The samples are taken at the middle of each period. Reader keeps all parse state in its members,
 * so each instance reads one text once.
 */
#include "vcd_file.h"

#include "user_error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace tralvex {

namespace {

constexpr std::size_t kBusChannels = 8;
// Wire identifiers: one printable character each, "!" for A0 on.
constexpr char kFirstId = '!';
constexpr const char* kPeriodWords = "sample period ";

// The shortest text that reads back as the same double.
std::string number(double v) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

bool isWhole(double units) {
    // The tolerance grows with the size: for 583333.333 units the distance 0.333 exceeds 5.8e-4,
    // so that period is not whole.
    return std::abs(units - std::round(units)) <= 1e-9 * std::max(1.0, units);
}

// --- writing ------------------------------------------------------------------------------------

class Writer {
public:
    // units_ is computed from scale_, which is declared before it, so the initializers run in the
    // needed order; with bus B the wire count rises from 8 to 16.
    explicit Writer(const VcdCapture& c)
        : c_(c), scale_(VcdTimescaleFor(c.periodUs)), units_(c.periodUs / scale_.unitUs),
          wires_(c.busB.empty() ? kBusChannels : kVcdChannels) {}

    std::string text() {
        head();
        out_ += "#0\n$dumpvars\n";
        // The mask 0xFFFF marks every bit as changed, but changes() stops at wires_, so only the
        // declared wires are dumped.
        changes(0xFFFF, levels(0));
        out_ += "$end\n";
        const std::size_t n = c_.busA.size();
        for (std::size_t i = 1; i < n; ++i) {
            const unsigned now = levels(i);
            // XOR with the previous sample leaves only the flipped bits: levels 0x05 then 0x04
            // give 0x01, and the only line written is "0!".
            const unsigned changed = now ^ levels(i - 1);
            if (changed == 0)
                continue;
            stamp(i);
            changes(changed, now);
        }
        // A final timestamp after the last change, at n sample periods, tells a reader where the
        // capture ends.
        stamp(n); // where the last sample ends
        // out_ is moved out, so text() gives the full document only once per Writer.
        return std::move(out_);
    }

private:
    // Bus A fills bits 0..7 and bus B, when present, fills bits 8..15.
    unsigned levels(std::size_t i) const { return c_.busA[i] | (c_.busB.empty() ? 0u : unsigned{c_.busB[i]} << 8); }

    void head() {
        out_ += "$version Tralvex $end\n";
        // The reader's comment() looks for these words: "sample period", the number, and then
        // "us," with its comma.
        out_ += "$comment " + std::string(kPeriodWords) + number(c_.periodUs) + " us, " +
                std::to_string(c_.busA.size()) + " samples";
        if (!isWhole(units_))
            out_ += "; times rounded to the nearest " + std::string(scale_.text);
        out_ += " $end\n";
        out_ += "$timescale " + std::string(scale_.text) + " $end\n";
        out_ += "$scope module logic $end\n";
        for (std::size_t k = 0; k < wires_; ++k)
            out_ += "$var wire 1 " + id(k) + " " + VcdWireName(k, c_.names[k]) + " $end\n";
        out_ += "$upscope $end\n$enddefinitions $end\n";
    }

    // Channels 0..15 take the 16 consecutive characters starting at kFirstId.
    static std::string id(std::size_t channel) { return std::string(1, static_cast<char>(kFirstId + channel)); }

    // Each time from its own index: a rounded period summed up would drift.
    void stamp(std::size_t i) {
        const double units = static_cast<double>(i) * units_;
        // With units_ = 583333.33 ps, sample 3 gives 1749999.99, which is written as #1750000.
        out_ += '#' + std::to_string(static_cast<unsigned long long>(std::llround(units))) + '\n';
    }

    void changes(unsigned changed, unsigned now) {
        for (std::size_t k = 0; k < wires_; ++k)
            if ((changed >> k) & 1u) {
                out_ += ((now >> k) & 1u) ? '1' : '0';
                out_ += static_cast<char>(kFirstId + k);
                out_ += '\n';
            }
    }

    const VcdCapture& c_;
    VcdTimescale scale_;
    double units_;
    std::size_t wires_;
    std::string out_;
};

// --- reading ------------------------------------------------------------------------------------

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    // The next word, or an empty view at the end.
    std::string_view next() {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::size_t position() const { return pos_; }
    void rewind(std::size_t to) { pos_ = to; }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

class Reader {
public:
    Reader(std::string_view text, const std::string& fileName, const VcdReadLimits& limits)
        : text_(text), fileName_(fileName), limits_(limits), in_(text) {}

    VcdReadResult read() {
        // The size is checked before any parsing; the limit is given in MB from 1 MiB upward and
        // in bytes below that.
        if (text_.size() > limits_.maxBytes)
            refuse("Файл больше " + (limits_.maxBytes >= (1u << 20) ? std::to_string(limits_.maxBytes >> 20) + " МБ."
                                                                    : std::to_string(limits_.maxBytes) + " байт."));
        definitions();
        if (result_.wires == 0)
            refuse("В файле нет однобитовых сигналов.");
        if (unitUs_ <= 0)
            refuse("В файле не задан масштаб времени ($timescale).");
        // The body starts right after $enddefinitions, and the second pass resumes from here.
        const std::size_t body = in_.position();
        timesOfBody();
        // The caller's period comes first, then the period named in the file's comment, then the
        // shortest step between timestamps. With a single timestamp that step stays 0 and the file
        // is refused.
        period_ = limits_.periodUs ? *limits_.periodUs : filePeriod_ ? *filePeriod_ : shortestStep_;
        if (!(period_ > 0) || !std::isfinite(period_))
            refuse("Не удалось определить период дискретизации.");
        in_.rewind(body);
        samples();
        result_.capture.periodUs = period_;
        return std::move(result_);
    }

private:
    [[noreturn]] void refuse(const std::string& reason) const {
        throw UserError("Невозможно открыть выбранный файл:\r\n" + fileName_ + "\r\n" + reason);
    }

    // The words of a section up to its $end.
    std::vector<std::string_view> section() {
        std::vector<std::string_view> words;
        // An empty word means the text ended before $end.
        for (std::string_view w = in_.next(); w != "$end"; w = in_.next()) {
            if (w.empty())
                refuse("Это не файл VCD: раздел без $end.");
            words.push_back(w);
        }
        return words;
    }

    void definitions() {
        for (std::string_view w = in_.next();; w = in_.next()) {
            if (w.empty())
                refuse("Это не файл VCD: нет $enddefinitions.");
            // $enddefinitions is followed by its own $end, which is consumed here.
            if (w == "$enddefinitions") {
                section();
                return;
            }
            if (w.front() != '$')
                refuse("Это не файл VCD: неизвестная запись «" + std::string(w.substr(0, 40)) + "».");
            // Other sections, such as $scope, $version or $date, are read to their $end and
            // ignored.
            const std::vector<std::string_view> words = section();
            if (w == "$timescale")
                timescale(words);
            else if (w == "$var")
                variable(words);
            else if (w == "$comment")
                comment(words);
        }
    }

    void timescale(const std::vector<std::string_view>& words) {
        std::string text;
        // The words are joined, so "1 ns" and "1ns" both parse.
        for (std::string_view w : words)
            text += w;
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        const std::string count = text.substr(0, digits);
        const std::string unit = text.substr(digits);
        static const std::map<std::string, double> kUnits = {{"s", 1e6},   {"ms", 1e3},  {"us", 1.0},
                                                             {"ns", 1e-3}, {"ps", 1e-6}, {"fs", 1e-9}};
        const auto found = kUnits.find(unit);
        if ((count != "1" && count != "10" && count != "100") || found == kUnits.end())
            refuse("Не понят масштаб времени «" + text + "».");
        // "10ps", for example, gives 10 × 1e-6 = 1e-5 µs per tick.
        unitUs_ = std::stod(count) * found->second;
    }

    // $var type size id reference [bit select] $end
    void variable(const std::vector<std::string_view>& words) {
        if (words.size() < 4)
            refuse("Это не файл VCD: неполное описание сигнала.");
        // Wires wider than one bit, and any wire after the sixteenth, are only counted in skipped.
        if (words[1] != "1" || result_.wires == kVcdChannels) {
            ++result_.skipped;
            return;
        }
        std::string name;
        // The reference and any bit select are joined without a space, so "data [3]" becomes
        // "data[3]".
        for (std::size_t i = 3; i < words.size(); ++i)
            name += words[i];
        const std::size_t channel = result_.wires++;
        result_.capture.names[channel] = name;
        // If one identifier is declared for channels 0 and 3, its mask is 0b1001 and one change
        // line drives both.
        channelsOf_[std::string(words[2])] |= 1u << channel; // an identifier may name several wires
    }

    // Our own files name their period, which rounding hides in the timestamps.
    void comment(const std::vector<std::string_view>& words) {
        for (std::size_t i = 0; i + 3 < words.size(); ++i)
            if (words[i] == "sample" && words[i + 1] == "period" && words[i + 3].substr(0, 2) == "us") {
                double us = 0;
                const std::string_view v = words[i + 2];
                const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), us);
                if (ec == std::errc() && end == v.data() + v.size() && us > 0)
                    filePeriod_ = us;
            }
    }

    std::uint64_t timestamp(std::string_view w) const {
        std::uint64_t t = 0;
        // The digits after '#' are parsed, and all of them must be used.
        const auto [end, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), t);
        if (ec != std::errc() || end != w.data() + w.size() || w.size() < 2)
            refuse("Это не файл VCD: неверное время «" + std::string(w.substr(0, 40)) + "».");
        return t;
    }

    // First pass: the first and last time and the shortest step between two timestamps.
    void timesOfBody() {
        std::optional<std::uint64_t> last;
        std::uint64_t shortest = std::numeric_limits<std::uint64_t>::max();
        for (std::string_view w = in_.next(); !w.empty(); w = in_.next()) {
            if (w.front() != '#')
                continue;
            const std::uint64_t t = timestamp(w);
            // Equal repeated timestamps are allowed, but they never shorten the step.
            if (last && t < *last)
                refuse("Время в файле идет назад (" + std::string(w) + ").");
            if (last && t > *last)
                shortest = std::min(shortest, t - *last);
            if (!last)
                first_ = t;
            last = t;
        }
        last_ = last.value_or(0);
        if (shortest != std::numeric_limits<std::uint64_t>::max())
            shortestStep_ = static_cast<double>(shortest) * unitUs_;
    }

    // Time in µs from the first timestamp, where the capture starts.
    double since(std::uint64_t t) const { return static_cast<double>(t - first_) * unitUs_; }

    // Samples whose middle lies before `us` take the levels as they stand.
    void fillUntil(double us) {
        // Sample k's middle is at (k + 0.5) × period. With a period of 1 and us = 2.7, samples 0,
        // 1 and 2 (middles 0.5, 1.5, 2.5) are appended with the current levels.
        while (!result_.cut && (static_cast<double>(count_) + 0.5) * period_ < us) {
            // Hitting the sample limit sets cut, and that flag also stops the loop in samples().
            if (count_ == limits_.maxSamples) {
                result_.cut = true;
                return;
            }
            result_.capture.busA.push_back(static_cast<std::uint8_t>(levels_ & 0xFF));
            // Bus B gets a byte only when more than 8 wires were declared, so its length matches
            // bus A.
            if (result_.wires > kBusChannels)
                result_.capture.busB.push_back(static_cast<std::uint8_t>(levels_ >> 8));
            ++count_;
        }
    }

    void set(std::string_view id, bool high) {
        const auto found = channelsOf_.find(std::string(id));
        if (found == channelsOf_.end())
            return; // a wire passed over
        // The mask sets or clears every channel bound to the identifier.
        levels_ = high ? (levels_ | found->second) : (levels_ & ~found->second);
    }

    void samples() {
        for (std::string_view w = in_.next(); !w.empty() && !result_.cut; w = in_.next()) {
            const char kind = w.front();
            if (kind == '#') {
                // Samples before this timestamp are filled with the levels that held until now,
                // and the changes that follow apply only after it.
                fillUntil(since(timestamp(w)));
            } else if (kind == '$') {
                if (w == "$comment")
                    section();
                // $dumpvars, $dumpall, $dumpon, $dumpoff and their $end: the values inside count.
            } else if (kind == '0' || kind == '1' || kind == 'x' || kind == 'X' || kind == 'z' || kind == 'Z') {
                set(w.substr(1), kind == '1'); // an unknown or floating level reads low
            } else if (kind == 'b' || kind == 'B' || kind == 'r' || kind == 'R') {
                // A vector or real value is followed by its identifier as a separate word; real
                // values are read past and ignored.
                const std::string_view id = in_.next();
                if (id.empty())
                    refuse("Это не файл VCD: значение без сигнала.");
                if (kind == 'b' || kind == 'B')
                    set(id, w.back() == '1'); // a one-bit wire written as a vector
            } else {
                refuse("Это не файл VCD: неизвестная запись «" + std::string(w.substr(0, 40)) + "».");
            }
        }
        // The last timestamp ends the capture: a whole number of periods (ours, to rounding), or
        // the sample it falls in.
        const double periods = since(last_) / period_;
        const double whole = std::round(periods);
        // Our n-sample file ends at exactly n periods, which gives n samples. An end inside a
        // period rounds up to include that sample, and at least one sample is kept.
        const double end = std::abs(periods - whole) < 1e-3 ? whole : std::ceil(periods);
        // The strict < in fillUntil needs the tiny addition to admit the last middle at (end -
        // 0.5) × period.
        fillUntil((std::max(end, 1.0) - 0.5) * period_ + period_ * 1e-6);
    }

    std::string_view text_;
    const std::string& fileName_;
    const VcdReadLimits& limits_;
    Tokens in_;
    VcdReadResult result_;
    // Maps each identifier to its mask of channel bits.
    std::map<std::string, unsigned> channelsOf_;
    // Microseconds per timestamp tick; 0 means no $timescale was seen.
    double unitUs_ = 0;
    std::optional<double> filePeriod_;
    double shortestStep_ = 0;
    std::uint64_t first_ = 0;
    std::uint64_t last_ = 0;
    double period_ = 0;
    std::size_t count_ = 0;
    // Current level of each channel, bit n for channel n, as replayed so far.
    unsigned levels_ = 0;
};

} // namespace

VcdTimescale VcdTimescaleFor(double periodUs) {
    static constexpr VcdTimescale kScales[] = {{"1 us", 1.0}, {"1 ns", 1e-3}, {"1 ps", 1e-6}};
    // For 0.5 µs, 0.5 / 1 is not whole but 0.5 / 1e-3 = 500 is, so the result is "1 ns".
    for (const VcdTimescale& s : kScales)
        if (isWhole(periodUs / s.unitUs))
            return s;
    // A period that is whole in none of the units is written in picoseconds and rounded there.
    return kScales[2];
}

std::string VcdWireName(std::size_t channel, std::string_view name) {
    if (name.empty())
        return std::string(1, channel < kBusChannels ? 'A' : 'B') + std::to_string(channel % kBusChannels);
    std::string safe;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Spaces, control bytes and DEL would break the whitespace-separated format, so each
        // becomes '_'.
        safe += (u <= 0x20 || u == 0x7F) ? '_' : c; // UTF-8 letters stay as they are
    }
    return safe;
}

// The checks run before Writer is built, so the Writer always has a positive period and at least
// one sample.
std::string WriteVcd(const VcdCapture& capture) {
    if (!(capture.periodUs > 0) || !std::isfinite(capture.periodUs))
        throw std::invalid_argument("VCD: the sample period must be positive");
    if (capture.busA.empty())
        throw std::invalid_argument("VCD: no samples");
    if (!capture.busB.empty() && capture.busB.size() != capture.busA.size())
        throw std::invalid_argument("VCD: bus B must be as long as bus A");
    return Writer(capture).text();
}

VcdReadResult ReadVcd(std::string_view text, const std::string& fileName, const VcdReadLimits& limits) {
    return Reader(text, fileName, limits).read();
}

} // namespace tralvex
