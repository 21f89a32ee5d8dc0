#pragma once
// What the command-line tests share: a run of the whole program in process with its exit code
// and both output streams, and a fixture with a folder of its own for the files a test writes.

#include "cli_run.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tralvex::cli {

struct CliRun {
    int code = -1;
    std::string out, err;
};

inline CliRun RunCaptured(const std::vector<std::string>& args, const sim::Scenario* scenario = nullptr) {
    std::ostringstream out, err;
    CliRun r;
    r.code = RunCli(args, out, err, scenario);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The simulated instrument on the instant clock.
inline CliRun RunSimulated(std::vector<std::string> args, const sim::Scenario& scenario) {
    args.insert(args.begin(), {"--simulator", "--clock=instant"});
    return RunCaptured(args, &scenario);
}

// A folder named after the test, removed afterwards.
class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tralvex-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

} // namespace tralvex::cli
