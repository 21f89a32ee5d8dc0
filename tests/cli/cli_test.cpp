/*
 * Runs the command-line program in process against the simulated instrument on the instant clock
 * and checks its exit code, its standard output and its standard error. The tests cover measured
 * parameters against a scenario with a known conversion, triggering, the CSV layout, the spectrum
 * and recorder outputs, refused arguments, verbose logging, and how output files, FIFOs and links
 * are written. `csvRows` splits the text on newlines and commas with no quoting, and `params`
 * picks a channel's row from the parameter block.
 */
#include "cli_test_support.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace tralvex::cli {
namespace {

CliRun run(const std::vector<std::string>& args, const sim::Scenario& scenario) {
    // `RunSimulated` puts `--simulator` and `--clock=instant` ahead of the arguments.
    return RunSimulated(args, scenario);
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream l(line);
        while (std::getline(l, cell, ','))
            cells.push_back(cell);
        // `getline` drops a trailing empty cell, so "0.5,1," would give two cells; adding one
        // keeps the column count at three.
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// Row of the --params block for a channel: A/B, frame, Uc, Uv, Umax, Umin, F.
std::vector<double> params(const std::string& out, char channel) {
    for (const auto& row : csvRows(out))
        if (row.size() == 7 && row[0] == std::string(1, channel)) {
            std::vector<double> v;
            for (std::size_t i = 2; i < 7; ++i)
                v.push_back(std::stod(row[i]));
            return v;
        }
    ADD_FAILURE() << "no parameters for " << channel << " in\n" << out;
    // Five NaNs make the caller's `EXPECT_NEAR` fail instead of indexing an empty vector.
    return std::vector<double>(5, NAN);
}

// An instrument whose true conversion is far from the built-in table, and which stores it.
sim::Scenario dcScenario(double voltsA, double voltsB) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.trueConversion = {23.4, 0.000722, 2.46, 7.39e-05, 22.5, 0.000709, 2.55, 7.55e-05};
    // With the stored calibration equal to the true conversion, results come out right only if the
    // program uses what the instrument stores rather than its built-in table.
    sc.storedCalibration = sc.trueConversion;
    sc.channelA = {sim::Waveform::Dc, 0, 0, voltsA};
    sc.channelB = {sim::Waveform::Dc, 0, 0, voltsB};
    return sc;
}

TEST(TralvexCli, DcLevelOnEveryRangeThroughTheStoredCalibration) {
    for (int range : {20000, 10000, 5000, 2000, 1000, 500, 200, 100}) {
        // 40 % of the range: 8 V on 20000, 0.04 V on 100. Channel B gets the same level negated.
        double level = 0.4 * range / 1000.0;
        sim::Scenario sc = dcScenario(level, -level);
        std::string r = std::to_string(range);
        CliRun res = run({"osc", "--range-a", r, "--range-b", r, "--params"}, sc);
        ASSERT_EQ(res.code, 0) << res.err;
        // Ranges up to 2000 use the second pair of coefficients, indices 2-3 for A and 6-7 for B.
        // The tolerance is 64 times the slope: on range 1000 that is 7.39e-05 × 64 ≈ 0.0047 V.
        int pair = range <= 2000 ? 2 : 0;
        double lsbA = sc.trueConversion[pair + 1] * 64, lsbB = sc.trueConversion[pair + 5] * 64;
        EXPECT_NEAR(params(res.out, 'A')[0], level, lsbA) << range;
        EXPECT_NEAR(params(res.out, 'B')[0], -level, lsbB) << range;
    }
}

TEST(TralvexCli, SineFrequencyWithinHalfAPercent) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.channelA = {sim::Waveform::Sine, 1234.0, 1.0, 0.0};
    sc.channelB = {sim::Waveform::Triangle, 345.0, 0.8, 0.1};
    CliRun res =
        run({"osc", "--channels", "AB", "--range-a", "2000", "--range-b", "1000", "--tag", "20", "--params"}, sc);
    ASSERT_EQ(res.code, 0) << res.err;
    // Half a percent of 1234 Hz is about ±6.2 Hz.
    EXPECT_NEAR(params(res.out, 'A')[4], 1234.0, 1234.0 * 0.005);
    EXPECT_NEAR(params(res.out, 'B')[4], 345.0, 345.0 * 0.005);
}

TEST(TralvexCli, TriggeredCaptureStartsAtTheLevelOnTheAskedEdge) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.channelA = {sim::Waveform::Sine, 500.0, 0.9, 0.0};
    for (const char* edge : {"rising", "falling"}) {
        CliRun res = run({"osc", "--channels", "A", "--range-a", "1000", "--tag", "10", "--trigger", "A", "--edge",
                          edge, "--level", "0.3"},
                         sc);
        ASSERT_EQ(res.code, 0) << res.err;
        auto rows = csvRows(res.out);
        ASSERT_GT(rows.size(), 4u);
        // Row 0 is the header; column 1 holds channel A. The later sample is three samples after
        // the first.
        double first = std::stod(rows[1][1]), later = std::stod(rows[4][1]);
        // 10 us per sample: the sine moves at most 0.03 V between samples.
        EXPECT_NEAR(first, 0.3, 0.04) << edge;
        // On a rising edge the signal is above the level three samples on; on a falling edge it is
        // below.
        EXPECT_EQ(later > first, std::string(edge) == "rising") << edge;
    }
}

TEST(TralvexCli, OscilloscopeCsvHasBothChannelsInTimeOrder) {
    CliRun res = run({"osc", "--channels", "AB", "--tag", "100", "--csv"}, sim::Scenario::builtIn());
    ASSERT_EQ(res.code, 0) << res.err;
    auto rows = csvRows(res.out);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"t_s", "a_V", "b_V"}));
    // 10-bit, two channels: 256 samples of A, 255 of B half a period (100 us) later.
    ASSERT_EQ(rows.size(), 1u + 256 + 255);
    EXPECT_EQ(rows[1][0], "0");
    // The second row is B's first sample, half a period later, so its A cell is empty.
    EXPECT_TRUE(rows[2][1].empty());
    EXPECT_DOUBLE_EQ(std::stod(rows[2][0]), 0.0001);
    // The last row is A's 256th sample: 255 × 0.0002 = 0.051 s.
    EXPECT_DOUBLE_EQ(std::stod(rows.back()[0]), 255 * 0.0002);
}

TEST(TralvexCli, SpectrumLineOfASineOnABin) {
    sim::Scenario sc = sim::Scenario::builtIn();
    double bin = 10000.0 / 512; // one channel, 10-bit: 512 samples at 10 kHz
    // Exactly 40 bins (781.25 Hz), so the line falls on one bin with no spread.
    sc.channelA = {sim::Waveform::Sine, 40 * bin, 1.0, 0.0};
    CliRun res = run({"fft", "--channels", "A", "--range-a", "2000", "--rate", "10000"}, sc);
    ASSERT_EQ(res.code, 0) << res.err;
    auto rows = csvRows(res.out);
    // 256 rows for 512 samples: one per bin up to half the rate.
    ASSERT_EQ(rows.size(), 1u + 256);
    std::size_t peak = 1;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (std::stod(rows[i][1]) > std::stod(rows[peak][1]))
            peak = i;
    EXPECT_DOUBLE_EQ(std::stod(rows[peak][0]), 40 * bin);
    EXPECT_NEAR(std::stod(rows[peak][1]), 1.0, 0.02);
    // Channel B was not captured, so its column is empty.
    EXPECT_TRUE(rows[peak][2].empty());
}

TEST(TralvexCli, RecorderAveragesAcrossFrames) {
    CliRun res = run({"rec", "--tag", "100", "--frames", "2", "--csv", "--params"}, dcScenario(1.0, -2.0));
    ASSERT_EQ(res.code, 0) << res.err;
    auto rows = csvRows(res.out);
    // Two frames of 256 samples per channel: 512 samples make 5 points of 1 s.
    ASSERT_GE(rows.size(), 6u);
    // Row 5 is the fifth point, at 4 s, after points at 0 to 3 s.
    EXPECT_EQ(rows[5][0], "4");
    EXPECT_NEAR(std::stod(rows[5][1]), 1.0, 0.05);
    EXPECT_NEAR(std::stod(rows[5][2]), -2.0, 0.05);
    EXPECT_NE(res.out.find("frames=2 points=5"), std::string::npos);
}

TEST(TralvexCli, BadCommandLinesAreRefusedWithTheirReason) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"scope"},
        {"osc", "--tag", "7"},
        {"osc", "--range-a", "3000"},
        {"osc", "--channels", "C"},
        {"osc", "--trigger", "X"},
        {"osc", "--level", "abc"},
        {"osc", "--frames", "0"},
        {"fft", "--rate", "123"},
        {"fft", "--window", "5"},
        {"rec", "--tag", "3"},
        {"osc", "--bogus"},
        {"osc", "--level"},
    };
    for (const auto& args : bad) {
        CliRun res = run(args, sim::Scenario::builtIn());
        EXPECT_EQ(res.code, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_TRUE(res.out.empty());
        EXPECT_NE(res.err.find("Запуск: tralvex-cli"), std::string::npos);
    }
    CliRun tag = run({"osc", "--tag", "7"}, sim::Scenario::builtIn());
    // `rfind` at position 0 returning 0 means the error text starts with this message.
    EXPECT_EQ(tag.err.rfind("Недопустимое значение параметра --tag: «7».", 0), 0u) << tag.err;

    // Numbers that read as numbers but mean nothing for their quantity: refused by name before
    // anything runs (an endless wait, a clock that overflows, a level never crossed).
    const std::vector<std::pair<std::vector<std::string>, std::string>> meaningless = {
        {{"osc", "--level", "1e300"}, "--level"},
        {{"osc", "--level", "nan"}, "--level"},
        {{"osc", "--timeout", "1e300"}, "--timeout"},
        {{"osc", "--timeout", "-1"}, "--timeout"},
        {{"logic", "--timeout", "inf"}, "--timeout"},
        {{"rec", "--seconds", "-5"}, "--seconds"},
        {{"--clock", "accelerated:1e300", "osc"}, "--clock"},
        {{"--clock", "accelerated:0", "osc"}, "--clock"},
        {{"decode", "--raw", "x.bin", "--period", "inf", "uart", "--rx", "A0"}, "--period"},
        {{"decode", "--raw", "x.bin", "--period", "1", "--marker1", "-3", "uart", "--rx", "A0"}, "--marker1"},
    };
    for (const auto& [args, option] : meaningless) {
        CliRun res = run(args, sim::Scenario::builtIn());
        EXPECT_EQ(res.code, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_EQ(res.err.rfind("Недопустимое значение параметра " + option, 0), 0u) << res.err;
    }
}

TEST(TralvexCli, VerboseLogsTheExchangeOnStandardErrorAndQuietDoesNot) {
    sim::Scenario silent = sim::Scenario::builtIn();
    CliRun quiet = RunSimulated({"osc", "--frames", "1"}, silent);
    ASSERT_EQ(quiet.code, kExitOk) << quiet.err;
    // Without `--verbose` no category lines reach standard error.
    EXPECT_EQ(quiet.err.find("tralvex."), std::string::npos) << quiet.err;

    CliRun verbose = RunSimulated({"--verbose", "osc", "--frames", "1"}, silent);
    ASSERT_EQ(verbose.code, kExitOk) << verbose.err;
    // Verbose logging changes only standard error, never the table.
    EXPECT_EQ(verbose.out, quiet.out);
    EXPECT_NE(verbose.err.find("tralvex.usb: сброс прибора"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("tralvex.sim: команда 0x"), std::string::npos) << verbose.err;
}

TEST(TralvexCli, AFailedCaptureLeavesNoOutputFileBehind) {
    auto file = std::filesystem::temp_directory_path() / "tralvex-cli-test-output.csv";
    std::filesystem::remove(file);
    sim::Scenario sc = dcScenario(0.1, 0.1); // a level the trigger never sees
    // 5 V is never reached by a 0.1 V level, so the 1 s timeout expires.
    CliRun res = run({"osc", "--trigger", "A", "--level", "5", "--timeout", "1", "--output", file.string()}, sc);
    EXPECT_EQ(res.code, kExitFailed);
    EXPECT_NE(res.err.find("Кадр не получен за 1 с."), std::string::npos) << res.err;
    EXPECT_FALSE(std::filesystem::exists(file));

    CliRun ok = run({"osc", "--output", file.string()}, sc);
    EXPECT_EQ(ok.code, 0);
    // With `--output` the table goes to the file and standard output stays empty.
    EXPECT_TRUE(ok.out.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

TEST(TralvexCli, OutputGoesIntoPipesAndThroughLinks) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tralvex-cli-XXXXXX").string();
    // `mkdtemp` fills in the X's of `pattern` in place and returns the new folder.
    const fs::path dir = mkdtemp(pattern.data());
    const sim::Scenario sc = dcScenario(0.1, 0.1);

    // A FIFO stays a FIFO; its reader gets the whole table.
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until both ends are open, so the reader must run alongside the program
    // on its own thread.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    CliRun piped = run({"osc", "--output", fifo.string()}, sc);
    // Joined before `received` is read, so the whole table has arrived.
    reader.join();
    EXPECT_EQ(piped.code, kExitOk) << piped.err;
    EXPECT_GT(csvRows(received).size(), 100u);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A link stays a link; the file it names gets the table.
    fs::create_symlink("table.csv", dir / "link.csv");
    EXPECT_EQ(run({"osc", "--output", (dir / "link.csv").string()}, sc).code, kExitOk);
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_GT(fs::file_size(dir / "table.csv"), 1000u);

    // A missing parent folder is a failure with its own message, not a usage error.
    CliRun missing = run({"osc", "--output", (dir / "no" / "t.csv").string()}, sc);
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_NE(missing.err.find("папка не существует"), std::string::npos) << missing.err;
    fs::remove_all(dir);
}

} // namespace
} // namespace tralvex::cli
