#include "atomic_write.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tralvex {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tralvex-write-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        fs::permissions(path, fs::perms::owner_all);
        fs::remove_all(path);
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
    fs::path path;
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string failure(const fs::path& file, std::string_view bytes) {
    try {
        WriteFileAtomically(file, bytes);
    } catch (const UserError& e) {
        return e.what();
    }
    return "";
}

TEST(WriteFile, RegularFileIsReplacedWholeAndKeepsItsPermissions) {
    Folder dir;
    const fs::path file = dir.path / "settings.ini";
    WriteFileAtomically(file, "first");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
    fs::permissions(file, fs::perms(0600));
    WriteFileAtomically(file, "second");
    EXPECT_EQ(contents(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
    EXPECT_EQ(dir.entries(), 1u); // no temporary file is left
}

TEST(WriteFile, SymbolicLinksAreFollowedAndKept) {
    Folder dir;
    fs::create_directory(dir.path / "real");
    const fs::path target = dir.path / "real" / "data.dat";
    WriteFileAtomically(target, "old");
    // A relative link, a link to that link, and a link whose target does not exist yet.
    fs::create_symlink("real/data.dat", dir.path / "link");
    fs::create_symlink(dir.path / "link", dir.path / "chain");
    fs::create_symlink("real/new.dat", dir.path / "dangling");

    WriteFileAtomically(dir.path / "chain", "through two links");
    EXPECT_EQ(contents(target), "through two links");
    WriteFileAtomically(dir.path / "dangling", "created");
    EXPECT_EQ(contents(dir.path / "real" / "new.dat"), "created");
    for (const char* link : {"link", "chain", "dangling"})
        EXPECT_TRUE(fs::is_symlink(dir.path / link)) << link;

    fs::create_symlink("loop", dir.path / "loop");
    EXPECT_NE(failure(dir.path / "loop", "x").find("слишком много символических ссылок"), std::string::npos);
}

TEST(WriteFile, FifoIsWrittenInPlaceAndAGoneReaderIsAnError) {
    Folder dir;
    const fs::path fifo = dir.path / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = contents(fifo); });
    WriteFileAtomically(fifo, "through the pipe\n");
    reader.join();
    EXPECT_EQ(received, "through the pipe\n");
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A reader that leaves before the end: more than the pipe holds stays unwritten. The process
    // goes on (no SIGPIPE) and the message says why.
    std::thread quitter([&] { std::ifstream in(fifo); });
    const std::string message = failure(fifo, std::string(1 << 20, 'x'));
    quitter.join();
    EXPECT_NE(message.find("читатель канала закрыл его"), std::string::npos) << message;
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(WriteFile, CharacterDeviceIsWrittenInPlace) {
    WriteFileAtomically("/dev/null", "nothing");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    Folder dir;
    EXPECT_NE(failure(dir.path, "x").find("это папка"), std::string::npos);
}

// Runs `write` in a child process without root's rights (as nobody), so that permissions count
// even when the tests run as root; returns the child's message.
std::string failureWithoutRoot(const fs::path& file, std::string_view bytes) {
    if (geteuid() != 0)
        return failure(file, bytes);
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const std::string message = failure(file, bytes);
        if (write(channel[1], message.data(), message.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(channel[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : "child failed";
}

TEST(WriteFile, FailedWriteLeavesThePreviousFileAndSaysWhy) {
    Folder dir;
    const fs::path file = dir.path / "data.dat";
    WriteFileAtomically(file, "previous");

    // A folder without write permission.
    fs::permissions(dir.path, fs::perms(0555));
    const std::string message = failureWithoutRoot(file, "new");
    EXPECT_EQ(message, "Не удалось записать файл " + file.string() + ": нет прав на запись.");
    fs::permissions(dir.path, fs::perms(0755));
    EXPECT_EQ(contents(file), "previous");

    // A write cut short (here by the file size limit, which holds for root too).
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string cut = failure(file, std::string(5000, 'y'));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(cut.find("файл слишком велик"), std::string::npos) << cut;
    EXPECT_EQ(contents(file), "previous");
    EXPECT_EQ(dir.entries(), 1u);

    EXPECT_NE(failure(dir.path / "missing" / "x.ini", "x").find("папка не существует"), std::string::npos);
}

std::string readFailure(const fs::path& file, std::uintmax_t limit) {
    try {
        ReadWholeFile(file, limit);
    } catch (const UserError& e) {
        return e.what();
    }
    return "";
}

TEST(ReadFile, EachReaderTakesAtMostItsLimitFromFilesAndPipesAndNoDevice) {
    Folder dir;
    const fs::path file = dir.path / "pattern.gen";
    std::ofstream(file, std::ios::binary) << std::string(3 << 20, 'x');
    EXPECT_EQ(ReadWholeFile(file, 3 << 20).size(), std::size_t{3 << 20});
    EXPECT_NE(readFailure(file, 2 << 20).find("больше 2 МБ"), std::string::npos);

    // A pipe cannot tell its size: it is read up to the limit and refused beyond it, also when
    // its writer would never stop.
    const fs::path fifo = dir.path / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread small([&] { std::ofstream(fifo, std::ios::binary) << "[main]\n"; });
    EXPECT_EQ(ReadWholeFile(fifo, kSmallFileLimit), "[main]\n");
    small.join();
    auto oldHandler = std::signal(SIGPIPE, SIG_IGN); // the writer learns of the gone reader from its write
    std::thread endless([&] {
        std::ofstream out(fifo, std::ios::binary);
        const std::string piece(1 << 16, 'y');
        while (out.write(piece.data(), static_cast<std::streamsize>(piece.size())))
            ;
    });
    EXPECT_NE(readFailure(fifo, 1 << 20).find("больше 1 МБ"), std::string::npos);
    endless.join(); // its write fails once the reader has gone
    std::signal(SIGPIPE, oldHandler);

    EXPECT_NE(readFailure("/dev/zero", kSmallFileLimit).find("это устройство, а не файл"), std::string::npos);
}

} // namespace
} // namespace tralvex
