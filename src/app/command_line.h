#pragma once

#include <QStringList>

#include <optional>

namespace tralvex {

// The command line: "--simulator" (the built-in scenario) or "--simulator=file.ini" connects the
// simulated instrument instead of the USB bus. Every other argument is one of the instrument's
// own parameters, kept in order (the first may be the calibration switch).
struct CommandLine {
    bool simulator = false;
    QString scenarioFile; // empty: the built-in scenario
    QStringList parameters;
};

// arguments without the program name.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace tralvex
