/*
 * Tests the text form of a frequency response. ResponseFileText writes the [main] keys in a fixed
 * order with the given decimal separator, and SaveResponseFile and LoadResponseFile carry a record
 * through a file and back. ReadResponseFileText changes only the fields whose keys parse, and it
 * refuses a point count above 99 or below zero with a UserError that leaves the record untouched.
 * Every test starts from sample(), and expectSame compares only the points the record uses.
 */
#include "response_file.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace tralvex {
namespace {

// The gain of 1e-5 and the frequency with 17 significant digits make both the exponent form and
// the writer's shortening to 15 digits show in the expected text.
TFreqResponse sample() {
    TFreqResponse r;
    r.count = 3;
    r.Kmax = 6.021;
    r.Kmin = -100;
    r.Fmax = 20000;
    r.dB = true;
    r.log = false;
    r.points[0] = {1, 0.5};
    r.points[1] = {1234.5678901234567, 1e-5};
    r.points[2] = {20000, 2};
    return r;
}

void expectSame(const TFreqResponse& a, const TFreqResponse& b) {
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.Kmax, b.Kmax);
    EXPECT_EQ(a.Kmin, b.Kmin);
    EXPECT_EQ(a.Fmax, b.Fmax);
    EXPECT_EQ(a.dB, b.dB);
    EXPECT_EQ(a.log, b.log);
    // Only the first a.UsedCount() points are compared; later entries of the fixed array may
    // differ without failing the check.
    for (std::size_t i = 0; i < a.UsedCount(); ++i) {
        EXPECT_EQ(a.points[i].frequency, b.points[i].frequency) << i;
        EXPECT_EQ(a.points[i].gain, b.points[i].gain) << i;
    }
}

std::filesystem::path tempDir() {
    // The folder name joins the process id and the running test's name, so runs and tests never
    // share it; it is emptied first in case an earlier run left it behind.
    auto dir =
        std::filesystem::temp_directory_path() / ("tralvex_response_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ResponseFile, KeysInOrderWithTheGivenSeparator) {
    // The separator replaces the decimal point in every value, and at most 15 significant digits
    // are written, so 1234.5678901234567 comes out as 1234,56789012346.
    EXPECT_EQ(ResponseFileText(sample(), ','), "[main]\n"
                                               "CountPoint=3\n"
                                               "Kmax=6,021\n"
                                               "Kmin=-100\n"
                                               "Fmax=20000\n"
                                               "KdB=1\n"
                                               "Flog=0\n"
                                               "F1=1\n"
                                               "K1=0,5\n"
                                               "F2=1234,56789012346\n"
                                               "K2=1e-05\n"
                                               "F3=20000\n"
                                               "K3=2\n");
    EXPECT_NE(ResponseFileText(sample(), '.').find("K1=0.5\n"), std::string::npos);
}

TEST(ResponseFile, RoundTripThroughAFile) {
    auto dir = tempDir();
    for (char separator : {',', '.'}) {
        TFreqResponse saved = sample();
        saved.points[1].frequency = 1234.56789012346; // 15 significant digits survive exactly
        saved.log = true;
        // Each record is saved and loaded with the same separator, so every value must come back
        // exactly.
        SaveResponseFile(dir / "r.txt", saved, separator);
        TFreqResponse loaded;
        LoadResponseFile(dir / "r.txt", loaded, separator);
        expectSame(loaded, saved);
    }
    // Nothing but the file is left in the folder (it was written through a temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(dir);
}

TEST(ResponseFile, MissingKeysAndBadValuesKeepFields) {
    TFreqResponse r = sample();
    // Only keys that parse change a field: Kmax=1,5, F2=1500 and Flog=1 are taken, while Kmin=abc,
    // the empty K2 and KdB=x leave the sample's values.
    ReadResponseFileText("[main]\nKmax=1,5\nKmin=abc\nF2=1500\nK2=\nFlog=1\nKdB=x\n", r, ',', "f.txt");
    TFreqResponse expected = sample();
    expected.Kmax = 1.5;
    expected.points[1].frequency = 1500;
    expected.log = true;
    expectSame(r, expected);

    // A point is read with either separator; another section is not ours.
    r = sample();
    ReadResponseFileText("[other]\nKmax=9\n[main]\nCountPoint=2\nK1=0.25\nK2=+3,5\n", r, ',', "f.txt");
    // CountPoint=2 comes from [main], and Kmax=9 under [other] is ignored, so Kmax keeps 6.021.
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.Kmax, 6.021);
    EXPECT_EQ(r.points[0].gain, 0.25);
    EXPECT_EQ(r.points[1].gain, 3.5);

    // With a point as the separator, a comma is not a number.
    r = sample();
    ReadResponseFileText("[main]\nK1=0,25\n", r, '.', "f.txt");
    EXPECT_EQ(r.points[0].gain, 0.5);

    // A file that does not exist changes nothing.
    r = sample();
    LoadResponseFile(std::filesystem::temp_directory_path() / "tralvex_no_such_response.txt", r, ',');
    expectSame(r, sample());
}

TEST(ResponseFile, CountOutsideTheRecordIsRefused) {
    // The counts 100 and 256 are too many and -1 is negative; the message repeats each count as it
    // was written.
    for (const char* count : {"100", "256", "-1"}) {
        TFreqResponse r = sample();
        try {
            ReadResponseFileText(std::string("[main]\nCountPoint=") + count + "\nKmax=1\nF1=7\n", r, ',', "big.txt");
            ADD_FAILURE() << count << " accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Файл big.txt не может быть открыт:\r\nв нём задано точек: ") +
                                                 count + ", а частотная характеристика может содержать не более 99.");
        }
        // Kmax=1 and F1=7 follow the bad count, yet the refused text leaves the whole record
        // unchanged.
        expectSame(r, sample());
    }
    // 99 points fit.
    std::ostringstream text;
    text << "[main]\nCountPoint=99\n";
    // Point n gets frequency 10n, so the 99th point, at index 98, is 990.
    for (int n = 1; n <= 99; ++n)
        text << "F" << n << "=" << n * 10 << "\nK" << n << "=1\n";
    TFreqResponse r;
    ReadResponseFileText(text.str(), r, ',', "full.txt");
    EXPECT_EQ(r.count, 99);
    EXPECT_EQ(r.points[98].frequency, 990);
}

} // namespace
} // namespace tralvex
