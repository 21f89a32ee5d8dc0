// The application ends on SIGTERM and SIGINT as it does when its window is closed: exit code 0,
// the settings file written, within 300 ms of the signal.
#include "app_copy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The signals a process has a handler for, from /proc.
unsigned long long caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

using tralvex::testing::AppCopy;

TEST(Application, EndsOnSigtermAndSigintWritingItsSettings) {
    // The leak scan of the sanitizer build at exit is not the application's own shutdown.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    for (int signal : {SIGTERM, SIGINT}) {
        AppCopy app;
        const pid_t pid = app.start({"--simulator"});
        ASSERT_GT(pid, 0);
        // Ready once it handles the signal itself (the window is up by then).
        const unsigned long long bit = 1ULL << (signal - 1);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while ((caughtSignals(pid) & bit) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_NE(caughtSignals(pid) & bit, 0u) << "the application did not start";
        ASSERT_FALSE(fs::exists(app.folder / "tralvex.ini"));

        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(pid, signal), 0);
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - sent < 5s)
            std::this_thread::sleep_for(2ms);
        const auto took = std::chrono::steady_clock::now() - sent;
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "still running 5 s after signal " << signal;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << signal << " status " << status;
        // The 300 ms the user may wait is measured on a release build by bench/bench_close; here,
        // under the sanitizer and beside other tests, the bound only tells a prompt exit from a
        // process held up by a hung transfer.
        EXPECT_LT(took, 1500ms) << signal;
        EXPECT_TRUE(fs::exists(app.folder / "tralvex.ini")) << signal;
    }
}

} // namespace
