#include "atomic_write.h"

#include "diagnostic_log.h"
#include "user_error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tralvex {

namespace {

[[noreturn]] void cannotWrite(const std::filesystem::path& target, int error) {
    throw UserError("Не удалось записать файл " + target.string() + ": " + SystemErrorText(error) + ".");
}

// Where the bytes go: a symbolic link is followed to its last target, so that the target is
// replaced and the link stays a link. A link that leads nowhere names the file to create.
std::filesystem::path resolveLinks(const std::filesystem::path& target) {
    std::filesystem::path at = target;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)))
            return at;
        std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec)
            cannotWrite(target, ec.value());
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    cannotWrite(target, ELOOP);
}

// Writes everything; false with errno set when the file refuses. A pipe whose reader has gone
// gives EPIPE, not the signal that would end the process.
bool writeAll(int fd, std::string_view bytes) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    const int error = errno;
    if (!ok && error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        // The signal raised by this write is pending on this thread: take it before unblocking.
        const timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return ok;
}

// A FIFO, a terminal or another device: written where it is, as a shell redirection would.
void writeInPlace(const std::filesystem::path& shown, const std::filesystem::path& file, std::string_view bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        cannotWrite(shown, errno);
    bool ok = writeAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        cannotWrite(shown, error);
}

// A regular file: the bytes go to a temporary file in the same folder, flushed to disk and renamed
// over the target, so a crash or a full disk never leaves a half-written file behind.
void replaceAtomically(const std::filesystem::path& shown, const std::filesystem::path& file, std::string_view bytes,
                       mode_t mode) {
    std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        cannotWrite(shown, errno);
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(pattern.c_str(), file.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::remove(pattern.c_str());
        cannotWrite(shown, error);
    }
}

} // namespace

std::string SystemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "нет прав на запись";
    case ENOENT:
        return "папка не существует";
    case ENOTDIR:
        return "часть пути не является папкой";
    case EISDIR:
        return "это папка";
    case ENOSPC:
        return "на диске нет места";
    case EDQUOT:
        return "превышена дисковая квота";
    case EROFS:
        return "диск доступен только для чтения";
    case EFBIG:
        return "файл слишком велик";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case ELOOP:
        return "слишком много символических ссылок";
    case EPIPE:
        return "читатель канала закрыл его";
    case ENXIO:
        return "у канала или устройства нет читателя";
    case EIO:
        return "ошибка ввода-вывода";
    case ETXTBSY:
        return "файл занят";
    default:
        return "системная ошибка " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path file = resolveLinks(target);
    struct stat info {};
    const char* how = "заменён целиком";
    if (::stat(file.c_str(), &info) != 0) {
        if (errno != ENOENT)
            cannotWrite(target, errno);
        replaceAtomically(target, file, bytes, 0644);
        how = "создан";
    } else if (S_ISREG(info.st_mode)) {
        replaceAtomically(target, file, bytes, info.st_mode & 07777); // the file keeps its permissions
    } else if (S_ISDIR(info.st_mode)) {
        cannotWrite(target, EISDIR);
    } else {
        writeInPlace(target, file, bytes);
        how = "записан на месте (канал или устройство)";
    }
    if (LogEnabled(LogArea::Files))
        LogLine(LogArea::Files, file.string() + ": " + how + ", " + std::to_string(bytes.size()) + " байт");
}

std::string ReadWholeFile(const std::filesystem::path& source, std::uintmax_t maxBytes) {
    const std::string name = source.string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(source, error);
    // A folder opens as a stream on Linux and tells an absurd size; a device (a terminal,
    // /dev/zero) may never end: both are refused by name instead of being read.
    if (std::filesystem::is_directory(status))
        throw UserError("Не удалось открыть файл " + name + ": это папка.");
    if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status) ||
        std::filesystem::is_socket(status))
        throw UserError("Не удалось открыть файл " + name + ": это устройство, а не файл.");
    const auto tooLarge = [&] {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.0f", static_cast<double>(maxBytes) / (1 << 20));
        return UserError("Не удалось открыть файл " + name + ": он больше " + limit +
                         " МБ, а файлы этого вида намного меньше. Возможно, выбран не тот файл.");
    };
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw UserError("Не удалось открыть файл " + name + ".");
    // A plain file is read in one piece into a buffer of its size: a day of recording is 138 MB,
    // and a growing buffer would copy it several times over.
    std::string bytes;
    if (std::filesystem::is_regular_file(status)) {
        const std::uintmax_t size = std::filesystem::file_size(source, error);
        if (!error && size > maxBytes)
            throw tooLarge();
        if (!error && size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), static_cast<std::streamsize>(size));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    // A pipe, which cannot tell its size, or a file that grew meanwhile: the rest in pieces, up
    // to one byte beyond the limit, which tells that there is more.
    constexpr std::size_t kPiece = 1 << 20;
    while (in && !in.eof() && bytes.size() <= maxBytes) {
        const std::size_t had = bytes.size();
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uintmax_t>(kPiece, maxBytes + 1 - had));
        bytes.resize(had + piece);
        in.read(bytes.data() + had, static_cast<std::streamsize>(piece));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    if (bytes.size() > maxBytes)
        throw tooLarge();
    if (in.bad())
        throw UserError("Не удалось прочитать файл " + name + ".");
    return bytes;
}

} // namespace tralvex
