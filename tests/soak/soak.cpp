/*
 * Drives the soak's episodes against the test window and checks what is left after each.
 * runEpisode picks an update episode or a capture episode on a random page. A capture episode arms
 * the FaultInjector, clicks a run button, polls the page for a random time, ends the run and
 * settles the injector. It then checks threads, buttons, tabs, status text, error boxes and the
 * data shown, and runs recoveryRun when the fault struck. The constructor's hooks turn every
 * message, question and information box into text in lists that the checks read, and saved files
 * are remembered by size and hash and read again after every episode.
 */
#include "soak.h"

#include "common/capture_cycle.h"
#include "data_file.h"
#include "firmware_update.h"
#include "logic/lan_page.h"
#include "rec/rec_page.h"
#include "speed_button.h"
#include "update.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmapCache>
#include <QTabWidget>
#include <QThread>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace tralvex::soak {
namespace {

// The ninth saved file pushes the oldest out, so at most eight stay on disk and are checked.
constexpr std::size_t kSavedFilesKept = 8;
constexpr int kEndOfRunMs = 10000; // a run must be idle this long after the red button at most

// A file that cannot be opened gives an empty string, which differs from any non-empty recorded
// size.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line of an error text as the error box shows it.
std::string firstLine(const std::string& text) {
    // find_first_of gives npos when there is no line end, and substr then keeps the whole text:
    // "a\r\nb" gives "a", and "a" stays "a".
    return text.substr(0, text.find_first_of("\r\n"));
}

// Object names of a page's run buttons, which captureEpisode looks up in the window.
struct PageButtons {
    const char* cyclic; // null: the page has one run button
    const char* single;
};
// In tab order: oscilloscope, spectrum, recorder, logic.
constexpr PageButtons kPageButtons[] = {
    {"spbtOscRun", "spbtOscRunSingle"},
    {"spbtFFTRun", "spbtFFTRunSingle"},
    {nullptr, "spbtRecRun"},
    {nullptr, "spbtLANRun"},
};
// Index of the recorder in kPageButtons and in the tab order; it gets the stream faults instead of
// the frame faults.
constexpr int kRecorderPage = 2;

} // namespace

// What one capture episode found on its page: its buttons, the frame cycle on a frame page or the
// recorder, and the frames counted through frameProcessed while connected.
struct Soak::PageRun {
    MainPage* page = nullptr;
    SpeedButton* cyclic = nullptr;
    SpeedButton* single = nullptr;
    CaptureCycle* cycle = nullptr; // null on the recorder
    RecPage* rec = nullptr;
    std::uint64_t frames = 0;

    // Points of both records together, and zero on any page other than the recorder.
    std::size_t recordedPoints() const { return rec ? rec->record(1).count() + rec->record(2).count() : 0; }
    bool buttonsIdle() const {
        auto idle = [](SpeedButton* b) {
            // A button is idle when it is enabled, not held down and green; a missing cyclic
            // button, as on the recorder and logic pages, counts as idle.
            return !b || (b->isEnabled() && !b->isDown() && b->textColor() == SpeedButton::TextColor::Green);
        };
        return idle(cyclic) && idle(single);
    }
};

Soak::Soak(testing::TestWindow& window, std::uint64_t seed)
    : t_(window), random_(seed), injector_(window.sim.instrument, window.sim.backend),
      imagePath_(window.folder / "firmware.bin") {
    // Every question is answered with no, and each message, question and information text is kept
    // for the checks; the lan page gets its own hooks only when the window has that page.
    if (LanPage* lan = t_.window->page<LanPage>()) {
        lan->setMessageBoxFunction(
            [this](const QString& text) { t_.errors.push_back("message: " + text.toStdString()); });
        lan->setQuestionFunction([this](const QString& text) {
            t_.errors.push_back("question: " + text.toStdString());
            return false;
        });
    }
    t_.window->setQuestionFunction([this](const QString& text) {
        t_.errors.push_back("question: " + text.toStdString());
        return false;
    });
    t_.window->toolWindows().update->setInformationBoxFunction(
        [this](const QString& text) { information_.push_back(text.toStdString()); });
    std::filesystem::create_directories(t_.folder / "saved");
}

Soak::~Soak() = default;

// Tags the text with the current episode number and returns false, so a caller can end with return
// fail(...).
bool Soak::fail(const std::string& what) {
    failures_.push_back("episode " + std::to_string(figures_.episodes) + ": " + what);
    return false;
}

// The list is emptied once it has been reported, so one stray box fails one episode and is not
// reported again in the next.
bool Soak::expectNoErrors(const char* when) {
    if (t_.errors.empty())
        return true;
    std::string texts;
    for (const std::string& e : t_.errors)
        texts += " [" + e + "]";
    t_.errors.clear();
    return fail(std::string("unexpected error box ") + when + ":" + texts);
}

// findChildren searches recursively, so a running QThread at any depth under the window counts.
bool Soak::workerRunning() const {
    for (QThread* thread : t_.window->findChildren<QThread*>())
        if (thread->isRunning())
            return true;
    return false;
}

bool Soak::waitUntil(const std::function<bool()>& condition, int ms) {
    return QTest::qWaitFor(condition, ms);
}

// The count rises first so that failures carry this episode's number.
bool Soak::runEpisode() {
    ++figures_.episodes;
    // Updates are rarer than measurements, as with a user.
    const bool ok = chance(0.08) ? updateEpisode() : captureEpisode(pick(0, 3));
    // The saved files are checked even when the episode failed, because the call stands before the
    // &&.
    return checkSavedFiles() && ok;
}

bool Soak::captureEpisode(int pageIndex) {
    PageRun run;
    run.page = t_.window->pageList().at(static_cast<std::size_t>(pageIndex));
    QWidget* widget = run.page->widget();
    const PageButtons names = kPageButtons[pageIndex];
    run.cyclic = names.cyclic ? t_.find<SpeedButton>(QString::fromLatin1(names.cyclic)) : nullptr;
    run.single = t_.find<SpeedButton>(QString::fromLatin1(names.single));
    run.cycle = widget->findChild<CaptureCycle*>();
    run.rec = dynamic_cast<RecPage*>(run.page);
    // A frame page needs its CaptureCycle and the recorder its RecPage; a page without these or
    // without its buttons fails before anything is clicked.
    if (!run.single || (names.cyclic && !run.cyclic) || (!run.cycle && !run.rec))
        return fail("the run buttons of page " + std::to_string(pageIndex) + " are missing");
    ++figures_.episodesByPage[run.page->caption().toStdString()];

    t_.window->pages()->setCurrentIndex(pageIndex);
    QCoreApplication::processEvents();
    // Cleared after the tab change has been processed, so the log holds only what the run sends.
    t_.sim.instrument.clearCommandLog(); // the instrument's log would grow with the soak

    const bool hadData = run.page->hasData();
    // The page's content in data-file form, kept to compare byte for byte when no frame arrives.
    const std::string before = hadData ? EncodeDataFile(run.page->dataFileContent()) : std::string();

    FaultPlan plan;
    const bool recorder = pageIndex == kRecorderPage;
    static constexpr FaultKind captureFaults[] = {FaultKind::None, FaultKind::Unplug, FaultKind::StallBlock,
                                                  FaultKind::ShortBlock};
    static constexpr FaultKind recorderFaults[] = {FaultKind::None, FaultKind::Unplug, FaultKind::StallStream};
    // The fault is drawn from a list that fits the page: on the recorder pick(0, 2) chooses None,
    // Unplug or StallStream.
    plan.kind = recorder ? recorderFaults[pick(0, 2)] : captureFaults[pick(0, 3)];
    const int durationMs = pick(5, 150);
    // The moment lies within the polling time: with durationMs 80 the fault is due between 0 and
    // 80 ms after arm().
    plan.atMs = pick(0, durationMs);
    plan.fromOtherThread = chance(0.5);
    plan.replugAfterMs = pick(0, 60);
    // For StallStream the number is a block count of the stream; otherwise it is a block index
    // below kBlocksPerFrame.
    plan.number = plan.kind == FaultKind::StallStream ? pick(0, 40) : pick(0, static_cast<int>(kBlocksPerFrame) - 1);

    // The counter lambda holds run by reference, so it is disconnected before run leaves scope.
    QMetaObject::Connection counter;
    if (run.cycle)
        counter = QObject::connect(run.cycle, &CaptureCycle::frameProcessed, [&run] { ++run.frames; });

    // A page without a cyclic button always runs single.
    const bool cyclic = run.cyclic && chance(0.5);
    SpeedButton* button = cyclic ? run.cyclic : run.single;
    // Armed just before the click, so atMs is counted from the start of the run.
    injector_.arm(plan);
    button->click();
    std::size_t mostPoints = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // Polls every 2 ms and keeps the most recorder points seen; a single run that stopped by
    // itself ends the polling early.
    while (elapsed.elapsed() < durationMs) {
        QTest::qWait(2);
        mostPoints = std::max(mostPoints, run.recordedPoints());
        if (!cyclic && !run.page->isMeasuring())
            break;
    }
    // The user ends what still runs with the red button.
    if (run.page->isMeasuring())
        button->click();
    // The run must stop within kEndOfRunMs after the red button, or after polling when it had
    // already stopped.
    const bool ended = waitUntil([&run] { return !run.page->isMeasuring(); }, kEndOfRunMs);
    mostPoints = std::max(mostPoints, run.recordedPoints());
    // The checks below run with a whole instrument, and struck says whether the fault had happened
    // before settle() cancelled it.
    const bool struck = injector_.settle();
    QCoreApplication::processEvents();
    // Deferred deletes are delivered so that objects released by the run are gone before the
    // thread and state checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QObject::disconnect(counter);

    // Appended to every failure text of this episode: page, mode and fault, with " not struck"
    // when it never happened.
    const std::string what = std::string(" (page ") + run.page->caption().toStdString() + ", " +
                             (cyclic ? "cyclic" : "single") + ", fault " + faultName(plan.kind) +
                             (struck ? "" : " not struck") + ")";
    if (struck)
        ++figures_.faultsByKind[faultName(plan.kind)];
    figures_.captureCycles += run.frames;

    if (!ended)
        return fail("the run did not end after the reset button" + what);
    if (run.cycle && run.cycle->isWaiting())
        return fail("a frame wait is still registered after the run ended" + what);
    if (workerRunning())
        return fail("a worker thread is still running after the run ended" + what);
    if (!run.buttonsIdle())
        return fail("the run buttons are not back in their idle state" + what);
    // Every tab must be enabled again after the run.
    for (int i = 0; i < t_.window->pages()->count(); ++i)
        if (!t_.window->pages()->isTabEnabled(i))
            return fail("page " + std::to_string(i) + " is still disabled" + what);
    if (!t_.window->statusText().isEmpty())
        return fail("the waiting text is still shown" + what);
    // A recording the instrument cut short says so once; nothing else shows an error.
    if (recorder && struck && t_.errors.size() == 1 &&
        firstLine(t_.errors.front()) == firstLine(kRecorderStreamEndedText))
        t_.errors.clear();
    if (!expectNoErrors(what.c_str()))
        return false;

    if (recorder) {
        // What the recorder took stays on screen, whatever ended the stream.
        const std::size_t points = run.recordedPoints();
        figures_.recorderPoints += points;
        // The recorder must not lose points at the end: with 120 points seen while polling and 100
        // afterwards, the episode fails.
        if (points < mostPoints)
            return fail("the recorder shows " + std::to_string(points) + " points after the run, " +
                        std::to_string(mostPoints) + " during it" + what);
        if (points > 0 && !run.page->hasData())
            return fail("the recorder took points but has no data" + what);
    } else if (run.frames == 0) {
        // No frame: what was shown before stays exactly as it was.
        if (hadData && (!run.page->hasData() || EncodeDataFile(run.page->dataFileContent()) != before))
            return fail("the data on screen changed although no frame arrived" + what);
    } else if (!run.page->hasData()) {
        return fail("a frame was processed but the page shows no data" + what);
    }

    // The recovery run follows only a fault that struck; a save may follow any episode that
    // passed.
    if (struck && !recoveryRun(run, plan.kind))
        return false;
    maybeSave(pageIndex);
    return true;
}

// After a fault a clean run measures again with no other action of the user.
bool Soak::recoveryRun(PageRun& run, FaultKind after) {
    // Always uses the single button. The recorder passes on its first point and is then stopped
    // with a second click; a frame page passes when its single run ends with at least one new
    // frame.
    const std::string what =
        std::string(" after a fault (") + faultName(after) + ") on page " + run.page->caption().toStdString();
    QMetaObject::Connection counter;
    if (run.cycle)
        counter = QObject::connect(run.cycle, &CaptureCycle::frameProcessed, [&run] { ++run.frames; });
    const std::uint64_t framesBefore = run.frames;
    run.single->click();
    bool measured = false;
    if (run.rec) {
        measured = waitUntil([&run] { return run.recordedPoints() > 0; }, kEndOfRunMs);
        if (run.page->isMeasuring())
            run.single->click();
    } else {
        measured = waitUntil([&run] { return !run.page->isMeasuring(); }, kEndOfRunMs) && run.frames > framesBefore;
        if (run.page->isMeasuring())
            run.single->click();
    }
    // Both branches may have clicked a second time, so the end is awaited once more for either.
    const bool ended = waitUntil([&run] { return !run.page->isMeasuring(); }, kEndOfRunMs);
    QObject::disconnect(counter);
    // Only the recovery run's frames are added, because the episode's were added in
    // captureEpisode.
    figures_.captureCycles += run.frames - framesBefore;
    if (!measured)
        return fail("no measurement" + what);
    if (!ended)
        return fail("the recovery run did not end" + what);
    return expectNoErrors(what.c_str());
}

bool Soak::updateEpisode() {
    ++figures_.episodesByPage["firmware update"];
    t_.sim.instrument.clearCommandLog();
    // The image is drawn once, from 1000 bytes up to kMaxFirmwareSize, written to firmware.bin and
    // reused by every later update, so the flashed image can be compared with image_.
    if (image_.empty()) {
        image_.resize(static_cast<std::size_t>(pick(1000, static_cast<int>(kMaxFirmwareSize))));
        for (std::uint8_t& b : image_)
            b = static_cast<std::uint8_t>(pick(0, 255));
        std::ofstream(imagePath_, std::ios::binary)
            .write(reinterpret_cast<const char*>(image_.data()), static_cast<std::streamsize>(image_.size()));
    }
    // Rounds up to whole 512-byte blocks: 1000 bytes give (1000 + 511) / 512 = 2, so plan.number
    // is 0 or 1.
    const int blocks = static_cast<int>((image_.size() + 511) / 512);
    FaultPlan plan;
    static constexpr FaultKind updateFaults[] = {FaultKind::None, FaultKind::FailAck, FaultKind::MissingStatus,
                                                 FaultKind::Unplug};
    plan.kind = updateFaults[pick(0, 3)];
    plan.number = pick(0, blocks - 1);
    // Acknowledgement and status faults are set before the start; an unplug strikes at any moment.
    plan.atMs = pick(0, 20);
    plan.fromOtherThread = chance(0.5);
    plan.replugAfterMs = pick(0, 30);
    if (plan.kind == FaultKind::Unplug)
        injector_.arm(plan);
    else
        injector_.injectNow(plan);

    bool succeeded = false;
    // False only when the update hung or the image was refused; a failed update returns true with
    // succeeded false.
    if (!runUpdateOnce(succeeded))
        return false;
    const bool struck = injector_.settle();
    const std::string what = std::string(" (fault ") + faultName(plan.kind) + (struck ? "" : " not struck") + ")";
    if (struck)
        ++figures_.faultsByKind[faultName(plan.kind)];
    ++figures_.updates;

    // What the user must have been told.
    std::vector<std::string> allowed;
    // An unplug allows either of two errors whether it struck or not; any other fault that did not
    // strike leaves the list empty, so any failure then breaks the expectation.
    if (plan.kind == FaultKind::FailAck && struck)
        allowed = {firstLine(kUpdateFailedText)};
    else if (plan.kind == FaultKind::MissingStatus && struck)
        allowed = {firstLine(kLoaderNotEnteredText)};
    else if (plan.kind == FaultKind::Unplug)
        allowed = {firstLine(kUpdateFailedText), firstLine(kLoaderNotEnteredText)};
    if (!succeeded) {
        // A failed update must show exactly one error box, and its first line must be one of the
        // allowed texts.
        if (t_.errors.size() != 1)
            return fail("a failed update showed " + std::to_string(t_.errors.size()) + " error boxes" + what);
        if (std::find(allowed.begin(), allowed.end(), firstLine(t_.errors.front())) == allowed.end())
            return fail("a failed update showed \"" + t_.errors.front() + "\"" + what);
        t_.errors.clear();
        if (!t_.window->toolWindows().update->isVisible())
            return fail("the update window closed after a failure" + what);
        // The window stays open: the user tries again and succeeds.
        if (!runUpdateOnce(succeeded))
            return false;
        if (!succeeded)
            return fail("the second try of the update failed" + what);
    }
    if (!expectNoErrors(what.c_str()))
        return false;
    // Across both tries exactly one information text must have come, and it must be the success
    // text.
    if (information_ != std::vector<std::string>{kUpdateDoneText})
        return fail("the update did not report its success once" + what);
    information_.clear();
    // The instrument must hold exactly the file's bytes, so a block that was skipped or written
    // wrongly shows here.
    if (t_.sim.instrument.flashedImage() != image_)
        return fail("the instrument holds another image than the file" + what);
    if (t_.sim.instrument.inLoader())
        return fail("the instrument stayed in its loader after the update" + what);
    if (t_.window->toolWindows().update->isVisible())
        return fail("the update window stayed open after its success" + what);
    if (t_.window->toolWindows().update->updateRunning() || workerRunning())
        return fail("a thread of the update is still running after its end" + what);
    return true;
}

// Opens the image in the update window and runs the update to its end.
bool Soak::runUpdateOnce(bool& succeeded) {
    TfmUpDateSoft* window = t_.window->toolWindows().update;
    // The image is opened only while the window is hidden; after a failure the window stays open
    // with its image, and the second try only presses start again.
    if (!window->isVisible()) {
        window->show();
        if (!window->openImageFile(QString::fromStdString(imagePath_.string())))
            return fail("the update window refused the image");
    }
    bool finished = false;
    // finished and succeeded are captured by reference, and the connection is dropped before the
    // wait returns to the caller.
    const QMetaObject::Connection done = QObject::connect(window, &TfmUpDateSoft::updateFinished, [&](bool ok) {
        finished = true;
        succeeded = ok;
    });
    window->findChild<SpeedButton*>(QStringLiteral("spStartUpData"))->click();
    const bool ended = waitUntil([&finished] { return finished; }, 30000);
    QObject::disconnect(done);
    if (!ended)
        return fail("the update did not end");
    return true;
}

void Soak::maybeSave(int pageIndex) {
    MainPage* page = t_.window->pageList().at(static_cast<std::size_t>(pageIndex));
    // About one in five episodes that leave data on the page save it, each under a new numbered
    // name.
    if (!page->hasData() || !chance(0.2))
        return;
    const std::filesystem::path path = t_.folder / "saved" / ("data" + std::to_string(nextSave_++) + ".dat");
    // A refusal and an exception both fail the episode and count no saved file.
    try {
        if (!t_.window->saveDataFile(QString::fromStdString(path.string()))) {
            fail("saving " + path.string() + " was refused");
            return;
        }
    } catch (const std::exception& e) {
        fail("saving " + path.string() + " failed: " + e.what());
        return;
    }
    ++figures_.savedFiles;
    const std::string bytes = readFile(path);
    // The size and hash of the bytes read back are what checkSavedFiles compares against later.
    saved_.push_back({path, bytes.size(), std::hash<std::string>{}(bytes)});
    if (bytes.empty())
        fail("the saved file " + path.string() + " is empty");
    // The oldest entry is removed from disk and from the list, so only the last kSavedFilesKept
    // files are checked.
    if (saved_.size() > kSavedFilesKept) {
        std::filesystem::remove(saved_.front().path);
        saved_.pop_front();
    }
}

bool Soak::checkSavedFiles() {
    // Each kept file is read again, and a different size or hash of its bytes fails.
    for (const SavedFile& file : saved_)
        if (const std::string bytes = readFile(file.path);
            bytes.size() != file.size || std::hash<std::string>{}(bytes) != file.hash)
            return fail("the saved file " + file.path.string() + " changed");
    return true;
}

void Soak::quiesce() {
    for (MainPage* page : t_.window->pageList())
        page->clear();
    // The style keeps a picture of every button look it drew (a run button's colour change is a
    // new look) up to the cache's limit: not the application's memory.
    QPixmapCache::clear();
    t_.sim.instrument.clearCommandLog();
    QCoreApplication::processEvents();
    // Deferred deletes are sent after the queued events, so objects that the cleared pages
    // released are freed before memory is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tralvex::soak
