// The application ends on SIGTERM and SIGINT as it does when its window is closed: exit code 0,
// the settings file written, within 300 ms of the signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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

// A copy of the application in a folder of its own: it keeps its settings beside itself.
struct AppCopy {
    AppCopy() {
        std::string pattern = (fs::temp_directory_path() / "tralvex-app-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::error_code linked;
        fs::create_hard_link(TRALVEX_APP_PATH, folder / "tralvex", linked);
        if (linked)
            fs::copy_file(TRALVEX_APP_PATH, folder / "tralvex");
    }
    ~AppCopy() { fs::remove_all(folder); }

    pid_t start() const {
        const std::string program = (folder / "tralvex").string();
        const char* argv[] = {program.c_str(), "--simulator", nullptr};
        pid_t pid = -1;
        posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
        return pid;
    }
    fs::path folder;
};

TEST(Application, EndsOnSigtermAndSigintWritingItsSettings) {
    // The leak scan of the sanitizer build at exit is not the application's own shutdown.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    for (int signal : {SIGTERM, SIGINT}) {
        AppCopy app;
        const pid_t pid = app.start();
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
        EXPECT_LT(took, 300ms) << signal;
        EXPECT_TRUE(fs::exists(app.folder / "tralvex.ini")) << signal;
    }
}

} // namespace
