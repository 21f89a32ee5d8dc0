#pragma once
// The real main window over a simulated instrument on an instant clock, with its settings file
// in a temporary folder and the error box replaced by a list of the texts it would have shown.
//
//   TestWindow t;                                  // built-in scenario, instrument plugged in
//   t.writeSettings("[main]\nLastTs=2\n");         // optional: a tralvex.ini before the start
//   t.start();                                     // first show: settings applied, StartDevice run
//   auto* run = t.find<SpeedButton>("spbtOscRun"); // any widget or menu action by its objectName
//   EXPECT_TRUE(t.errors.empty());                 // texts of the error boxes shown so far
//   t.close();                                     // as the user closes it: capture stopped, settings written
//   std::string ini = t.readSettings();
//
// Variants: TestWindow t(TestWindowSetup().unplugged()) starts with no instrument (StartDevice
// waits its second for the attach and fails); .withScenario(s) another simulated instrument;
// .withParameters({"-qzwv"}) command-line parameters. t.sim.instrument, t.sim.backend and
// t.sim.session are the instrument, its backend and the session the window uses; the instant
// clock moves only when the instrument or the session sleeps, so captures complete at once.
// An error thrown by a handler called directly reaches the test (there is no application object
// to catch it); errors the window catches itself land in t.errors.

#include "error_reporter.h"
#include "session_fixture.h"
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tralvex::testing {

// An aggregate: TestWindow({.scenario = s}) works as well as the named setters below.
struct TestWindowSetup {
    bool pluggedIn = true;
    QStringList parameters;
    sim::Scenario scenario = sim::Scenario::builtIn();

    TestWindowSetup& withScenario(sim::Scenario s) {
        scenario = std::move(s);
        return *this;
    }
    TestWindowSetup& unplugged() {
        pluggedIn = false;
        return *this;
    }
    TestWindowSetup& withParameters(QStringList p) {
        parameters = std::move(p);
        return *this;
    }
};

struct TestWindow {
    explicit TestWindow(TestWindowSetup setup = {})
        : sim(std::move(setup.scenario), setup.pluggedIn), folder(dir.path().toStdString()) {
        previousErrorBox =
            setErrorReporter([this](QWidget*, const QString& text) { errors.push_back(text.toStdString()); });
        MainWindowOptions options;
        options.folders.settingsFile = folder / "tralvex.ini";
        options.folders.dialogsRoot = folder;
        options.folders.helpFile = folder / "help" / "index.html";
        options.parameters = setup.parameters;
        window = std::make_unique<TfmMain>(sim.session, options);
        createToolWindows(*window);
        window->resize(1200, 800);
    }

    ~TestWindow() {
        if (window && window->isVisible())
            window->close();
        window.reset();
        setErrorReporter(std::move(previousErrorBox));
    }

    // Shows the window and waits until its device start-up has run.
    void start() {
        window->show();
        if (!QTest::qWaitFor([this] { return window->deviceStartDone(); }, 10000))
            ADD_FAILURE() << "the device start-up did not finish";
    }

    void close() { window->close(); }

    std::filesystem::path settingsPath() const { return folder / "tralvex.ini"; }
    void writeSettings(const std::string& text) const { std::ofstream(settingsPath(), std::ios::binary) << text; }
    std::string readSettings() const {
        std::ifstream in(settingsPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A child widget or a menu action by its objectName (null when there is none).
    template <class T> T* find(const QString& name) const { return window->findChild<T*>(name); }
    QAction* action(const QString& name) const { return window->menuAction(name); }

    // "Обновление ПО" when no measurement runs: the modal update window opens (it is closed
    // again from the event loop it runs); true when it was shown.
    bool updateWindowOpensAndCloses() {
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName() == "fmUpDateSoft" || modal->inherits("tralvex::TfmUpDateSoft");
                modal->close();
            }
        });
        window->miUpDateClick();
        return shown;
    }

    SimulatedSession sim;
    QTemporaryDir dir;
    std::filesystem::path folder;
    std::vector<std::string> errors;
    std::unique_ptr<TfmMain> window;

private:
    ErrorReporterFunction previousErrorBox;
};

// A picture of `widget` kept under `name` in TRALVEX_SCREENSHOT_DIR when that is set, to look at.
inline void keepScreenshot(QWidget* widget, const QString& name) {
    const QByteArray dir = qgetenv("TRALVEX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(100); // coalesced repaints first
    widget->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

} // namespace tralvex::testing
