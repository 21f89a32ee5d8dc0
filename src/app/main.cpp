// The start-up routine: the application object and its title, Qt's own buttons, dialogs and numbers
// in Russian, the instrument (the USB bus, or the simulated one of --simulator), the windows in their
// fixed order, the message loop (which SIGTERM and SIGINT end as closing the main window does), and
// the device session closed after the main window. --help and --version answer before any window
// exists, so they work without a display.

#include "application.h"
#include "clock.h"
#include "command_line.h"
#include "error_reporter.h"
#include "help_screenshots.h"
#include "instrument.h"
#include "libusb_backend.h"
#include "qt_log_sink.h"
#include "scenario.h"
#include "shell/main_window.h"
#include "simulated_backend.h"
#include "termination_signals.h"
#include "usb.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

using namespace tralvex;

namespace {

// The instrument the session talks to, with the clock it runs on.
struct Connection {
    std::unique_ptr<Clock> ownClock;
    Clock* clock = &realClock();
    std::unique_ptr<sim::Instrument> simulated;
    std::unique_ptr<UsbBackend> backend;
};

// Throws sim::ScenarioError when the scenario file cannot be used.
Connection connectInstrument(const CommandLine& line) {
    Connection result;
    if (!line.simulator) {
        result.backend = std::make_unique<LibusbBackend>();
        return result;
    }
    sim::Scenario scenario =
        line.scenarioFile.isEmpty() ? sim::Scenario::builtIn() : sim::loadScenario(line.scenarioFile.toStdString());
    switch (scenario.clock) {
    case sim::ClockMode::Real:
        break;
    case sim::ClockMode::Instant:
        result.ownClock = std::make_unique<InstantClock>();
        break;
    case sim::ClockMode::Accelerated:
        result.ownClock = std::make_unique<AcceleratedClock>(scenario.clockFactor);
        break;
    }
    if (result.ownClock)
        result.clock = result.ownClock.get();
    result.simulated = std::make_unique<sim::Instrument>(*result.clock, std::move(scenario));
    result.backend = std::make_unique<sim::SimulatedBackend>(*result.simulated);
    return result;
}

// Answers --help, --version and a malformed option on the console; nullopt: start the program.
std::optional<int> answerOnConsole(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (!line.error.isEmpty() || line.help) {
        // Without the application object the executable's folder comes from the kernel.
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
        const QString usage = commandLineUsage(QString::fromStdString(findHelpFile(folder).string()));
        std::fputs((line.help ? usage : line.error + '\n' + usage).toLocal8Bit().constData(),
                   line.help ? stdout : stderr);
        return line.help ? 0 : 2;
    }
    if (line.version) {
        std::printf("%s\n", versionText().toLocal8Bit().constData());
        return 0;
    }
    return std::nullopt;
}

// --recover-journal: the window is made but not shown, so no instrument is opened and no settings
// are read or written; whatever would be a box goes to the console, and an existing file is kept.
int recoverJournal(UsbSession& session, const MainWindowOptions& options, const QString& fileName) {
    setErrorReporter([](QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    TfmMain fmMain(session, options);
    fmMain.setQuestionFunction([](const QString&) { return false; });
    try {
        fmMain.recoverJournalTo(fileName);
    } catch (const std::exception& error) {
        reportError(nullptr, error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = answerOnConsole(argc, argv))
        return *answered;
    TralvexApplication app(argc, argv);
    QApplication::setApplicationName("Tralvex");
    // The core's diagnostics go to the tralvex.* logging categories (off unless QT_LOGGING_RULES
    // switches them on); declared before the session so it outlives every thread that logs.
    QtLogSink diagnostics;
    // Every text is Russian, so numbers are too: a decimal comma whatever the system's locale. Files
    // that follow the system keep reading QLocale::system().
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QTranslator qtTexts;
    if (qtTexts.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const CommandLine line = parseCommandLine(QApplication::arguments().mid(1));
    Connection instrument;
    try {
        instrument = connectInstrument(line);
    } catch (const std::exception& error) {
        reportError(nullptr, error);
        return 1;
    }
    UsbSession session(*instrument.backend, *instrument.clock);

    MainWindowOptions options;
    options.folders = resolveAppFolders(QApplication::applicationDirPath().toStdString());
    // Pictures for the help start from the defaults and leave the user's settings alone.
    QTemporaryDir screenshotFolder;
    if (!line.screenshots.empty()) {
        options.folders.settingsFile = std::filesystem::path(screenshotFolder.path().toStdString()) / kSettingsFileName;
        options.folders.dialogsRoot = screenshotFolder.path().toStdString();
    }
    options.parameters = line.parameters;

    if (!line.recoverJournal.isEmpty()) {
        const int recovered = recoverJournal(session, options, line.recoverJournal);
        session.UsbClose();
        return recovered;
    }

    int result = 0;
    {
        // Created once, in this order; they live until the application ends.
        TfmMain fmMain(session, options);
        createToolWindows(fmMain);

        fmMain.show();
        // --screenshot: the pictures are taken once the device start-up has run, then the program ends.
        std::unique_ptr<HelpScreenshots> screenshots;
        if (!line.screenshots.empty())
            screenshots = std::make_unique<HelpScreenshots>(fmMain, line.screenshots);
        // From here on SIGTERM and SIGINT close the window as the user does.
        TerminationSignals termination(&fmMain);
        result = QApplication::exec();
        if (screenshots && !screenshots->allWritten())
            result = 1;
        // Closing the main window has stopped any capture and written the settings.
    }
    session.UsbClose();
    return result;
}
