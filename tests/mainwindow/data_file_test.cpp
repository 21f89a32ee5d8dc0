// Measurement data files through the main window: each analogue page saved and opened again in
// a fresh window, files that are refused, saving with nothing to save, the question before a file
// is replaced, and where the dialogs start.

#include "lan_test_window.h"

#include "chart.h"
#include "chart_series.h"
#include "cli_run.h"
#include "csv_export.h"
#include "data_file.h"
#include "fft/fft_page.h"
#include "lane_chart.h"
#include "osc/osc_page.h"
#include "rec/rec_page.h"
#include "speed_button.h"
#include "user_error.h"
#include "vcd_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace tralvex {
namespace {

using testing::TestWindow;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so the tests can check the saved kind byte and the file sizes
// directly.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

SpeedButton* button(const TestWindow& t, const char* name) {
    // Records a failure naming the button when the window has no button of that name.
    auto* b = t.find<SpeedButton>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

bool waitFor(const std::function<bool()>& condition) {
    // Runs the Qt event loop until the condition holds or 20 seconds pass; measurements end
    // through queued events, which a plain loop would never process.
    return QTest::qWaitFor(condition, 20000);
}

// One measurement of the page with the run button `run`, drawn.
void measure(TestWindow& t, MainPage* page, const char* run) {
    button(t, run)->click();
    // All three must hold: the page has stopped, the run button is usable again and a frame is
    // there, so the next step never reads a half-finished page.
    EXPECT_TRUE(waitFor([&] { return !page->isMeasuring() && button(t, run)->isEnabled() && page->hasData(); }));
}

// Joins the x then the y values of the series at first and first + 1, so one vector comparison
// covers both traces.
std::vector<double> traces(const Chart* chart, int first) {
    std::vector<double> values;
    for (int s = first; s < first + 2; ++s) {
        const Series* series = chart->series(s);
        for (const auto& v : {series->xValues(), series->yValues()})
            values.insert(values.end(), v.begin(), v.end());
    }
    return values;
}

// Flattens both recorder channels as count, period, then every value; the counts keep two records
// with different splits from comparing equal.
std::vector<double> records(const RecPage* rec) {
    std::vector<double> values;
    for (int channel : {1, 2}) {
        const RecorderRecord& r = rec->record(channel);
        values.push_back(static_cast<double>(r.count()));
        values.push_back(r.period());
        for (std::size_t i = 0; i < r.count(); ++i)
            values.push_back(r.value(i));
    }
    return values;
}

// Records six seconds of instrument time with the recorder's auto-stop.
void record(TestWindow& t) {
    t.find<QCheckBox>("cbRecAvtoStop")->setChecked(true);
    t.find<QLineEdit>("edRecAvtoStopTime")->setText("6");
    t.find<QComboBox>("cbRecAvtoStopTimeDimersion")->setCurrentIndex(0);
    auto* rec = t.window->page<RecPage>();
    button(t, "spbtRecRun")->click();
    // Waits for the auto-stop to end the recording, then requires more than 100 points on channel
    // 1 so the saved file holds real data.
    EXPECT_TRUE(waitFor([rec] { return !rec->isRecording(); }));
    EXPECT_GT(rec->record(1).count(), 100u);
}

// One analogue page's round trip: index is its tab, tenBit picks the ADC width menu item, buttons
// are clicked before measuring, and upAfterOpening lists which of them must be up after the file
// opens.
struct PageCase {
    const char* name;
    int index;
    bool tenBit;
    // Clicked before the measurement; the file brings them back down (channel buttons toggle).
    std::vector<const char*> buttons;
    std::vector<const char*> upAfterOpening;
    std::function<void(TestWindow&)> measure;
    std::function<std::vector<double>(TestWindow&)> shown;
};

// Cases 0 and 1 are reused by later tests to measure and read back the oscilloscope and spectrum
// pages.
const PageCase kPageCases[] = {
    {"oscilloscope",
     0,
     false,
     {"spbtOscVoltDiv2Ch1", "spbtOscVoltDiv05Ch2", "spbtOscTimeDiv200us"},
     {},
     [](TestWindow& t) { measure(t, t.window->page<OscPage>(), "spbtOscRunSingle"); },
     [](TestWindow& t) { return traces(t.window->page<OscPage>()->chart(), 0); }},
    {"spectrum",
     1,
     true,
     {"spbtFFTVoltDiv5Ch1", "spbtFFTVoltDiv1Ch2", "spbtFFT_F20K", "sbFFTOnCh2"},
     {"sbFFTOnCh2"},
     [](TestWindow& t) { measure(t, t.window->page<FftPage>(), "spbtFFTRunSingle"); },
     [](TestWindow& t) { return traces(t.window->page<FftPage>()->chart(), 0); }},
    {"recorder",
     2,
     true,
     {"spbtRecVoltDiv1Ch1", "spbtRecVoltDiv02Ch2", "spbtRecTimeDiv20ms"},
     {},
     record,
     [](TestWindow& t) { return records(t.window->page<RecPage>()); }},
    // Channel B switched on after recording channel A alone has no points to store.
    {"recorder, channel B without points",
     2,
     true,
     {"sbRecOnCh2"},
     {"sbRecOnCh2"},
     [](TestWindow& t) {
         // Records with channel B off after the earlier click on sbRecOnCh2, then clicks it again
         // so B is on without points; the case expects that button up after opening.
         record(t);
         button(t, "sbRecOnCh2")->click();
     },
     [](TestWindow& t) { return records(t.window->page<RecPage>()); }},
};

TEST(DataFileCommands, EachAnaloguePageComesBackInAFreshWindowWithItsButtonsAndTraces) {
    QTemporaryDir files;
    for (const PageCase& c : kPageCases) {
        SCOPED_TRACE(c.name);
        // Each case saves from its own window and opens in a fresh one, so nothing carries over
        // except through the file.
        TestWindow saved;
        saved.start();
        saved.window->pages()->setCurrentIndex(c.index);
        saved.action(c.tenBit ? "miAnalog10bit" : "miAnalog8bit")->trigger();
        for (const char* name : c.buttons)
            button(saved, name)->click();
        c.measure(saved);
        const std::vector<double> before = c.shown(saved);
        ASSERT_FALSE(before.empty());

        const QString name = files.filePath(QString::fromLatin1(c.name));
        testing::keepScreenshot(saved.window.get(), QString::fromLatin1(c.name) + " saved.png");
        ASSERT_TRUE(saved.window->saveDataFile(name));
        // saveDataFile appended .dat to the plain name, and the file's first byte must equal the
        // page's data file kind.
        const QString file = name + ".dat"; // the extension is added
        EXPECT_EQ(static_cast<std::uint8_t>(fileBytes(file.toStdString()).at(0)),
                  static_cast<int>(saved.window->pageList()[static_cast<std::size_t>(c.index)]->dataFileKind()));

        TestWindow fresh;
        fresh.start();
        // Starts the fresh window on another analogue page and with the other ADC width, so
        // opening must switch both.
        fresh.window->pages()->setCurrentIndex((c.index + 1) % 3);
        fresh.action(c.tenBit ? "miAnalog8bit" : "miAnalog10bit")->trigger();
        fresh.window->openDataFile(file);
        EXPECT_EQ(fresh.window->pages()->currentIndex(), c.index);
        EXPECT_EQ(fresh.action("miAnalog10bit")->isChecked(), c.tenBit);
        for (const char* b : c.buttons) {
            // A button named in upAfterOpening must be up; every other clicked button must come
            // back down.
            const bool up = std::find(c.upAfterOpening.begin(), c.upAfterOpening.end(), std::string_view(b)) !=
                            c.upAfterOpening.end();
            EXPECT_EQ(button(fresh, b)->isDown(), !up) << b;
        }
        // Exact comparison of every double: opening must reproduce the drawn values bit for bit.
        EXPECT_EQ(c.shown(fresh), before);
        EXPECT_TRUE(fresh.errors.empty());
        testing::keepScreenshot(fresh.window.get(), QString::fromLatin1(c.name) + " opened.png");
    }
}

// The buses and counts a logic file restores, and what the page draws from them.
struct LogicShown {
    std::vector<std::uint8_t> busA, busB;
    double period;
    bool operator==(const LogicShown&) const = default;
};

// Copies only the first BusASampleCount and BusBSampleCount samples, so whatever lies past the
// counts in the buffers is ignored.
LogicShown logicShown(const testing::LanWindow& w) {
    const logic::LogicState& s = w.state();
    const auto a = s.BusASamples.begin();
    const auto b = s.BusBSamples.begin();
    return {{a, a + static_cast<std::ptrdiff_t>(s.BusASampleCount)},
            {b, b + static_cast<std::ptrdiff_t>(s.BusBSampleCount)},
            s.LogicSamplePeriod};
}

TEST(DataFileCommands, TheLogicPageComesBackInBothModesAndKeepsTheGeneratorPattern) {
    QTemporaryDir files;
    for (const char* mode : {"spbtLANModeBusA", "spbtLANModeBusG"}) {
        SCOPED_TRACE(mode);
        testing::LanWindow saved;
        // Clicks only when the mode is not already selected.
        if (!saved.button(mode)->isDown())
            saved.click(mode);
        saved.click("spbtLANTimeDiv10us");
        saved.run();
        const LogicShown before = logicShown(saved);
        ASSERT_GT(before.busA.size(), 0u);
        const QString file = files.filePath(QString::fromLatin1(mode) + ".dat");
        testing::keepScreenshot(saved.window.get(), QString::fromLatin1(mode) + " saved.png");
        ASSERT_TRUE(saved.window->saveDataFile(file));
        const bool twoBuses = std::string_view(mode) == "spbtLANModeBusA";
        // Twelve header bytes plus one byte per sample for each stored bus; bus A mode stores two
        // buses, bus G mode one.
        EXPECT_EQ(fileBytes(file.toStdString()).size(), 12u + before.busA.size() * (twoBuses ? 2 : 1));

        testing::LanWindow fresh;
        ASSERT_TRUE(fresh.button("spbtLANModeBusG")->isDown());
        // Marks bus B so the test can see whether opening a one-bus file leaves the window's own
        // generator pattern alone.
        fresh.state().BusBSamples[5] = 0xA5; // a generator pattern of its own
        fresh.window->pages()->setCurrentIndex(0);
        fresh.window->openDataFile(file);
        // Opening switches from the oscilloscope to the logic page at index 3.
        EXPECT_EQ(fresh.window->pages()->currentIndex(), 3);
        EXPECT_TRUE(fresh.button(mode)->isDown());
        EXPECT_TRUE(fresh.button("spbtLANTimeDiv10us")->isDown());
        const LogicShown after = logicShown(fresh);
        EXPECT_EQ(after.busA, before.busA);
        // The restored period is the 10 µs that was selected when the file was saved.
        EXPECT_DOUBLE_EQ(after.period, 10.0);
        if (twoBuses)
            EXPECT_EQ(after.busB, before.busB);
        else
            EXPECT_EQ(fresh.state().BusBSamples[5], 0xA5);
        // The chart's main A trace holds one point per restored sample.
        EXPECT_EQ(fresh.lan->chart()->trace(LaneChart::MainA).count, before.busA.size());
        EXPECT_TRUE(fresh.errors.empty());
        testing::keepScreenshot(fresh.window.get(), QString::fromLatin1(mode) + " opened.png");
    }
}

TEST(DataFileCommands, ExportsAreReadBackAsTheyWereShown) {
    QTemporaryDir files;
    testing::LanWindow t;
    t.click("spbtLANModeBusA");
    t.click("spbtLANTimeDiv10us");
    t.run();
    const LogicShown logic = logicShown(t);
    // The logic page exports VCD and appends .vcd to a name without an extension; the menu item's
    // text names the format of the current page.
    const QString vcd = t.window->exportDataFile(files.filePath("bus"));
    ASSERT_EQ(vcd, files.filePath("bus.vcd"));
    EXPECT_EQ(t.action("miFileExport")->text(), "&Экспорт в VCD…");
    // Reading the export back must give the same buses, the 10 µs period and the wire name built
    // from channel 0's name.
    const VcdReadResult read = ReadVcd(fileBytes(vcd.toStdString()), "bus.vcd");
    EXPECT_EQ(read.capture.busA, logic.busA);
    EXPECT_EQ(read.capture.busB, logic.busB);
    EXPECT_DOUBLE_EQ(read.capture.periodUs, 10.0);
    EXPECT_EQ(read.capture.names[0], VcdWireName(0, t.lan->channelNames().LANChannelNames[0]));

    t.window->pages()->setCurrentIndex(0);
    EXPECT_EQ(t.action("miFileExport")->text(), "&Экспорт в CSV…");
    kPageCases[0].measure(t);
    auto* osc = t.window->page<OscPage>();
    // A name already containing .csv in any letter case is kept as given.
    const QString csv = t.window->exportDataFile(files.filePath("frame.CSV.txt"));
    EXPECT_EQ(csv, files.filePath("frame.CSV.txt")); // ".csv" anywhere: no extension added
    const CsvTable table = ParseCsv(fileBytes(csv.toStdString()));
    EXPECT_EQ(table.header, (std::vector<std::string>{"time_s", "A_V", "B_V"}));
    ASSERT_EQ(table.columns.size(), 3u);
    // One row per captured sample, and the second time value equals the capture period.
    ASSERT_EQ(table.columns[0].size(), osc->captureLatch().CaptureCount);
    EXPECT_DOUBLE_EQ(table.columns[0][1], osc->captureLatch().CapturePeriod);
    const Series* traceA = osc->chart()->series(0);
    // Compared within 1e-9 because the CSV holds the values as text.
    EXPECT_NEAR(table.columns[1][10], traceA->yValues()[10], 1e-9);

    // The recorder exports its points at the point period; nothing recorded, nothing written.
    t.window->pages()->setCurrentIndex(2);
    // The recorder has recorded nothing in this window, so the export is refused with the no-data
    // message and no file is created.
    try {
        t.window->exportDataFile(files.filePath("empty"));
        ADD_FAILURE() << "exported";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "Нет данных для сохранения.");
    }
    EXPECT_FALSE(QFileInfo::exists(files.filePath("empty.csv")));
    // The refusal reaches the caller as an exception and adds nothing to the window's error list.
    EXPECT_TRUE(t.errors.empty());
}

// What tralvex-cli writes with --output x.dat opens on its page as if the page had measured it.
TEST(DataFileCommands, FilesWrittenByTheCommandLineOpenOnTheirPages) {
    QTemporaryDir files;
    const struct {
        std::vector<std::string> args;
        int page;
        const char* timeButton;
    } cases[] = {
        {{"osc", "--channels", "AB", "--tag", "100", "--range-a", "5000"}, 0, "spbtOscTimeDiv100us"},
        {{"fft", "--channels", "A", "--rate", "10000"}, 1, "spbtFFT_F10K"},
        {{"rec", "--tag", "100", "--seconds", "3"}, 2, "spbtRecTimeDiv1s"},
        {{"logic", "--mode", "16", "--period", "10"}, 3, "spbtLANTimeDiv10us"},
    };
    testing::TestWindow t;
    t.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Each command writes to a file named after its subcommand.
        const std::string file = files.filePath(QString::fromStdString(c.args.front()) + ".dat").toStdString();
        // The command line is the two simulator flags, then the subcommand with its arguments,
        // then --output; a nonzero result prints what the command wrote to its error stream.
        std::vector<std::string> args{"--simulator", "--clock=instant"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--output", file});
        std::ostringstream out, err;
        ASSERT_EQ(cli::RunCli(args, out, err, nullptr), 0) << err.str();

        // Starts on the next of the four pages, so opening must switch to the page the file
        // belongs to.
        t.window->pages()->setCurrentIndex((c.page + 1) % 4);
        t.window->openDataFile(QString::fromStdString(file));
        EXPECT_EQ(t.window->pages()->currentIndex(), c.page);
        EXPECT_TRUE(t.window->pageList()[static_cast<std::size_t>(c.page)]->hasData());
        // The time or rate button matching the command's argument must be down, as if the page
        // itself had measured with it.
        EXPECT_TRUE(button(t, c.timeButton)->isDown());
        EXPECT_TRUE(t.errors.empty());
    }
}

TEST(DataFileCommands, TheOscilloscopeSavesItsOwnFrameAfterAnotherPageMeasured) {
    QTemporaryDir files;
    TestWindow t;
    t.start();
    kPageCases[0].measure(t);
    const std::vector<double> oscTraces = kPageCases[0].shown(t);
    t.window->pages()->setCurrentIndex(1);
    kPageCases[1].measure(t); // captures into the volts arrays the pages share
    t.window->pages()->setCurrentIndex(0);
    const QString file = files.filePath("osc.dat");
    // Saved with the oscilloscope current after the spectrum measured; opening must give back the
    // oscilloscope traces from before, not the spectrum's data.
    ASSERT_TRUE(t.window->saveDataFile(file));

    TestWindow fresh;
    fresh.start();
    fresh.window->openDataFile(file);
    EXPECT_EQ(kPageCases[0].shown(fresh), oscTraces);
}

TEST(DataFileCommands, ARefusedFileChangesNothing) {
    QTemporaryDir files;
    TestWindow t;
    t.start();
    button(t, "spbtOscVoltDiv1Ch1")->click();
    kPageCases[0].measure(t);
    const QString good = files.filePath("good.dat");
    ASSERT_TRUE(t.window->saveDataFile(good));
    // The good file's bytes are the base for the broken variants, and the later measurement at the
    // 5 V button is what every refusal must leave in place.
    const std::string bytes = fileBytes(good.toStdString());
    button(t, "spbtOscVoltDiv5Ch1")->click();
    kPageCases[0].measure(t);
    const std::vector<double> shown = kPageCases[0].shown(t);

    std::string unknownKind = bytes;
    // Byte 0 holds the page kind, as the round-trip test checks, and this value is not one the
    // window accepts.
    unknownKind[0] = '\x01';
    std::string oscTagWithoutButton = bytes;
    // Bytes 8 to 11 hold the Tag as a little-endian 32-bit value, replaced here by one with no
    // matching button.
    oscTagWithoutButton.replace(8, 4, std::string("\x7B\0\0\0", 4)); // 123
    std::string spectrumTagWithoutButton = bytes;
    // Changes the kind byte as well, so the tag without a button is checked on the spectrum's
    // side.
    spectrumTagWithoutButton[0] = '\xE2';
    spectrumTagWithoutButton.replace(8, 4, std::string("\x2C\x01\0\0", 4)); // 300
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"unknown kind", unknownKind},
        {"cut short", bytes.substr(0, bytes.size() - 100)},
        {"oscilloscope Tag without a button", oscTagWithoutButton},
        {"spectrum Tag without a button", spectrumTagWithoutButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = files.filePath(QString::fromLatin1(c.name) + ".dat");
        writeBytes(file.toStdString(), c.bytes);
        try {
            t.window->openDataFile(file);
            ADD_FAILURE() << "opened";
        } catch (const UserError& e) {
            // Every refusal gives the same message: the cannot-open line, the path and the
            // unknown-format line, joined by CR LF.
            EXPECT_EQ(e.what(), "Невозможно открыть выбранный файл:\r\n" + file.toStdString() + "\r\n" +
                                    "Неизвестный формат файла.");
        }
        // A refused file leaves the page, the button state and the drawn traces as they were.
        EXPECT_EQ(t.window->pages()->currentIndex(), 0);
        EXPECT_TRUE(button(t, "spbtOscVoltDiv5Ch1")->isDown());
        EXPECT_EQ(kPageCases[0].shown(t), shown);
    }

    // A good file waits while a measurement runs.
    t.window->pages()->setCurrentIndex(2);
    button(t, "spbtRecRun")->click();
    // The first click starts recording; opening even the good file is refused until it stops.
    ASSERT_TRUE(t.window->page<RecPage>()->isRecording());
    try {
        t.window->openDataFile(good);
        ADD_FAILURE() << "opened while recording";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "Перед открытием файла, пожалуйста, остановите запущенное измерение.");
    }
    EXPECT_EQ(t.window->pages()->currentIndex(), 2);
    // The second click stops the recording, and the oscilloscope traces are still those from
    // before.
    button(t, "spbtRecRun")->click();
    EXPECT_TRUE(waitFor([&t] { return !t.window->page<RecPage>()->isRecording(); }));
    EXPECT_EQ(kPageCases[0].shown(t), shown);
}

TEST(DataFileCommands, SavingAsksBeforeReplacingAndNeverEmptiesAFileForNothing) {
    TestWindow t;
    t.start();
    std::vector<std::string> questions;
    bool answer = false;
    // Replaces the replace-file question with one that records the text and returns answer, so no
    // dialog blocks the test.
    t.window->setQuestionFunction([&](const QString& text) {
        questions.push_back(text.toStdString());
        return answer;
    });
    const std::string folder = (t.folder / "elsewhere").string();
    fs::create_directories(folder);
    const std::string kept = folder + "/kept.dat";
    writeBytes(kept, "old contents");

    // No: nothing happens, not even the check for data.
    EXPECT_FALSE(t.window->saveDataFile(QString::fromStdString(folder + "/kept")));
    ASSERT_EQ(questions.size(), 1u);
    // The name without an extension got .dat before the existence check, so the question names
    // kept.dat.
    EXPECT_EQ(questions[0], "Файл " + kept + " уже существует.\r\nЗаменить?");
    // Declining leaves the save dialog's remembered folder unchanged.
    EXPECT_NE(t.window->dialogFolder("sdSaveFileData").toStdString(), folder + "/");

    // Yes, but the page shows nothing: refused before the file is touched.
    answer = true;
    // Clearing leaves the page with nothing to save.
    t.action("miEditClear")->trigger();
    try {
        t.window->saveDataFile(QString::fromStdString(kept));
        ADD_FAILURE() << "saved";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "Нет данных для сохранения.");
    }
    // The old contents survive because the data check comes before anything is written.
    EXPECT_EQ(fileBytes(kept), "old contents");
    // After a yes the folder is remembered with a trailing slash, even though the save was then
    // refused.
    EXPECT_EQ(t.window->dialogFolder("sdSaveFileData").toStdString(), folder + "/");

    // A name with ".dat" anywhere in it, in any case, keeps its name.
    kPageCases[0].measure(t);
    const std::string odd = folder + "/run.DAT.old";
    ASSERT_TRUE(t.window->saveDataFile(QString::fromStdString(odd)));
    // Twelve header bytes plus the frame; the question count stays at two because run.DAT.old did
    // not exist, so nothing was asked.
    EXPECT_EQ(fileBytes(odd).size(), 12u + 16384u);
    EXPECT_EQ(questions.size(), 2u);
}

TEST(DataFileCommands, TheDialogsStartInTheDataFolderCreatedWhenFirstNeeded) {
    TestWindow t;
    t.start();
    const fs::path data = t.folder / "data";
    // The data folder must not exist before the first dialog.
    ASSERT_FALSE(fs::exists(data));
    for (const char* item : {"miFileSaveData", "miFileOpen"}) {
        SCOPED_TRACE(item);
        QString shownFolder;
        // A zero timer fires inside the modal dialog's event loop, because trigger blocks until
        // the dialog closes; it records the dialog's start folder and rejects the dialog.
        QTimer::singleShot(0, [&shownFolder] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shownFolder = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        t.action(item)->trigger();
        EXPECT_EQ(shownFolder.toStdString(), data.string());
        // Showing the dialog created the folder.
        EXPECT_TRUE(fs::is_directory(data));
    }
}

} // namespace
} // namespace tralvex
