#pragma once
// Analogue captures as CSV text that spreadsheets, pandas and gnuplot read without settings: one
// header line, a comma between fields, a decimal point whatever the locale, the X value (time or
// frequency) first and one column per channel that is on.
//
//   time_s,A_V,B_V
//   0,0.0125,-1.5
//   0.0001,0.025,-1.4875

#include <cstddef>
#include <string>
#include <vector>

namespace tralvex {

// What the first column holds.
enum class CsvXAxis { TimeSeconds, FrequencyHz };

// One column of Y values; a channel that is off is simply not passed.
struct CsvChannel {
    std::string name; // "A" or "B": the header reads A_V, B_V
    const std::vector<double>* values = nullptr;
};

// The X column either as values of its own or as first + i * step (a sample period, a frequency
// step, a recorder's point period).
struct CsvX {
    CsvXAxis axis = CsvXAxis::TimeSeconds;
    const std::vector<double>* values = nullptr; // used when set
    double first = 0.0;
    double step = 1.0;
};

// `count` rows (the meaningful values; the arrays may be longer, as the pages' fixed arrays are).
// Throws std::invalid_argument when a column holds fewer than `count` values.
std::string AnalogCsv(const CsvX& x, const std::vector<CsvChannel>& channels, std::size_t count);

// The same text parsed back: the header's names and the columns of numbers (tests, imports).
// Throws std::invalid_argument for a row that is not numbers or has another field count.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<double>> columns;
};
CsvTable ParseCsv(const std::string& text);

} // namespace tralvex
