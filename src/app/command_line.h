#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tralvex {

// The command line: "--simulator" (the built-in scenario) or "--simulator=file.ini" connects the
// simulated instrument instead of the USB bus; "--help" and "--version" print and end the
// program before any window exists. Every other argument is one of the instrument's own
// parameters, kept in order (the first may be the calibration switch).
//
// "--recover-journal=FILE.dat" saves a recording that a crash cut short (the recorder's journal
// in the data folder) to FILE.dat, through the recorder page as opening and saving it by hand
// would, and ends the program without showing the window.
//
// "--screenshot NAME=FILE" (repeatable, not in the usage text) opens the window NAME, saves a
// picture of it to FILE and quits once every picture is written: scripts/help-screenshots.sh
// renews the help's pictures with it.
struct CommandLine {
    bool simulator = false;
    QString scenarioFile; // empty: the built-in scenario
    QStringList parameters;
    bool help = false;
    bool version = false;
    QString recoverJournal;                               // --recover-journal: the file to save to
    std::vector<std::pair<QString, QString>> screenshots; // (window name, file)
    QString error;                                        // a malformed option, in Russian
};

// arguments without the program name.
CommandLine parseCommandLine(const QStringList& arguments);

// What --help prints (Russian), naming the help page found, and what --version prints
// ("tralvex 0.1.0").
QString commandLineUsage(const QString& helpFile);
QString versionText();

} // namespace tralvex
