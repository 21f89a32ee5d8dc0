// tralvex-cli logic, and the data files the capturing commands write for the window.
#include "atomic_write.h"
#include "cli_test_support.h"
#include "data_file.h"
#include "scenario.h"
#include "vcd_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tralvex::cli {
namespace {

namespace fs = std::filesystem;

class Output : public TestFolder {
protected:
    CliRun run(const std::vector<std::string>& args, const sim::Scenario& scenario = sim::Scenario::builtIn()) {
        return RunSimulated(args, scenario);
    }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    return rows;
}

// Bus A counts up once a microsecond; A7 is a 10 kHz clock on top of it.
sim::Scenario countingBusA() {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.logic = sim::parseLogicScenario({{"bus_a", "counter 1000000"}, {"a7", "clock 10000"}});
    return sc;
}

TEST_F(Output, LogicCaptureAsDataFileAndVcdHoldsTheSameSamplesOfBothBuses) {
    for (const auto& [period, tag] : {std::pair<std::string, int>{"0.625", 0}, {"0", 0}, {"20", 20}}) {
        SCOPED_TRACE(period);
        CliRun r = run({"logic", "--mode", "16", "--period", period, "--output", path("x.VCD")});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out.empty());
        r = run({"logic", "--mode=16", "--period", period, "--output", path("x.dat")});
        ASSERT_EQ(r.code, 0) << r.err;

        const DataFileContent file = LoadDataFile(path("x.dat"));
        EXPECT_EQ(file.kind, DataFileKind::Logic);
        EXPECT_EQ(file.lanRegim, 2);
        EXPECT_EQ(file.tag, tag);
        ASSERT_EQ(file.busA.size(), 512u); // 512 pairs in a frame of two buses
        ASSERT_EQ(file.busB.size(), 512u);
        EXPECT_EQ(ReadWholeFile(path("x.dat")).substr(0, 8), std::string("\xC4\x02\0\0\0\0\x02\0", 8));

        const VcdReadResult vcd = ReadVcd(ReadWholeFile(path("x.VCD")), "x.VCD");
        EXPECT_EQ(vcd.wires, 16u);
        EXPECT_DOUBLE_EQ(vcd.capture.periodUs, tag == 0 ? 0.625 : 20.0);
        EXPECT_EQ(vcd.capture.busA, file.busA);
        EXPECT_EQ(vcd.capture.busB, file.busB);
        // The built-in bus B has clocks on it: a capture of it is not one level throughout.
        EXPECT_NE(std::count(file.busB.begin(), file.busB.end(), file.busB[0]), 512);
    }
}

TEST_F(Output, LogicCsvHasTheChannelsAskedForInTheirOrderAtThePeriod) {
    CliRun r = run({"logic", "--mode", "8", "--period", "2", "--channels", "A3,0,a7"}, countingBusA());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), 1u + 1024);
    EXPECT_EQ(rows[0], "time_us,A3,A0,A7");
    EXPECT_EQ(rows[1].substr(0, 2), "0,");
    EXPECT_EQ(rows[2].substr(0, 2), "2,");
    EXPECT_EQ(rows.back().substr(0, 5), "2046,");
    // Two counts a sample: A0 stays where it started, A3 changes every fourth sample.
    for (std::size_t i = 2; i < 40; ++i)
        EXPECT_EQ(rows[i][rows[i].size() - 3], rows[1][rows[1].size() - 3]) << i;
    EXPECT_EQ(r.err, "samples=1024 period_us=2\n");

    // Without --channels the eight of bus A, or all sixteen with bus B.
    r = run({"logic", "--period", "1"}, countingBusA());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.out)[0], "time_us,A0,A1,A2,A3,A4,A5,A6,A7");
    r = run({"logic", "--mode", "16", "--period", "1", "--output", path("x.csv")}, countingBusA());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(ReadWholeFile(path("x.csv"))).size(), 1u + 512);
}

// The trigger options reach the instrument: the capture starts where they say.
TEST_F(Output, LogicTriggerStartsTheCaptureOnTheEdgeOrMaskAsked) {
    const struct {
        std::vector<std::string> options;
        std::uint8_t firstMask;  // bits of the first sample that must be...
        std::uint8_t firstValue; // ...these
    } cases[] = {
        {{"--trigger", "rising", "--edge-channel", "A7"}, 0x80, 0x80},
        {{"--trigger", "falling", "--edge-channel", "7"}, 0x80, 0x00},
        {{"--trigger", "mask", "--mask", "X0000101"}, 0x7F, 0x05},
        {{"--trigger", "mask", "--mask", "1-10", "--mask-bus", "A"}, 0x0B, 0x0A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = {"logic", "--period", "1", "--output", path("t.dat")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliRun r = run(args, countingBusA());
        ASSERT_EQ(r.code, 0) << r.err;
        const DataFileContent file = LoadDataFile(path("t.dat"));
        ASSERT_EQ(file.busA.size(), 1024u);
        EXPECT_EQ(file.busA[0] & c.firstMask, c.firstValue);
        // A7 holds a level for 50 samples: after an edge the next samples keep the new one.
        if (c.firstMask == 0x80)
            EXPECT_EQ(file.busA[1] & c.firstMask, c.firstValue);
    }
}

TEST_F(Output, AnalogueCommandsWriteThePagesDataFileWithTheHeadTheWindowWrites) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.channelA = {sim::Waveform::Dc, 0, 0, 1.5};
    sc.channelB = {sim::Waveform::Dc, 0, 0, -0.5};

    CliRun r = run({"osc", "--range-a", "2000", "--range-b", "500", "--tag", "100", "--output", path("osc.dat")}, sc);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    std::string bytes = ReadWholeFile(path("osc.dat"));
    EXPECT_EQ(bytes.size(), 12u + 16384);
    EXPECT_EQ(bytes.substr(0, 5), "\xF1\x03\x14\x05\x01");
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x64\0\0\0", 4));
    DataFileContent osc = DecodeDataFile(bytes, "osc.dat");
    EXPECT_NEAR(osc.valuesA[10], 1.5, 0.05);
    EXPECT_NEAR(osc.valuesB[10], -0.5, 0.05);

    // 8-bit samples, channel A alone, the 5 kHz rate; parameters still reach standard output.
    r = run({"fft", "--channels", "A", "--adc", "8", "--rate", "5000", "--range-a", "20000", "--params", "--output",
             path("fft.DAT")},
            sc);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("channel,frame,Uc_V", 0), 0u) << r.out;
    bytes = ReadWholeFile(path("fft.DAT"));
    EXPECT_EQ(bytes.substr(0, 5), std::string("\xE2\x01\xC8\xC8\0", 5));
    EXPECT_EQ(DecodeDataFile(bytes, "fft.dat").tag, 5000);

    // The recorder: channel B alone, every point of the record, the averaging Tag.
    r = run(
        {"rec", "--channels", "B", "--range-b", "1000", "--tag", "10", "--frames", "3", "--output", path("rec.dat")},
        sc);
    ASSERT_EQ(r.code, 0) << r.err;
    const DataFileContent rec = LoadDataFile(path("rec.dat"));
    EXPECT_EQ(rec.kind, DataFileKind::Recorder);
    EXPECT_FALSE(rec.channelA);
    EXPECT_TRUE(rec.channelB);
    EXPECT_TRUE(rec.tenBit);
    EXPECT_EQ(rec.rangeCodeB, 10);
    EXPECT_EQ(rec.tag, 10);
    EXPECT_TRUE(rec.valuesA.empty());
    ASSERT_FALSE(rec.valuesB.empty());
    EXPECT_NEAR(rec.valuesB.back(), -0.5, 0.05);
    EXPECT_NE(r.err.find("points=" + std::to_string(rec.valuesB.size())), std::string::npos) << r.err;

    // Too short a recording for one point of 5000 samples: nothing written, a failure.
    r = run({"rec", "--tag", "5000", "--frames", "1", "--output", path("empty.dat")}, sc);
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("Нет данных для сохранения."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("empty.dat")));

    // Any other name keeps the CSV text.
    r = run({"osc", "--output", path("osc.csv")}, sc);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadWholeFile(path("osc.csv")).rfind("t_s,a_V,b_V\n", 0), 0u);
}

TEST_F(Output, RefusedOptionsSayWhyAndExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"logic", "--mode", "4"}, "Недопустимое значение параметра --mode: «4»."},
        {{"logic", "--period", "3"},
         "Недопустимое значение параметра --period: «3». В этом режиме периоды: 0.5833333, 1, 2,"},
        {{"logic", "--period", "0.625"}, "Недопустимое значение параметра --period: «0.625»."},
        {{"logic", "--mode", "8", "--period", "0.625"},
         "Недопустимое значение параметра --period: «0.625». В этом режиме периоды: 0.375,"},
        {{"logic", "--mask", "0102"}, "Недопустимое значение параметра --mask: «0102»."},
        {{"logic", "--mask", "000011110"}, "Недопустимое значение параметра --mask: «000011110»."},
        {{"logic", "--trigger", "both"}, "Недопустимое значение параметра --trigger: «both»."},
        {{"logic", "--edge-channel", "A8"}, "Недопустимое значение параметра --edge-channel: «A8»."},
        {{"logic", "--channels", "A0,C1"}, "Недопустимое значение параметра --channels: «C1»."},
        {{"logic", "--mode", "8", "--channels", "A0,B0"}, "Канал B0 не записывается: шина B принимается только"},
        {{"logic", "--pulses", "40000"}, "Недопустимое значение параметра --pulses: «40000»."},
        {{"logic", "--skip", "rising"}, "Для пропуска импульсов задайте их число: --pulses N."},
        {{"logic", "--timeout", "0"}, "Недопустимое значение параметра --timeout: «0»."},
        {{"osc", "--output", "x.vcd"}, "Файл VCD записывает только команда logic"},
        {{"fft", "--csv", "--output", "x.dat"}, "Параметр --csv не задается вместе с --output в файл данных (.dat)."},
    };
    for (const auto& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.code, kExitUsage) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    }
    // Help lists the logic command's options.
    CliRun help = run({"logic", "--help"});
    EXPECT_EQ(help.code, kExitOk);
    EXPECT_NE(help.out.find("--edge-channel"), std::string::npos) << help.out;

    // A trigger that never fires: a failure, not a usage error, and no file.
    sim::Scenario still = sim::Scenario::builtIn();
    still.logic = sim::parseLogicScenario({{"bus_a", "value 0"}});
    CliRun r = run({"logic", "--trigger", "rising", "--timeout", "2", "--output", path("never.dat")}, still);
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("Кадр не получен за 2 с."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("never.dat")));
}

} // namespace
} // namespace tralvex::cli
