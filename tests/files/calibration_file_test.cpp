/*
 * Round-trips calibration tables through SaveCalibrationFile and LoadCalibrationFile in a
 * per-process temporary folder, checking the exact text written under [main]: the numbered uiz/ue
 * pairs, the four coefficient texts and a count. The fixture creates the folder before each test
 * and removes it afterwards. Hand-written files are put in place with WriteFileAtomically, so
 * loading is also tested on layouts that saving never produces.
 */
#include "atomic_write.h"
#include "calibration_file.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace tralvex {
namespace {

namespace fs = std::filesystem;

class CalibrationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side from sharing one folder.
        dir_ = fs::temp_directory_path() / ("tralvex_calibration_file_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(CalibrationFileTest, WritesTheKeysInOrderWithTheTextsAsTypedAndReadsThemBack) {
    CalibrationFileData data;
    // Comma and point decimals are mixed to show that the texts are stored as typed and never
    // reparsed as numbers.
    data.rows = {{"-15,02", "-15"}, {"0,5", "0.5"}, {"14,97", "15"}};
    data.u0 = "22,8748891964313";
    data.u0_ = "22,9";
    data.k = "0,00071381527528063";
    data.k_ = "0,0007125";
    const fs::path file = dir_ / "table.txt";
    SaveCalibrationFile(file, data);

    // Row r is written as uiz<r+1> and ue<r+1>, so the three rows become keys 1 to 3, and in a new
    // file count comes last, after the coefficients.
    EXPECT_EQ(ReadWholeFile(file), "[main]\n"
                                   "uiz1=-15,02\nue1=-15\nuiz2=0,5\nue2=0.5\nuiz3=14,97\nue3=15\n"
                                   "u0=22,8748891964313\nu0_=22,9\nk=0,00071381527528063\nk_=0,0007125\n"
                                   "count=3\n");

    const CalibrationFileData back = LoadCalibrationFile(file);
    ASSERT_EQ(back.rows.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(back.rows[r].measured, data.rows[r].measured);
        EXPECT_EQ(back.rows[r].reference, data.rows[r].reference);
    }
    EXPECT_EQ(back.u0, data.u0);
    EXPECT_EQ(back.u0_, data.u0_);
    EXPECT_EQ(back.k, data.k);
    EXPECT_EQ(back.k_, data.k_);
}

TEST_F(CalibrationFileTest, MissingKeysReadAsEmptyRowsAndUntouchedEdits) {
    const fs::path file = dir_ / "hand.txt";
    // Section and key names match regardless of case, so [MAIN] and COUNT are found. The count of
    // 2 sizes the rows, and each row takes whichever of its two keys exists, with empty text for
    // the other.
    WriteFileAtomically(file, "[MAIN]\nCOUNT=2\nuiz1=1,5\nue2=3\nk=0,0007\n");
    const CalibrationFileData data = LoadCalibrationFile(file);
    ASSERT_EQ(data.rows.size(), 2u);
    EXPECT_EQ(data.rows[0].measured, "1,5");
    EXPECT_EQ(data.rows[0].reference, "");
    EXPECT_EQ(data.rows[1].measured, "");
    EXPECT_EQ(data.rows[1].reference, "3");
    EXPECT_EQ(data.k, "0,0007");
    EXPECT_FALSE(data.u0.has_value());
    EXPECT_FALSE(data.k_.has_value());

    WriteFileAtomically(file, "[main]\nuiz1=1\n");
    EXPECT_TRUE(LoadCalibrationFile(file).rows.empty()); // no count: no rows
}

TEST_F(CalibrationFileTest, OverwritingKeepsTheFilesOtherLines) {
    const fs::path file = dir_ / "old.txt";
    // Keys already present are rewritten where they stand and new ones are appended, so the
    // comment line stays first and uiz2/ue2 remain as stale lines. The count of 1, written in
    // place, keeps the reload at one row.
    WriteFileAtomically(file, "; bench 3\n[main]\nuiz1=9\nue1=9\nuiz2=8\nue2=8\ncount=2\n");
    CalibrationFileData data;
    data.rows = {{"1", "2"}};
    data.u0 = "0";
    data.u0_ = "0";
    data.k = "1";
    data.k_ = "1";
    SaveCalibrationFile(file, data);
    EXPECT_EQ(ReadWholeFile(file),
              "; bench 3\n[main]\nuiz1=1\nue1=2\nuiz2=8\nue2=8\ncount=1\nu0=0\nu0_=0\nk=1\nk_=1\n");
    EXPECT_EQ(LoadCalibrationFile(file).rows.size(), 1u);
}

TEST_F(CalibrationFileTest, AFileThatCannotBeReadIsRefused) {
    EXPECT_THROW(LoadCalibrationFile(dir_ / "missing.txt"), UserError);
}

} // namespace
} // namespace tralvex
