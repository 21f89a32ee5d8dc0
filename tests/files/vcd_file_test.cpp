/*
 * Tests writing and reading of VCD logic captures. WriteVcd turns a VcdCapture of one or two byte
 * buses into text with one wire per bit, and ReadVcd parses text back into samples, names, a wire
 * count and a cut flag. The tests cover round trips at every offered period in both bus modes, the
 * timescale chosen for a period, the exact text of a small capture, resampling of another tool's
 * file onto a period, and the cut at maxSamples. They also check the UserError messages that
 * refuse broken files.
 */
#include "user_error.h"
#include "vcd_file.h"

#include <gtest/gtest.h>

#include <string>

namespace tralvex {
namespace {

// A linear congruential sequence makes the samples repeatable for a seed; about one step in five
// takes new bits from x, the rest repeat the previous sample, starting from 0.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    unsigned x = seed;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Long runs with a few channels changing, as real buses look, and now and then all of them.
        if ((x >> 16) % 5 == 0)
            v[i] = static_cast<std::uint8_t>(x >> 8);
        else
            v[i] = i ? v[i - 1] : 0;
    }
    return v;
}

// Every period the logic page offers, in every bus mode.
const double kPeriods[] = {0.5833333333333334, 0.375, 0.625, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};

TEST(Vcd, CapturesOfEveryPeriodComeBackSampleForSample) {
    for (double period : kPeriods)
        for (bool twoBuses : {false, true}) {
            SCOPED_TRACE(std::to_string(period) + (twoBuses ? " us, 16 channels" : " us, 8 channels"));
            VcdCapture c;
            c.periodUs = period;
            c.busA = pattern(twoBuses ? 512 : 102400, 7);
            if (twoBuses)
                c.busB = pattern(512, 99);
            // A space or tab in a name comes back as an underscore, and unnamed channels read back
            // as their bus letter and bit number, such as A4 or B0.
            c.names[0] = "Канал A0";
            c.names[3] = "SCK";
            c.names[15] = "tab\there";
            const VcdReadResult back = ReadVcd(WriteVcd(c), "x.vcd");
            EXPECT_DOUBLE_EQ(back.capture.periodUs, period);
            EXPECT_EQ(back.capture.busA, c.busA);
            EXPECT_EQ(back.capture.busB, c.busB);
            EXPECT_EQ(back.wires, twoBuses ? 16u : 8u);
            EXPECT_FALSE(back.cut);
            EXPECT_EQ(back.capture.names[0], "Канал_A0");
            EXPECT_EQ(back.capture.names[3], "SCK");
            EXPECT_EQ(back.capture.names[4], "A4");
            if (twoBuses) {
                EXPECT_EQ(back.capture.names[8], "B0");
                EXPECT_EQ(back.capture.names[15], "tab_here");
            }
        }
}

TEST(Vcd, TimescaleIsAUnitThePeriodFillsWholeOrPicosecondsRounded) {
    const struct {
        double period;
        std::string unit;
        std::string thirdSample; // the timestamp of sample 3
    } cases[] = {
        {0.5833333333333334, "1 ps", "#1750000"}, // 583333.33 ps, rounded at each sample
        {0.375, "1 ns", "#1125"},
        {0.625, "1 ns", "#1875"},
        {1, "1 us", "#3"},
        {2000, "1 us", "#6000"},
    };
    // For 0.5833… us, sample 3 lies at 3 × 583333.33 ps = 1750000 ps; a step rounded once to
    // 583333 ps would give #1749999 instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(VcdTimescaleFor(c.period).text, c.unit);
        VcdCapture capture;
        capture.periodUs = c.period;
        // Bit 0 is low for samples 0 to 2 and rises at sample 3, so its first change line follows
        // that sample's timestamp.
        capture.busA = {0, 0, 0, 1, 1};
        const std::string text = WriteVcd(capture);
        EXPECT_NE(text.find("$timescale " + c.unit + " $end"), std::string::npos);
        EXPECT_NE(text.find("\n" + c.thirdSample + "\n1!\n"), std::string::npos) << text;
    }
}

TEST(Vcd, OnlyChangesFollowTheFirstDumpAndTheLastTimestampEndsTheCapture) {
    VcdCapture c;
    c.periodUs = 2;
    c.busA = {0x01, 0x01, 0x03, 0x03, 0x02};
    // Naming bit 1 is why CLK replaces A1 in the declarations.
    c.names[1] = "CLK";
    // Wire ids run upward from ! with one per bit. Sample 0 is dumped in full, and each later
    // timestamp lists only the wires that changed: bit 1 rises at sample 2 (#4), bit 0 falls at
    // sample 4 (#8), and a bare #10, one period past the last sample, ends the capture.
    EXPECT_EQ(WriteVcd(c), "$version Tralvex $end\n"
                           "$comment sample period 2 us, 5 samples $end\n"
                           "$timescale 1 us $end\n"
                           "$scope module logic $end\n"
                           "$var wire 1 ! A0 $end\n"
                           "$var wire 1 \" CLK $end\n"
                           "$var wire 1 # A2 $end\n"
                           "$var wire 1 $ A3 $end\n"
                           "$var wire 1 % A4 $end\n"
                           "$var wire 1 & A5 $end\n"
                           "$var wire 1 ' A6 $end\n"
                           "$var wire 1 ( A7 $end\n"
                           "$upscope $end\n"
                           "$enddefinitions $end\n"
                           "#0\n$dumpvars\n1!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n$end\n"
                           "#4\n1\"\n"
                           "#8\n0!\n"
                           "#10\n");
}

// As another tool writes it: a timescale over several lines, a later start, a vector, a real
// value, unknown levels and a one-bit wire written as a vector.
TEST(Vcd, FilesOfOtherToolsAreResampledOntoThePeriod) {
    // With a 10 ns unit the dump starts at #100, 1 us; times are taken from there, so #400 is 3 us
    // in.
    const std::string text = "$date today $end\n$version other tool $end\n"
                             "$timescale\n  10ns\n$end\n"
                             "$scope module top $end\n"
                             "$var wire 1 a clk $end\n"
                             "$var wire 8 v data [7:0] $end\n"
                             "$var reg 1 b# enable $end\n"
                             "$var real 64 r level $end\n"
                             "$var wire 1 c bit [3] $end\n"
                             "$upscope $end\n$enddefinitions $end\n"
                             "$comment written for the test $end\n"
                             "#100\n$dumpvars\nxa\nb00000000 v\n0b#\nr0.5 r\nb1 c\n$end\n"
                             "#150\n1a\n" // 0.5 us after the start
                             "#200\n0a\n1b#\nb10101010 v\n"
                             "#210\nzc\n" // 1.1 us
                             "#400\n";    // 3 us: six samples of 0.5 us
    VcdReadLimits limits;
    limits.periodUs = 0.5;
    // The levels x and z read as 0, which is why the first sample is 0x04 while clk is still x.
    const VcdReadResult r = ReadVcd(text, "other.vcd", limits);
    // Only one-bit wires and regs become channels, in declaration order; the 8-bit vector and the
    // real make skipped 2, while the one-bit wire written as b1 still counts.
    EXPECT_EQ(r.wires, 3u);
    EXPECT_EQ(r.skipped, 2u);
    EXPECT_EQ(r.capture.names[0], "clk");
    EXPECT_EQ(r.capture.names[1], "enable");
    EXPECT_EQ(r.capture.names[2], "bit[3]");
    // Sampled at 0.25, 0.75, 1.25, ... us: clk high from 0.5 to 1 us, enable from 1 us, bit 2
    // low from 1.1 us.
    EXPECT_EQ(r.capture.busA, (std::vector<std::uint8_t>{0x04, 0x05, 0x02, 0x02, 0x02, 0x02}));
    // Three wires fit in bus A, so bus B stays empty.
    EXPECT_TRUE(r.capture.busB.empty());

    // Without a period given, the shortest step between two timestamps (0.1 us) is taken.
    const VcdReadResult own = ReadVcd(text, "other.vcd");
    EXPECT_DOUBLE_EQ(own.capture.periodUs, 0.1);
    // 30 samples of 0.1 us cover the 3 us from #100 to #400.
    EXPECT_EQ(own.capture.busA.size(), 30u);
}

TEST(Vcd, LongCapturesAreCutAtTheLimitAndBrokenFilesRefused) {
    VcdCapture c;
    c.periodUs = 1;
    c.busA = pattern(5000, 3);
    VcdReadLimits limits;
    limits.maxSamples = 1000;
    // With maxSamples at 1000 the 5000 samples are not refused: the first 1000 are kept and cut is
    // set.
    const VcdReadResult cut = ReadVcd(WriteVcd(c), "long.vcd", limits);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.capture.busA, std::vector<std::uint8_t>(c.busA.begin(), c.busA.begin() + 1000));

    // A valid head for the cases that fail only after the definitions; tokens may be split by
    // spaces as well as lines.
    const std::string head = "$timescale 1 ns $end $var wire 1 ! a $end $enddefinitions $end ";
    const struct {
        std::string text;
        std::size_t maxBytes;
        std::string reason;
    } cases[] = {
        {"hello world", 1000, "Это не файл VCD: неизвестная запись «hello»."},
        {"$timescale 1 ns $end", 1000, "Это не файл VCD: нет $enddefinitions."},
        {"$timescale 1 ns $end $var wire 8 ! a $end $enddefinitions $end #0", 1000,
         "В файле нет однобитовых сигналов."},
        {"$var wire 1 ! a $end $enddefinitions $end #0 1! #5", 1000, "В файле не задан масштаб времени ($timescale)."},
        {"$timescale 3 ns $end $var wire 1 ! a $end $enddefinitions $end", 1000, "Не понят масштаб времени «3ns»."},
        {head + "#0 1! #10 0! #5 1!", 1000, "Время в файле идет назад (#5)."},
        {head + "#0 1! #1x", 1000, "Это не файл VCD: неверное время «#1x»."},
        {head + "#0 1!", 1000, "Не удалось определить период дискретизации."},
        {head + "#0 q! #10", 1000, "Это не файл VCD: неизвестная запись «q!»."},
        {head + "#0 1! #10 0!", 20, "Файл больше 20 байт."},
    };
    // Each message is a fixed prefix, the file name on its own line, then the reason. A lone
    // timestamp gives no step to find a period from, and the last case is refused only because its
    // text passes maxBytes of 20.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        VcdReadLimits l;
        l.maxBytes = k.maxBytes;
        try {
            ReadVcd(k.text, "bad.vcd", l);
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.what(), "Невозможно открыть выбранный файл:\r\nbad.vcd\r\n" + k.reason);
        }
    }
}

} // namespace
} // namespace tralvex
