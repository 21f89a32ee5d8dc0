/*
 * Tests saving and loading channel names and colours through an ini-style file, and the key names
 * written to the settings file. The fixture gives each file test an empty temporary folder.
 * SaveChannelSetup must keep lines it does not own, while LoadChannelSetup and ReadChannelSettings
 * fill a ChannelSetup whose entries 8–15 are bus B channels 0–7.
 */
#include "channel_setup.h"
#include "ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tralvex::logic {
namespace {

namespace fs = std::filesystem;

class ChannelSetupFile : public ::testing::Test {
protected:
    fs::path dir = fs::path(::testing::TempDir()) / "tralvex_channel_setup";
    void SetUp() override {
        // Removing the folder first keeps files from an earlier run out of the test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ChannelSetupFile, RoundTripKeepsNamesColoursAndForeignLines) {
    fs::path file = dir / "setup.txt";
    // The file starts with a comment line, a foreign key in [main] and a second section. Saving
    // must keep all of these while it replaces name3.
    std::ofstream(file) << "; written by hand\n[main]\nname3=old\nextra=kept\n[other]\nx=1\n";
    ChannelSetup setup;
    setup.LANChannelNames[3] = "SDA шины";
    setup.LANChannelNames[15] = "Строб = 1";
    setup.colours[3] = 0x0000FF00;
    // A value with the high bit set is stored as a negative int32 and must load back equal.
    setup.colours[9] = static_cast<std::int32_t>(0x80000005); // a system colour
    SaveChannelSetup(file, setup);

    IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.value("main", "extra"), "kept");
    EXPECT_EQ(ini.value("other", "x"), "1");
    // Colours are written as decimal, so 0x0000FF00 becomes 65280.
    EXPECT_EQ(ini.value("main", "color3"), "65280");

    ChannelSetup loaded;
    LoadChannelSetup(file, loaded);
    EXPECT_EQ(loaded.LANChannelNames, setup.LANChannelNames);
    EXPECT_EQ(loaded.colours, setup.colours);
}

TEST_F(ChannelSetupFile, MissingOrBadKeysKeepTheCurrentValues) {
    fs::path file = dir / "part.txt";
    // The file names only channel 0. color1 is not a number, so channel 1 keeps its default red,
    // and untouched entries such as 12 keep their defaults.
    std::ofstream(file) << "[main]\nname0=CLK\ncolor1=blue\ncolor2=255\n";
    ChannelSetup setup;
    setup.LANChannelNames[1] = "Мой";
    LoadChannelSetup(file, setup);
    EXPECT_EQ(setup.LANChannelNames[0], "CLK");
    EXPECT_EQ(setup.LANChannelNames[1], "Мой");
    EXPECT_EQ(setup.colours[1], kColourRed);
    EXPECT_EQ(setup.colours[2], kColourRed);
    EXPECT_EQ(setup.LANChannelNames[12], "Канал B4");
    EXPECT_EQ(setup.colours[12], kColourBlue);
}

TEST(ChannelSettings, KeysOfTheSettingsFile) {
    ChannelSetup setup;
    setup.LANChannelNames[8] = "MISO";
    setup.colours[8] = 123;
    IniFile ini;
    WriteChannelSettings(ini, setup);
    // Entry 8 is written under the bus B keys: b0 for the name and cb0 for the colour. Entry 7
    // keeps its default name under a7.
    EXPECT_EQ(ini.value("main", "b0"), "MISO");
    EXPECT_EQ(ini.value("main", "cb0"), "123");
    EXPECT_EQ(ini.value("main", "a7"), "Канал A7");
    ChannelSetup back;
    ReadChannelSettings(ini, back);
    EXPECT_EQ(back.LANChannelNames[8], "MISO");
    EXPECT_EQ(back.colours[8], 123);
}

} // namespace
} // namespace tralvex::logic
