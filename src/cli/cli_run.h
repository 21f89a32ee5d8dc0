#pragma once
// tralvex-cli as a function: opens the instrument (or the simulated one), runs the start-up
// handshake and one sub-command, and writes its results. Tests call it in process.

#include "instrument.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tralvex::cli {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // the instrument failed or refused
constexpr int kExitUsage = 2;  // the command line is wrong

// `scenarioOverride`, when set, is used instead of reading a scenario file (tests).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const sim::Scenario* scenarioOverride = nullptr);

} // namespace tralvex::cli
