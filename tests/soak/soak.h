#pragma once
// Episodes of use with faults at random moments against the real main window over the
// simulated instrument, each followed by the checks of what the user must find afterwards.
//
// A capture episode picks a page (oscilloscope, spectrum, recorder, logic), a cyclic or single
// run and a fault with its moment and thread; it starts the run, lets the fault strike, ends the
// run as the user does (the red button) and checks: the run has ended and no worker thread is
// left, the page is idle, no error box was shown, what the page showed is still there (untouched
// when no frame came; the recorder keeps every point it took), and after a fault a clean run
// measures again without any other action. An update episode loads an image with a failing
// acknowledgement, a missing status reply or an unplug, expects the error the user is shown,
// and then a second try that succeeds. Saved data files are checked byte for byte throughout.

#include "fault_injector.h"
#include "window_fixture.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tralvex::soak {

struct SoakFigures {
    std::uint64_t episodes = 0;
    std::uint64_t captureCycles = 0;  // frames processed by the frame pages
    std::uint64_t recorderPoints = 0; // points the recorder showed at the end of its runs
    std::uint64_t updates = 0;
    std::uint64_t savedFiles = 0;
    std::map<std::string, std::uint64_t> faultsByKind; // faults that struck
    std::map<std::string, std::uint64_t> episodesByPage;
};

class Soak {
public:
    Soak(testing::TestWindow& window, std::uint64_t seed);
    ~Soak();

    // One random episode; false after a broken expectation (described in failures()).
    bool runEpisode();
    // Empties every page and drops the instrument's command log: a state to measure memory in
    // that does not depend on what the last episodes happened to show.
    void quiesce();
    // Every saved file still holds what was written.
    bool checkSavedFiles();

    const SoakFigures& figures() const { return figures_; }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    struct PageRun;
    struct SavedFile {
        std::filesystem::path path;
        std::size_t size = 0;
        std::size_t hash = 0; // of the bytes: the soak's own memory stays small and even
    };

    bool captureEpisode(int pageIndex);
    bool updateEpisode();
    bool runUpdateOnce(bool& succeeded);
    bool recoveryRun(PageRun& run, FaultKind after);
    void maybeSave(int pageIndex);
    bool fail(const std::string& what);
    bool expectNoErrors(const char* when);
    bool waitUntil(const std::function<bool()>& condition, int ms);
    // A thread under the main window (a page's worker, the update's) still runs.
    bool workerRunning() const;

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    testing::TestWindow& t_;
    std::mt19937_64 random_;
    FaultInjector injector_;
    SoakFigures figures_;
    std::vector<std::string> failures_;
    std::deque<SavedFile> saved_;
    std::uint64_t nextSave_ = 0;
    std::vector<std::uint8_t> image_;
    std::filesystem::path imagePath_;
    std::vector<std::string> information_;
};

} // namespace tralvex::soak
