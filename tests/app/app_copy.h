#pragma once
// A copy of the application in a folder of its own, started as a process: a portable copy keeps
// its settings and data beside itself, so each test sees only its own files.
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h> // environ
#include <vector>

namespace tralvex::testing {

struct AppCopy {
    AppCopy() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tralvex-app-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::error_code linked;
        std::filesystem::create_hard_link(TRALVEX_APP_PATH, folder / "tralvex", linked);
        if (linked)
            std::filesystem::copy_file(TRALVEX_APP_PATH, folder / "tralvex");
    }
    ~AppCopy() { std::filesystem::remove_all(folder); }
    AppCopy(const AppCopy&) = delete;
    AppCopy& operator=(const AppCopy&) = delete;

    // The process id, or -1 when it could not be started.
    pid_t start(const std::vector<std::string>& arguments) const {
        const std::string program = (folder / "tralvex").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }

    std::filesystem::path folder;
};

} // namespace tralvex::testing
