/*
 * Checks AnalogCsv against ParseCsv: each case of x-axis and channel settings is written to text,
 * parsed back, and every column compared with the values it came from. The x column is either
 * first + i × step or taken from a supplied vector, and the channels follow in the order given,
 * each named with a _V suffix. A second test pins the exact text under a Russian locale and checks
 * that malformed input is refused.
 */
#include "csv_export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>

namespace tralvex {
namespace {

std::vector<double> wave(std::size_t n, double amplitude) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude * std::sin(0.01 * static_cast<double>(i)) - 1.0 / 3.0;
    return v;
}

TEST(Csv, ColumnsComeBackUnderTheirHeaderWithTheXAxisFirst) {
    const std::vector<double> a = wave(1024, 5.0), b = wave(1024, 0.2);
    std::vector<double> frequencies(512);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        frequencies[i] = 9.765625 * static_cast<double>(i);

    const struct {
        const char* name;
        CsvX x;
        std::vector<CsvChannel> channels;
        std::size_t count;
        std::vector<std::string> header;
    } cases[] = {
        {"time, both channels",
         {CsvXAxis::TimeSeconds, nullptr, 0.0, 1e-4},
         {{"A", &a}, {"B", &b}},
         256,
         {"time_s", "A_V", "B_V"}},
        {"time, channel B alone", {CsvXAxis::TimeSeconds, nullptr, 5e-5, 2e-4}, {{"B", &b}}, 1024, {"time_s", "B_V"}},
        {"spectrum with its own frequencies",
         {CsvXAxis::FrequencyHz, &frequencies},
         {{"A", &a}, {"B", &b}},
         512,
         {"frequency_Hz", "A_V", "B_V"}},
        // The end of a day of 10 ms points: the rows still tell their times apart.
        {"recorder, a day", {CsvXAxis::TimeSeconds, nullptr, 86399.9, 0.01}, {{"A", &a}}, 10, {"time_s", "A_V"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvTable t = ParseCsv(AnalogCsv(c.x, c.channels, c.count));
        EXPECT_EQ(t.header, c.header);
        ASSERT_EQ(t.columns.size(), c.header.size());
        ASSERT_EQ(t.columns[0].size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            const double x = c.x.values ? (*c.x.values)[i] : c.x.first + static_cast<double>(i) * c.x.step;
            // The tolerance is relative. For the last recorder row, x = 86399.9 + 9 × 0.01 =
            // 86399.99, which allows an error of about 8.6e-8, so the text must keep digits well
            // past the hundredths that separate the rows.
            EXPECT_NEAR(t.columns[0][i], x, 1e-12 * std::max(1.0, std::abs(x)));
            for (std::size_t k = 0; k < c.channels.size(); ++k)
                EXPECT_NEAR(t.columns[k + 1][i], (*c.channels[k].values)[i], 1e-9);
        }
    }
}

TEST(Csv, APointAndACommaWhateverTheLocaleAndGapsLeftEmpty) {
    // If ru_RU.UTF-8 is not installed, setlocale returns null and the test runs in the current
    // locale. The locale is reset to C only when it was switched.
    const char* russian = std::setlocale(LC_ALL, "ru_RU.UTF-8"); // where it is installed
    const std::vector<double> a = {1.5, NAN, -0.25};
    const std::string text = AnalogCsv({CsvXAxis::TimeSeconds, nullptr, 0.0, 0.5}, {{"A", &a}}, 3);
    if (russian)
        std::setlocale(LC_ALL, "C");
    // The NaN is written as an empty field and parsed back as NaN.
    EXPECT_EQ(text, "time_s,A_V\n0,1.5\n0.5,\n1,-0.25\n");
    EXPECT_TRUE(std::isnan(ParseCsv(text).columns[1][1]));

    // A default CsvX is refused. The parser refuses a row with three fields under a two-column
    // header, and a semicolon inside a number.
    EXPECT_THROW(AnalogCsv({}, {{"A", &a}}, 4), std::invalid_argument);
    EXPECT_THROW(ParseCsv("time_s,A_V\n0,1,2\n"), std::invalid_argument);
    EXPECT_THROW(ParseCsv("time_s,A_V\n0,1;5\n"), std::invalid_argument);
}

} // namespace
} // namespace tralvex
