/*
 * Converts a frequency response to and from INI text in a single section, and moves that text to
 * and from disk. Writing formats each real number with the caller's decimal separator and lists
 * the points as numbered F and K keys. Reading parses the INI and checks the point count first. It
 * then fills a copy of the response key by key and assigns the copy at the end. The two file
 * functions only wrap the text functions with an atomic write or a whole-file read.
 */
#include "response_file.h"

#include "atomic_write.h"
#include "ini_file.h"
#include "user_error.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tralvex {

namespace {

constexpr const char* kSection = "main";

// General format, 15 significant digits, locale-free (printf would follow the C locale the GUI
// toolkit sets).
std::string formatReal(double v, char separator) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    // On a conversion error the text is empty rather than partial, because the end falls back to
    // the buffer's start.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // to_chars writes a point, so it is swapped for the caller's separator: with ',' the value 0.1
    // becomes "0,1".
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text;
}

std::optional<double> parseReal(std::string_view text, char separator) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars accepts a leading minus but not a plus, so one plus sign is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::string plain(text);
    // A point already in the text is left alone and parses too, so with separator ',' both "3,5"
    // and "3.5" give 3.5.
    for (char& c : plain)
        if (c == separator)
            c = '.';
    double v = 0.0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v, std::chars_format::general);
    // Trailing characters, NaN and infinities are rejected, which leaves the caller's field
    // untouched.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void readReal(const IniFile& ini, const std::string& key, double& field, char separator) {
    if (auto text = ini.value(kSection, key))
        if (auto v = parseReal(*text, separator))
            field = *v;
}

void readFlag(const IniFile& ini, const std::string& key, bool& field) {
    // The current value is the default, so a missing key keeps it; any nonzero integer, such as
    // "2", reads as true.
    field = ini.readInteger(kSection, key, field ? 1 : 0) != 0;
}

} // namespace

std::string ResponseFileText(const TFreqResponse& response, char decimalSeparator) {
    IniFile ini;
    const std::size_t n = response.UsedCount();
    ini.writeInteger(kSection, "CountPoint", static_cast<long long>(n));
    ini.write(kSection, "Kmax", formatReal(response.Kmax, decimalSeparator));
    ini.write(kSection, "Kmin", formatReal(response.Kmin, decimalSeparator));
    ini.write(kSection, "Fmax", formatReal(response.Fmax, decimalSeparator));
    ini.writeBool(kSection, "KdB", response.dB);
    ini.writeBool(kSection, "Flog", response.log);
    for (std::size_t i = 0; i < n; ++i) {
        // Keys are numbered from 1, so point 0 is written as F1 and K1.
        const std::string number = std::to_string(i + 1);
        ini.write(kSection, "F" + number, formatReal(response.points[i].frequency, decimalSeparator));
        ini.write(kSection, "K" + number, formatReal(response.points[i].gain, decimalSeparator));
    }
    return ini.text();
}

void ReadResponseFileText(const std::string& text, TFreqResponse& response, char decimalSeparator,
                          const std::string& fileName) {
    const IniFile ini = IniFile::parse(text);
    // Without a CountPoint key the current count is kept.
    long long count = ini.readInteger(kSection, "CountPoint", response.count);
    if (count < 0 || count > static_cast<long long>(TFreqResponse::kMaxPoints))
        throw UserError("Файл " + fileName + " не может быть открыт:\r\nв нём задано точек: " + std::to_string(count) +
                        ", а частотная характеристика может содержать не более " +
                        std::to_string(TFreqResponse::kMaxPoints) + ".");
    TFreqResponse read = response; // the checks are done; fields change together
    read.count = static_cast<std::uint8_t>(count);
    readReal(ini, "Kmax", read.Kmax, decimalSeparator);
    readReal(ini, "Kmin", read.Kmin, decimalSeparator);
    readReal(ini, "Fmax", read.Fmax, decimalSeparator);
    readFlag(ini, "KdB", read.dB);
    readFlag(ini, "Flog", read.log);
    // Only the first count points are read; points past it keep whatever the copy held.
    for (std::size_t i = 0; i < read.count; ++i) {
        const std::string number = std::to_string(i + 1);
        readReal(ini, "F" + number, read.points[i].frequency, decimalSeparator);
        readReal(ini, "K" + number, read.points[i].gain, decimalSeparator);
    }
    // This single assignment is the only write to the caller's response, so a refusal above leaves
    // it as it was.
    response = read;
}

void SaveResponseFile(const std::filesystem::path& path, const TFreqResponse& response, char decimalSeparator) {
    WriteFileAtomically(path, ResponseFileText(response, decimalSeparator));
}

void LoadResponseFile(const std::filesystem::path& path, TFreqResponse& response, char decimalSeparator) {
    std::error_code ec;
    // The error_code overload does not throw: a path whose existence cannot be checked is treated
    // like a missing file and changes nothing.
    if (!std::filesystem::exists(path, ec))
        return;
    ReadResponseFileText(ReadWholeFile(path, kSmallFileLimit), response, decimalSeparator, path.string());
}

} // namespace tralvex
