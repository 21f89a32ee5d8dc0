#pragma once
// The `logic` command of the command line: bus mode, period, trigger and channel options, and
// the checks that need the whole command line (a period the mode has, channels it captures).

#include "logic_options.h"

#include <CLI/CLI.hpp>

#include <string>

namespace tralvex::cli {

class LogicCommandLine {
public:
    // Adds `logic` to app; the values land in options, outputPath and timeout while app parses.
    LogicCommandLine(CLI::App& app, LogicOptions& options, std::string& outputPath, double& timeoutSeconds);
    LogicCommandLine(const LogicCommandLine&) = delete;
    LogicCommandLine& operator=(const LogicCommandLine&) = delete;

    bool parsed() const { return logic_->parsed(); }
    CLI::App* command() const { return logic_; }
    // After parsing: the words into settings. Throws UserError for a period the mode does not
    // have and for channels it does not capture.
    void finish(LogicOptions& options) const;

private:
    CLI::App* logic_;
    std::string mode_ = "gen";
    std::string period_ = "0";
    std::string trigger_ = "off";
    std::string maskBus_ = "A";
    std::string skip_ = "none";
    bool release_ = false;
};

} // namespace tralvex::cli
