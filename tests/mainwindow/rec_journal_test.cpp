// The recorder's crash journal in the window: written while a recording runs, removed by a clean
// end of it, and at the next start an abandoned one is kept as a data file and offered for
// opening on the recorder page.
#include "data_file.h"
#include "rec/rec_page.h"
#include "recorder_journal.h"
#include "speed_button.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using tralvex::RecPage;
using tralvex::SpeedButton;
using tralvex::testing::TestWindow;
using tralvex::testing::TestWindowSetup;

// Same signals as the recorder page test: a steady 1.5 V on channel A and a 0.2 Hz, 3 V sine on
// channel B, so journal values can be matched against the record.
tralvex::sim::Scenario journalScenario() {
    tralvex::sim::Scenario s = tralvex::sim::Scenario::builtIn();
    s.channelA = tralvex::sim::AnalogSource{.waveform = tralvex::sim::Waveform::Dc, .offset = 1.5};
    s.channelB =
        tralvex::sim::AnalogSource{.waveform = tralvex::sim::Waveform::Sine, .frequency = 0.2, .amplitude = 3.0};
    return s;
}

struct JournalWindow : TestWindow {
    JournalWindow() : TestWindow(TestWindowSetup().withScenario(journalScenario())) {}
    // The journal lives in the window's data folder; the failure test blocks this folder by
    // putting a plain file where it should be.
    fs::path journal() const { return folder / "data" / "recorder.journal"; }
    RecPage* rec() const { return window->page<RecPage>(); }
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }
    // The points the journal holds now (none while it does not exist).
    std::size_t journalPoints() const {
        // Reads the whole journal on every call, so polling it inside waitFor rereads the file
        // each time.
        return fs::exists(journal()) ? tralvex::LoadRecorderJournal(journal()).points() : 0;
    }
    void startRecording() {
        // Auto-stop is switched off so the recording runs until the test stops it or closes the
        // window.
        find<QCheckBox>("cbRecAvtoStop")->setChecked(false);
        find<SpeedButton>("spbtRecRun")->click();
        // A failed ASSERT here returns only from this helper, not from the calling test.
        ASSERT_TRUE(rec()->isRecording());
    }
    // Waits for the journal's flush and compares what it holds with the start of the record.
    void expectJournalIsTheRecordsStart() {
        // 256 points is one frame of both 10-bit channels, so this waits for at least one flush to
        // reach the file.
        ASSERT_TRUE(waitFor([this] { return journalPoints() >= 256; }));
        const tralvex::RecorderJournalContent read = tralvex::LoadRecorderJournal(journal());
        EXPECT_TRUE(read.head.channelA && read.head.channelB);
        EXPECT_EQ(read.head.tag, rec()->recordTag());
        // The journal may lag behind the record in memory, never run ahead of it; every 37th point
        // is compared to keep the loop short.
        ASSERT_LE(read.points(), rec()->record(1).count());
        for (std::size_t i = 0; i < read.points(); i += 37) {
            ASSERT_EQ(read.data.valuesA[i], rec()->record(1).value(i)) << i;
            ASSERT_EQ(read.data.valuesB[i], rec()->record(2).value(i)) << i;
        }
    }
};

TEST(RecJournal, WrittenWhileRecordingAndRemovedByEveryCleanEnd) {
    JournalWindow w;
    w.start();
    w.window->pages()->setCurrentIndex(2);
    w.startRecording();
    w.expectJournalIsTheRecordsStart();

    // Clear empties the record of a running recording: its journal starts again with it.
    w.action("miEditClear")->trigger();
    // Clear leaves the recording running, so the journal must restart with the emptied record
    // rather than disappear.
    ASSERT_TRUE(w.rec()->isRecording());
    w.expectJournalIsTheRecordsStart();

    // Stopped by the button.
    w.find<SpeedButton>("spbtRecRun")->click();
    ASSERT_TRUE(JournalWindow::waitFor([&] { return !w.rec()->isRecording(); }));
    // A stop by the button counts as a clean end and removes the journal.
    EXPECT_FALSE(fs::exists(w.journal()));

    // Closed while recording.
    w.startRecording();
    ASSERT_TRUE(JournalWindow::waitFor([&] { return fs::exists(w.journal()); }));
    w.close();
    // Closing the window while recording also ends cleanly and removes the journal.
    EXPECT_FALSE(fs::exists(w.journal()));
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
}

TEST(RecJournal, AFailedJournalIsToldOnceAndTheRecordingGoesOn) {
    JournalWindow w;
    w.start();
    w.window->pages()->setCurrentIndex(2);
    // A regular file named "data" means the journal's folder cannot be created.
    std::ofstream(w.folder / "data") << "a file where the folder should be";
    w.startRecording();
    // 2048 points is eight frames, so the recording goes on long past the failure; the size check
    // below then shows the error is not repeated each frame.
    ASSERT_TRUE(JournalWindow::waitFor([&] { return !w.errors.empty() && w.rec()->record(1).count() >= 2048; }));
    EXPECT_TRUE(w.rec()->isRecording());
    ASSERT_EQ(w.errors.size(), 1u);
    // rfind with position 0 equal to 0 checks that the message starts with this text.
    EXPECT_EQ(w.errors[0].rfind("Не удалось создать журнал записи самописца", 0), 0u) << w.errors[0];
    w.close();
}

// A journal as a recording killed after two frames leaves it, both channels, 1 s per point.
void writeAbandonedJournal(const fs::path& path, std::size_t points) {
    // Tag 100 and period 1.0 match the 1 s time button that the open case expects to be pressed.
    const tralvex::RecorderJournalHead head{.channelA = true,
                                            .channelB = true,
                                            .tenBit = true,
                                            .rangeCodeA = 20,
                                            .rangeCodeB = 5,
                                            .tag = 100,
                                            .period = 1.0,
                                            .startTime = 1'700'000'000};
    std::string bytes = tralvex::EncodeJournalHead(head);
    std::vector<double> a(points), b(points);
    for (std::size_t i = 0; i < points; ++i) {
        // Point i holds 0.01·i on A and −0.02·i on B, so point 299 gives 2.99 and −5.98 as checked
        // below.
        a[i] = 0.01 * static_cast<double>(i);
        b[i] = -0.02 * static_cast<double>(i);
    }
    tralvex::AppendJournalChunk(bytes, head, a, b);
    // Trailing bytes that form no whole chunk stand for a write cut off mid-chunk; only the
    // complete points before them should count.
    bytes += "torn";
    // The journal is written before start, so its folder may not exist yet.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<fs::path> dataFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    // Throws if the data folder is missing; only .dat files are collected.
    for (const auto& entry : fs::directory_iterator(folder / "data"))
        if (entry.path().extension() == ".dat")
            files.push_back(entry.path());
    return files;
}

TEST(RecJournal, AnAbandonedRecordingIsKeptAsADataFileAndOpenedWhenWanted) {
    // The whole startup runs twice, once answering yes to the question and once no.
    for (const bool open : {true, false}) {
        JournalWindow w;
        writeAbandonedJournal(w.journal(), 300);
        std::vector<QString> questions;
        // Installed before start so the startup question reaches this lambda instead of a dialog.
        w.window->setQuestionFunction([&](const QString& text) {
            questions.push_back(text);
            return open;
        });
        w.start();
        ASSERT_EQ(questions.size(), 1u) << open;
        // Kept before the question, whatever the answer: an ordinary recorder data file.
        EXPECT_FALSE(fs::exists(w.journal()));
        const std::vector<fs::path> kept = dataFiles(w.folder);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].filename().string().rfind("recorder-2023111", 0), 0u) << kept[0];
        const tralvex::DataFileContent file = tralvex::LoadDataFile(kept[0]);
        EXPECT_EQ(file.kind, tralvex::DataFileKind::Recorder);
        EXPECT_EQ(file.tag, 100);
        ASSERT_EQ(file.valuesB.size(), 300u);
        EXPECT_DOUBLE_EQ(file.valuesB[299], -5.98);
        const std::string text = questions[0].toStdString();
        // 300 points at 1 s per point give 300 s, shown as 5 min 00 s.
        EXPECT_NE(text.find("Из неё сохранилось 5 мин 00 с (точек на канал: 300)."), std::string::npos) << text;
        EXPECT_NE(text.find(kept[0].string()), std::string::npos) << text;
        EXPECT_NE(text.find("Открыть её в окне самописца?"), std::string::npos) << text;

        RecPage* rec = w.rec();
        if (open) {
            // As if the file were opened: the recorder page with its buttons and points.
            EXPECT_EQ(w.window->currentPage(), static_cast<tralvex::MainPage*>(rec));
            ASSERT_EQ(rec->record(1).count(), 300u);
            EXPECT_DOUBLE_EQ(rec->record(1).value(299), 2.99);
            EXPECT_DOUBLE_EQ(rec->recordPeriod(), 1.0);
            EXPECT_TRUE(w.find<SpeedButton>("spbtRecTimeDiv1s")->isDown());
            EXPECT_TRUE(w.find<SpeedButton>("spbtRecVoltDiv05Ch2")->isDown());
            // Saving it gives the same recorder data file.
            const QString saved = QString::fromStdString((w.folder / "saved.dat").string());
            ASSERT_TRUE(w.window->saveDataFile(saved));
            EXPECT_EQ(tralvex::LoadDataFile(saved.toStdString()).valuesA, file.valuesA);
        } else {
            // Answering no leaves the recorder with no points.
            EXPECT_EQ(rec->record(1).count(), 0u);
        }
        EXPECT_TRUE(w.errors.empty()) << w.errors.front();
    }
}

TEST(RecJournal, AJournalWithoutPointsGoesQuietlyAndADamagedOneIsSetAside) {
    for (const bool damaged : {false, true}) {
        JournalWindow w;
        // Zero points leaves only the head followed by the torn tail.
        writeAbandonedJournal(w.journal(), 0);
        if (damaged) {
            std::fstream file(w.journal(), std::ios::in | std::ios::out | std::ios::binary);
            // One byte at offset 17 is overwritten; the expected message below reports this as a
            // damaged head.
            file.seekp(17);
            file.put('\x7F');
        }
        int questions = 0;
        // The comma operator counts the call and still returns true.
        w.window->setQuestionFunction([&](const QString&) { return ++questions, true; });
        w.start();
        // Neither an empty journal nor a damaged one leads to a question, and neither produces a
        // data file.
        EXPECT_EQ(questions, 0);
        EXPECT_FALSE(fs::exists(w.journal()));
        EXPECT_TRUE(dataFiles(w.folder).empty());
        fs::path aside = w.journal();
        aside += ".damaged";
        // Only the damaged journal is renamed aside; the empty one is simply removed.
        EXPECT_EQ(fs::exists(aside), damaged);
        if (damaged) {
            ASSERT_EQ(w.errors.size(), 1u);
            // The message names both the original path and the new path, with \r\n line breaks.
            EXPECT_EQ(w.errors[0], "Журнал записи самописца " + w.journal().string() +
                                       " не может быть прочитан:\r\nзаголовок журнала повреждён.\r\nФайл "
                                       "переименован в " +
                                       aside.string() + ".");
        } else {
            EXPECT_TRUE(w.errors.empty()) << w.errors.front();
        }
    }
}

} // namespace
