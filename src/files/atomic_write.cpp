#include "atomic_write.h"

#include "user_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tralvex {

namespace {
[[noreturn]] void cannotWrite(const std::filesystem::path& target) {
    throw UserError("Не удалось записать файл " + target.string() + ".");
}
} // namespace

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        cannotWrite(target);
    bool ok = true;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // New files get the usual permissions (mkstemp creates them 0600).
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(pattern.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(pattern.c_str());
        cannotWrite(target);
    }
}

std::string ReadWholeFile(const std::filesystem::path& source) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(source, error);
    // A folder opens as a stream on Linux and tells an absurd size: refused by name instead.
    if (std::filesystem::is_directory(status))
        throw UserError("Не удалось открыть файл " + source.string() + ": это папка.");
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw UserError("Не удалось открыть файл " + source.string() + ".");
    // A plain file is read in one piece into a buffer of its size: a day of recording is 138 MB,
    // and a growing buffer would copy it several times over.
    std::string bytes;
    if (std::filesystem::is_regular_file(status)) {
        const std::uintmax_t size = std::filesystem::file_size(source, error);
        if (!error && size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), static_cast<std::streamsize>(size));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    // Whatever a file that cannot tell its size (or grew meanwhile) holds beyond that.
    if (!in.eof()) {
        in.clear();
        std::ostringstream rest;
        rest << in.rdbuf();
        bytes += rest.str();
    }
    if (in.bad())
        throw UserError("Не удалось прочитать файл " + source.string() + ".");
    return bytes;
}

} // namespace tralvex
