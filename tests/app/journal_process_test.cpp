// A recording survives a killed process: the application records on the simulated instrument
// (driven by its help-picture script for the recorder page), is killed with SIGKILL once its
// journal holds points, and the next start with --recover-journal saves what the journal holds
// as an ordinary recorder data file through the recorder page.
#include "app_copy.h"
#include "data_file.h"
#include "recorder_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tralvex::testing::AppCopy;

// The exit status, or nothing when the process is still running after `limit` (it is killed).
std::optional<int> waitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<fs::path> findJournal(const fs::path& folder) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->path().filename() == "recorder.journal")
            return it->path();
    return std::nullopt;
}

std::size_t journalPoints(const fs::path& path) {
    try {
        return tralvex::LoadRecorderJournal(path).points();
    } catch (const std::exception&) {
        return 0; // not there yet, or its head not written yet
    }
}

TEST(Application, ARecordingSurvivesAKilledProcess) {
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    AppCopy app;
    // The picture script keeps its settings and data in a temporary folder: made under ours.
    const fs::path temporary = app.folder / "tmp";
    fs::create_directories(temporary);
    const std::optional<std::string> previousTmp =
        std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    setenv("TMPDIR", temporary.c_str(), 1);
    const pid_t recording = app.start({"--simulator", "--screenshot", "rec=" + (app.folder / "rec.png").string()});
    if (previousTmp)
        setenv("TMPDIR", previousTmp->c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_GT(recording, 0);

    // The script records for 9 s; a frame is 2.56 s and the journal reaches the disk every 2 s.
    std::optional<fs::path> journal;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline && !(journal && journalPoints(*journal) >= 256)) {
        std::this_thread::sleep_for(50ms);
        if (!journal)
            journal = findJournal(temporary);
    }
    kill(recording, SIGKILL);
    waitpid(recording, nullptr, 0);
    ASSERT_TRUE(journal) << "no journal was written";
    const tralvex::RecorderJournalContent left = tralvex::LoadRecorderJournal(*journal);
    ASSERT_GE(left.points(), 256u);
    EXPECT_TRUE(left.head.channelA && left.head.channelB);

    // The next start in the same data folder (the copy's own, as a user's program has it).
    fs::create_directories(app.folder / "data");
    fs::rename(*journal, app.folder / "data" / "recorder.journal");
    const fs::path saved = app.folder / "saved.dat";
    ASSERT_EQ(waitForExit(app.start({"--simulator", "--recover-journal=" + saved.string()}), 60s), 0);
    EXPECT_FALSE(fs::exists(app.folder / "data" / "recorder.journal"));
    const tralvex::DataFileContent file = tralvex::LoadDataFile(saved);
    EXPECT_EQ(file.kind, tralvex::DataFileKind::Recorder);
    EXPECT_EQ(file.valuesA, left.data.valuesA);
    EXPECT_EQ(file.valuesB, left.data.valuesB);
    EXPECT_EQ(file.tag, left.head.tag);
    EXPECT_EQ(file.rangeCodeA, left.head.rangeCodeA);
    EXPECT_FALSE(fs::exists(app.folder / "tralvex.ini")); // nothing else of the user's changed

    // Nothing left to recover: said, and a failure.
    EXPECT_EQ(waitForExit(app.start({"--simulator", "--recover-journal=" + saved.string() + "2"}), 60s), 1);
}

} // namespace
