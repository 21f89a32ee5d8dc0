// The settings file: defaults, stored values applied at the first show, the round trip through
// closing and starting again, the key order of a new file, lines of an existing file kept, and
// the names of the buttons stored values point at.

#include "window_fixture.h"

#include "osc/osc_page.h"
#include "shell/settings_table.h"
#include "speed_button.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace tralvex {
namespace {

using testing::TestWindow;

// A fresh TestWindow started with no settings file written, so every value here is a default that
// later tests compare against: 200 for both volt-div settings, channel setting 3, time-div 100,
// 10-bit ADC, no smoothing on either channel, parameters read before, the first tab, and dialog
// folders under the fixture's folder.
TEST(Settings, WithoutAFileTheDefaultsApply) {
    TestWindow t;
    t.start();
    OscPage* osc = t.window->page<tralvex::OscPage>();
    EXPECT_EQ(osc->voltDivSetting(1), 200);
    EXPECT_EQ(osc->voltDivSetting(2), 200);
    // The stored default 200 presses the button whose name carries "20", the same mapping
    // voltDivButtonName is checked for further down.
    EXPECT_TRUE(t.find<SpeedButton>("spbtOscVoltDiv20Ch1")->isDown());
    EXPECT_EQ(osc->onChSetting(), 3);
    EXPECT_EQ(osc->tagDivSetting(), 100);
    // This checks the label text of the time-div button rather than its pressed state.
    EXPECT_EQ(t.find<SpeedButton>("spbtOscTimeDiv100us")->text(), "0,2мс");
    EXPECT_TRUE(t.action("miAnalog10bit")->isChecked());
    // The menu action and the acquisition flag are checked together, so a default that reaches the
    // menu but not the acquisition settings would fail.
    EXPECT_FALSE(t.window->acquisition().Adc8Bit);
    EXPECT_TRUE(t.action("miEvenningCh1No")->isChecked());
    EXPECT_TRUE(t.action("miEvenningCh2No")->isChecked());
    EXPECT_TRUE(t.action("miAnalogGetParamBefore")->isChecked());
    EXPECT_EQ(t.window->pages()->currentIndex(), 0);
    // Dialog folders end in a slash and sit under t.folder, one subfolder per dialog group,
    // matching the folder rows expected in NewFileHasTheKeysInTableOrder.
    EXPECT_EQ(t.window->dialogFolder("odOpenFlt").toStdString(), (t.folder / "flt/").string());
    EXPECT_EQ(t.window->dialogFolder("sdSaveFileBMP").toStdString(), (t.folder / "data/").string());
    EXPECT_EQ(t.window->dialogFolder("odOpenClbr").toStdString(), (t.folder / "koef/").string());
}

// Each case writes one key under [main], starts a fresh window and checks what was applied. Odd
// values are limited or fall back without being reported: OscOnCh=0 gives 3, LastTs=7 gives tab 3
// and -4 gives tab 0, EvenningCh2=9 selects Max, and OscVoltDivCh1=7 and OscTagDiv=3 keep the
// defaults 200 and 100.
TEST(Settings, StoredValuesAreAppliedAndOddOnesLimited) {
    using Check = std::function<void(TestWindow&)>;
    // Pairing an ini line with its own check lets every case share the same write, start and check
    // loop.
    const struct {
        const char* ini;
        Check check;
    } cases[] = {
        {"OscOnCh=0", [](TestWindow& t) { EXPECT_EQ(t.window->page<tralvex::OscPage>()->onChSetting(), 3); }},
        {"OscOnCh=2",
         [](TestWindow& t) {
             // The channel setting also reaches the acquisition settings: with 2, the ChannelOnA
             // flag is off.
             EXPECT_EQ(t.window->page<tralvex::OscPage>()->onChSetting(), 2);
             EXPECT_FALSE(t.window->acquisition().ChannelOnA);
         }},
        {"LastTs=7", [](TestWindow& t) { EXPECT_EQ(t.window->pages()->currentIndex(), 3); }},
        {"LastTs=-4", [](TestWindow& t) { EXPECT_EQ(t.window->pages()->currentIndex(), 0); }},
        {"EvenningCh1=2", [](TestWindow& t) { EXPECT_TRUE(t.action("miEvenningCh1Middle")->isChecked()); }},
        {"EvenningCh2=9", [](TestWindow& t) { EXPECT_TRUE(t.action("miEvenningCh2Max")->isChecked()); }},
        {"miAnalog10bit=0",
         [](TestWindow& t) {
             // A stored 0 selects the 8-bit action and sets the acquisition flag.
             EXPECT_TRUE(t.action("miAnalog8bit")->isChecked());
             EXPECT_TRUE(t.window->acquisition().Adc8Bit);
             EXPECT_TRUE(t.sim.instrument.adc8Bit()); // the start-up sends the stored width
         }},
        {"miAnalogGetParamBefore=0",
         [](TestWindow& t) { EXPECT_TRUE(t.action("miAnalogGetParamAfter")->isChecked()); }},
        {"OscVoltDivCh2=5", [](TestWindow& t) { EXPECT_TRUE(t.find<SpeedButton>("spbtOscVoltDiv05Ch2")->isDown()); }},
        {"OscVoltDivCh1=7",
         [](TestWindow& t) { EXPECT_EQ(t.window->page<tralvex::OscPage>()->voltDivSetting(1), 200); }},
        {"OscTagDiv=2000", [](TestWindow& t) { EXPECT_TRUE(t.find<SpeedButton>("spbtOscTimeDiv2ms")->isDown()); }},
        {"OscTagDiv=3", [](TestWindow& t) { EXPECT_EQ(t.window->page<tralvex::OscPage>()->tagDivSetting(), 100); }},
        {"sdSaveFileData=/srv/measurements/",
         [](TestWindow& t) { EXPECT_EQ(t.window->dialogFolder("sdSaveFileData"), "/srv/measurements/"); }},
    };
    // A new TestWindow for each case keeps one case's settings file from carrying into the next,
    // and SCOPED_TRACE labels any failure with its ini line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        TestWindow t;
        t.writeSettings(std::string("[main]\n") + c.ini + "\n");
        t.start();
        c.check(t);
        // Limited values must be handled silently, so no error may be collected for any case.
        EXPECT_TRUE(t.errors.empty());
    }
}

// Changes are made through the page's apply setters and the window, close() writes the file, and
// its text seeds a second, fresh window that must restore every value.
TEST(Settings, ClosingWritesWhatTheNextStartRestores) {
    // The written text outlives the inner scope, so the first window is destroyed before the
    // second one starts.
    std::string written;
    {
        TestWindow t;
        t.start();
        OscPage* osc = t.window->page<tralvex::OscPage>();
        osc->applyVoltDivSetting(1, 5);
        osc->applyVoltDivSetting(2, 100);
        osc->applyOnChSetting(1);
        osc->applyTagDivSetting(1000);
        // Only channel 2 gets smoothing 3; channel 1 must come back as 0, which shows the two
        // channels are stored separately.
        osc->applySmoothingSetting(2, 3);
        osc->applyParamBeforeSetting(false);
        // Passing false selects the 8-bit width, which is checked after the restart through the
        // miAnalog8bit action.
        osc->applyAdcWidthSetting(false);
        // A folder with non-ASCII characters checks that the path survives writing and reading
        // unchanged.
        t.window->setDialogFolder("odOpenSound", "/home/user/звуки/");
        t.window->pages()->setCurrentIndex(2);
        // Closing is what writes the settings; readSettings then returns the file's text.
        t.close();
        written = t.readSettings();
    }
    TestWindow t;
    // Writing the captured text before start() means the second window reads exactly what the
    // first one wrote.
    t.writeSettings(written);
    t.start();
    OscPage* osc = t.window->page<tralvex::OscPage>();
    EXPECT_EQ(osc->voltDivSetting(1), 5);
    EXPECT_EQ(osc->voltDivSetting(2), 100);
    EXPECT_EQ(osc->onChSetting(), 1);
    EXPECT_EQ(osc->tagDivSetting(), 1000);
    EXPECT_EQ(osc->smoothingSetting(1), 0);
    EXPECT_EQ(osc->smoothingSetting(2), 3);
    EXPECT_FALSE(osc->paramBeforeSetting());
    EXPECT_TRUE(t.action("miAnalog8bit")->isChecked());
    EXPECT_EQ(t.window->dialogFolder("odOpenSound"), "/home/user/звуки/");
    EXPECT_EQ(t.window->pages()->currentIndex(), 2);
}

// Starting and closing with no file writes one [main] section with every key in table order, with
// folder defaults built from the fixture folder.
TEST(Settings, NewFileHasTheKeysInTableOrder) {
    TestWindow t;
    t.start();
    t.close();
    // Appending an empty component gives root a trailing separator, so root + "flt/" is the same
    // string the first test gets from t.folder / "flt/".
    const std::string root = (t.folder / "").string();
    const std::string expected = "[main]\n"
                                 "odOpenFlt=" +
                                 root +
                                 "flt/\n"
                                 "sdSaveFlt=" +
                                 root +
                                 "flt/\n"
                                 "odOpenLANSetup=" +
                                 root +
                                 "la/\n"
                                 "sdSaveLANSetup=" +
                                 root +
                                 "la/\n"
                                 "odOpenGeneratorData=" +
                                 root +
                                 "gen/\n"
                                 "sdSaveGeneratorData=" +
                                 root +
                                 "gen/\n"
                                 "odOpenSound=" +
                                 root +
                                 "wav/\n"
                                 "sdSaveFileData=" +
                                 root +
                                 "data/\n"
                                 "odOpenFileData=" +
                                 root +
                                 "data/\n"
                                 "sdSaveFileEMF=" +
                                 root +
                                 "data/\n"
                                 "sdSaveFileBMP=" +
                                 root +
                                 "data/\n"
                                 "miAnalog10bit=1\n"
                                 "EvenningCh1=0\n"
                                 "EvenningCh2=0\n"
                                 "miAnalogGetParamBefore=1\n"
                                 "miLANPatch=0\n"
                                 "miLANKeepOUT=1\n"
                                 "miLANStat=0\n"
                                 "a0=Канал A0\n"
                                 "a1=Канал A1\n"
                                 "a2=Канал A2\n"
                                 "a3=Канал A3\n"
                                 "a4=Канал A4\n"
                                 "a5=Канал A5\n"
                                 "a6=Канал A6\n"
                                 "a7=Канал A7\n"
                                 "b0=Канал B0\n"
                                 "b1=Канал B1\n"
                                 "b2=Канал B2\n"
                                 "b3=Канал B3\n"
                                 "b4=Канал B4\n"
                                 "b5=Канал B5\n"
                                 "b6=Канал B6\n"
                                 "b7=Канал B7\n"
                                 "ca0=255\n"
                                 "ca1=255\n"
                                 "ca2=255\n"
                                 "ca3=255\n"
                                 "ca4=255\n"
                                 "ca5=255\n"
                                 "ca6=255\n"
                                 "ca7=255\n"
                                 "cb0=16711680\n"
                                 "cb1=16711680\n"
                                 "cb2=16711680\n"
                                 "cb3=16711680\n"
                                 "cb4=16711680\n"
                                 "cb5=16711680\n"
                                 "cb6=16711680\n"
                                 "cb7=16711680\n"
                                 "OscVoltDivCh1=200\n"
                                 "OscVoltDivCh2=200\n"
                                 "FFTVoltDivCh1=200\n"
                                 "FFTVoltDivCh2=200\n"
                                 "RecVoltDivCh1=200\n"
                                 "RecVoltDivCh2=200\n"
                                 "OscOnCh=3\n"
                                 "FFTOnCh=3\n"
                                 "RecOnCh=3\n"
                                 "LanRegim=0\n"
                                 "OscTagDiv=100\n"
                                 "FFTTagDiv=10000\n"
                                 "RecTagDiv=1\n"
                                 "LANTagDiv=0\n"
                                 "LastTs=0\n";
    // The whole text is compared, so any change in key order, an added key or a different value
    // format fails here.
    EXPECT_EQ(t.readSettings(), expected);
}

// The file has a comment line, keys out of table order and a second section. After close, those
// lines stay where they were, only LastTs changes from 1 to 3, and keys the file lacked are added.
TEST(Settings, AnExistingFileKeepsItsOtherLines) {
    TestWindow t;
    t.writeSettings("; hand-written\n[main]\nFFTTagDiv=5000\nLastTs=1\nOscOnCh=2\n[other]\nx=y\n");
    t.start();
    t.window->pages()->setCurrentIndex(3);
    t.close();
    const std::string text = t.readSettings();
    // rfind with position 0 returns 0 only when the text starts with this prefix, so the head of
    // the file must be unchanged apart from LastTs.
    EXPECT_EQ(text.rfind("; hand-written\n[main]\nFFTTagDiv=5000\nLastTs=3\nOscOnCh=2\n", 0), 0u) << text;
    EXPECT_NE(text.find("[other]\nx=y\n"), std::string::npos) << text;
    // A key absent from the original file is still written, without a fixed position.
    EXPECT_NE(text.find("OscVoltDivCh1=200\n"), std::string::npos) << text;
}

// A directory created at the settings path makes the write fail. close() must then report exactly
// one error, and that error must name the file.
TEST(Settings, AFileThatCannotBeWrittenIsReported) {
    TestWindow t;
    t.start();
    std::filesystem::create_directory(t.settingsPath()); // a folder where the file should be
    t.close();
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find("tralvex.ini"), std::string::npos) << t.errors[0];
}

// The table orders rows by their place in the known key list, not by the order add() is called.
// Unknown or duplicate keys throw logic_error.
TEST(Settings, TableRowsFollowTheFileOrderWhoeverAddsThem) {
    SettingsTable table;
    // The rows have empty read and write callbacks, because only the key decides the order.
    auto row = [](const char* key) { return SettingsRow{key, [](const IniFile&) {}, [](IniFile&) {}}; };
    table.add(row("LastTs"));
    table.add(row("odOpenFlt"));
    table.add(row("FFTTagDiv"));
    table.add(row("a3"));
    // This is the same relative order as in the new-file test: odOpenFlt, a3, FFTTagDiv, then
    // LastTs.
    EXPECT_EQ(table.keys(), (std::vector<std::string>{"odOpenFlt", "a3", "FFTTagDiv", "LastTs"}));
    EXPECT_THROW(table.add(row("NoSuchKey")), std::logic_error);
    EXPECT_THROW(table.add(row("LastTs")), std::logic_error);
}

// Volt-div names take the stored value divided by ten, with a leading zero below 1: 200 gives 20,
// 50 gives 5, 5 gives 05 and 1 gives 01.
TEST(Settings, ButtonNamesFromStoredValues) {
    EXPECT_EQ(voltDivButtonName("spbtOscVoltDiv", 200, "Ch1"), "spbtOscVoltDiv20Ch1");
    EXPECT_EQ(voltDivButtonName("spbtOscVoltDiv", 50, "Ch1"), "spbtOscVoltDiv5Ch1");
    EXPECT_EQ(voltDivButtonName("spbtOscVoltDiv", 5, "Ch2"), "spbtOscVoltDiv05Ch2");
    EXPECT_EQ(voltDivButtonName("spbtFFTVoltDiv", 1, "Ch1"), "spbtFFTVoltDiv01Ch1");
    EXPECT_EQ(voltDivButtonName("spbtRecVoltDiv", 25, "Ch1"), "spbtRecVoltDiv2.5Ch1"); // names no button
    // voltDivSettingValue divides by 100: 500 gives 5 and 20000 gives 200.
    EXPECT_EQ(voltDivSettingValue(500), 5);
    EXPECT_EQ(voltDivSettingValue(20000), 200);

    // Time-div names depend on the page. Oscilloscope values read as microseconds until 1000,
    // which becomes 1ms, and 10000 becomes 10ms. Spectrum 10000 becomes 10K. Recorder values step
    // by 10 ms (1 is 10ms, 100 is 1s). Logic 0 gives 05us.
    const struct {
        TimeDivPage page;
        long long v;
        const char* name;
    } cases[] = {
        {TimeDivPage::Oscilloscope, 5, "spbtOscTimeDiv5us"},
        {TimeDivPage::Oscilloscope, 500, "spbtOscTimeDiv500us"},
        {TimeDivPage::Oscilloscope, 1000, "spbtOscTimeDiv1ms"},
        {TimeDivPage::Oscilloscope, 10000, "spbtOscTimeDiv10ms"},
        {TimeDivPage::Spectrum, 500, "spbtFFT_F500"},
        {TimeDivPage::Spectrum, 10000, "spbtFFT_F10K"},
        {TimeDivPage::Recorder, 1, "spbtRecTimeDiv10ms"},
        {TimeDivPage::Recorder, 50, "spbtRecTimeDiv500ms"},
        {TimeDivPage::Recorder, 100, "spbtRecTimeDiv1s"},
        {TimeDivPage::Logic, 0, "spbtLANTimeDiv05us"},
        {TimeDivPage::Logic, 2, "spbtLANTimeDiv2us"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeDivButtonName(c.page, c.v), c.name);
}

// When the executable's folder exists, settings, the dialogs root and help all sit beside it. For
// a folder that does not exist, settings move under XDG_CONFIG_HOME/tralvex and dialogs under the
// home folder's tralvex, while help is still placed beside the given folder.
TEST(Settings, FoldersOfAPortableInstallOrOfTheUser) {
    // QTemporaryDir removes both folders when the test ends.
    QTemporaryDir exe, config;
    const std::filesystem::path exeDir = exe.path().toStdString();
    AppFolders portable = resolveAppFolders(exeDir);
    EXPECT_EQ(portable.settingsFile, exeDir / "tralvex.ini");
    EXPECT_EQ(portable.dialogsRoot, exeDir);
    EXPECT_EQ(portable.helpFile, exeDir / "help" / "index.html");

    // A folder that cannot be written to (here: one that does not exist).
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Pointing XDG_CONFIG_HOME at the temporary folder makes the resolved settings path
    // predictable.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    AppFolders installed = resolveAppFolders(exeDir / "missing");
    EXPECT_EQ(installed.settingsFile, std::filesystem::path(config.path().toStdString()) / "tralvex" / "tralvex.ini");
    EXPECT_EQ(installed.dialogsRoot, std::filesystem::path(QDir::homePath().toStdString()) / "tralvex");
    EXPECT_EQ(installed.helpFile, exeDir / "missing" / "help" / "index.html");
    // Only EXPECT checks come before this line, so a failure cannot skip restoring the previous
    // environment value.
    qputenv("XDG_CONFIG_HOME", previous);
}

// The help beside the executable wins (a build tree); an installed prefix keeps it under
// share/tralvex/help, and then the settings leave bin/ even when it is writable (run by root).
TEST(Settings, HelpBesideTheExecutableOrUnderTheInstalledPrefix) {
    QTemporaryDir prefix, config;
    const std::filesystem::path root = prefix.path().toStdString(), bin = root / "bin";
    const std::filesystem::path beside = bin / "help" / "index.html";
    const std::filesystem::path shared = root / "share" / "tralvex" / "help" / "index.html";
    // touch creates the parent folders and then a small file, so lookups see a real file.
    const auto touch = [](const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "<html></html>";
    };
    std::filesystem::create_directories(bin);
    EXPECT_EQ(findHelpFile(bin), beside); // neither: the message names the place beside

    // With help only under share, findHelpFile picks the installed prefix.
    touch(shared);
    EXPECT_EQ(findHelpFile(bin), shared);
    // A trailing slash on the bin folder resolves to the same shared path.
    EXPECT_EQ(findHelpFile(std::filesystem::path(bin.string() + "/")), shared);
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Here bin exists and can be written, yet help under share sends the settings to the config
    // folder.
    const AppFolders installed = resolveAppFolders(bin);
    EXPECT_EQ(installed.helpFile, shared);
    EXPECT_EQ(installed.settingsFile, std::filesystem::path(config.path().toStdString()) / "tralvex" / "tralvex.ini");
    qputenv("XDG_CONFIG_HOME", previous);

    // Once help also exists beside the executable, it wins, and the settings return to bin.
    touch(beside);
    EXPECT_EQ(findHelpFile(bin), beside);
    EXPECT_EQ(resolveAppFolders(bin).settingsFile, bin / "tralvex.ini");
}

} // namespace
} // namespace tralvex
