#include "csv_export.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace tralvex {

namespace {

// to_chars never looks at the locale: the decimal point stays a point under a Russian one.
// Ten significant digits are far beyond what the ADC resolves; the X column gets twelve so that
// a day of 10 ms steps still tells neighbouring rows apart. A value that is not a number is left
// empty, which every reader takes as missing.
void putNumber(std::string& out, double v, int digits) {
    if (!std::isfinite(v))
        return;
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
    out.append(text, result.ptr);
}

const char* axisName(CsvXAxis axis) {
    return axis == CsvXAxis::FrequencyHz ? "frequency_Hz" : "time_s";
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else if (c != '\r')
            fields.back() += c;
    }
    return fields;
}

double readNumber(const std::string& field) {
    if (field.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (ec != std::errc() || end != field.data() + field.size())
        throw std::invalid_argument("CSV: not a number: " + field);
    return v;
}

} // namespace

std::string AnalogCsv(const CsvX& x, const std::vector<CsvChannel>& channels, std::size_t count) {
    if (x.values && x.values->size() < count)
        throw std::invalid_argument("CSV: fewer X values than rows");
    for (const CsvChannel& c : channels)
        if (!c.values || c.values->size() < count)
            throw std::invalid_argument("CSV: fewer values than rows in channel " + c.name);

    std::string out = axisName(x.axis);
    for (const CsvChannel& c : channels)
        out += "," + c.name + "_V";
    out += '\n';
    out.reserve(out.size() + count * (14 + 12 * channels.size()));
    for (std::size_t i = 0; i < count; ++i) {
        // Each X from its index, so a long recording gathers no rounding from summed steps.
        putNumber(out, x.values ? (*x.values)[i] : x.first + static_cast<double>(i) * x.step, 12);
        for (const CsvChannel& c : channels) {
            out += ',';
            putNumber(out, (*c.values)[i], 10);
        }
        out += '\n';
    }
    return out;
}

CsvTable ParseCsv(const std::string& text) {
    CsvTable table;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line))
        return table;
    table.header = splitFields(line);
    table.columns.resize(table.header.size());
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r")
            continue;
        const std::vector<std::string> fields = splitFields(line);
        if (fields.size() != table.header.size())
            throw std::invalid_argument("CSV: a row with another number of fields: " + line);
        for (std::size_t i = 0; i < fields.size(); ++i)
            table.columns[i].push_back(readNumber(fields[i]));
    }
    return table;
}

} // namespace tralvex
