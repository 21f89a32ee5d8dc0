/*
 * Builds CLI11 validators for the command-line tool's options. Each validator parses the whole
 * text strictly, returns an empty string to accept and the quoted value to refuse, and carries a
 * description of the accepted range or list. ChannelNumber maps logic channel names to the numbers
 * 0 to 15.
 */
#include "cli_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tralvex::cli {

namespace {

// The parser reports the option's name before this; an empty text would read as accepted.
std::string refused(const std::string& value) {
    return "«" + value + "»";
}

// Wraps a yes/no test as a validator, since CLI11 treats an empty result as success and any other
// text as the error.
CLI::Validator check(std::function<bool(const std::string&)> ok, std::string description) {
    return CLI::Validator(
        [ok = std::move(ok)](std::string& value) { return ok(value) ? std::string() : refused(value); },
        std::move(description));
}

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : "|") + item;
    return text;
}

} // namespace

bool ReadInteger(const std::string& text, long long& n) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Accepts only when the whole text is a decimal integer within long long's range: "12" passes,
    // while "12x", " 12", "+12" and an overflowing value fail.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ReadNumber(const std::string& text, double& v) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Applies the same strictness to doubles and also refuses inf and nan. from_chars ignores the
    // locale, so "1.5" passes and "1,5" does not.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

CLI::Validator IntegerOneOf(std::vector<int> allowed) {
    std::vector<std::string> names;
    for (int a : allowed)
        names.push_back(std::to_string(a));
    return check(
        [allowed = std::move(allowed)](const std::string& text) {
            long long n = 0;
            return ReadInteger(text, n) && std::find(allowed.begin(), allowed.end(), n) != allowed.end();
        },
        listed(names));
}

CLI::Validator IntegerIn(long long low, long long high) {
    return check(
        [=](const std::string& text) {
            long long n = 0;
            return ReadInteger(text, n) && n >= low && n <= high;
        },
        std::to_string(low) + ".." + std::to_string(high));
}

CLI::Validator NumberIn(double low, double high, bool lowIncluded) {
    char text[64];
    // With an infinite upper bound the description reads ">= 0" or "> 0"; otherwise it reads
    // "[1..10]" or "(0..10]".
    if (std::isinf(high))
        std::snprintf(text, sizeof text, "%s %g", lowIncluded ? ">=" : ">", low);
    else
        std::snprintf(text, sizeof text, "%s%g..%g]", lowIncluded ? "[" : "(", low, high);
    return check(
        [=](const std::string& value) {
            double v = 0;
            // The upper bound is always inclusive; only the lower one depends on lowIncluded.
            return ReadNumber(value, v) && (lowIncluded ? v >= low : v > low) && v <= high;
        },
        text);
}

CLI::Validator WordOf(std::vector<std::string> words) {
    std::string description = listed(words);
    return check([words = std::move(words)](
                     const std::string& text) { return std::find(words.begin(), words.end(), text) != words.end(); },
                 std::move(description));
}

CLI::App* AddCommand(CLI::App& parent, const char* name, const char* help) {
    CLI::App* cmd = parent.add_subcommand(name, help)->group("Команды");
    if (CLI::Option* helpFlag = cmd->get_help_ptr())
        helpFlag->group("Параметры");
    return cmd;
}

int ChannelNumber(const std::string& text) {
    long long n = -1;
    // Plain numbers win: "12" gives 12, and "16" gives -1 without the letter form being tried.
    if (ReadInteger(text, n))
        return n >= 0 && n <= 15 ? static_cast<int>(n) : -1;
    if (text.size() != 2 || text[1] < '0' || text[1] > '7')
        return -1;
    // Clearing bit 0x20 upper-cases an ASCII letter, so "b3" gives 'B' and channel 8 + 3 = 11.
    const char bus = static_cast<char>(text[0] & ~0x20); // either case
    if (bus != 'A' && bus != 'B')
        return -1;
    return (bus == 'B' ? 8 : 0) + (text[1] - '0');
}

CLI::Validator LogicChannel() {
    return CLI::Validator(
        [](std::string& value) {
            const int channel = ChannelNumber(value);
            if (channel < 0)
                return refused(value);
            // The value is rewritten to the number, so the option always receives "0" to "15"
            // whichever form was typed.
            value = std::to_string(channel);
            return std::string();
        },
        "A0..A7|B0..B7|0..15");
}

} // namespace tralvex::cli
