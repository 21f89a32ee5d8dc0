/*
 * Turns a logic analyser data file's bytes into a LogicDataFile, or refuses them with a UserError
 * that names the file and gives the reason. ReadLogicDataFile reads at most the largest file a
 * head can announce and passes the bytes to ParseLogicDataFile. The parser checks the head length,
 * the kind byte, the sample count and the body length, in that order, before it copies any sample.
 */
#include "logic_data_file.h"

#include "user_error.h"

#include <fstream>

namespace tralvex {

namespace {

// Every refusal has the same opening line, then the file name and the reason, separated by CRLF.
std::string refusal(const std::string& name, const std::string& reason) {
    return "Не возможно открыть выбранный файл:\r\n" + name + "\r\n" + reason;
}

// The data files of the other pages share the head's first byte as their kind.
const char* otherPage(std::uint8_t kind) {
    switch (kind) {
    case 0xF1:
        return "осциллографа";
    case 0xE2:
        return "анализатора спектра";
    case 0xD3:
        return "самописца";
    default:
        return nullptr;
    }
}

} // namespace

std::string UnknownDataFileMessage(const std::string& name) {
    return refusal(name, "Не известный формат файла.");
}

LogicDataFile ParseLogicDataFile(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.size() < kLogicDataFileHead)
        throw UserError(refusal(name, "Файл короче заголовка (" + std::to_string(kLogicDataFileHead) + " байт)."));
    // A kind byte that another page's files use gets a message naming that page; any other kind
    // byte gets the generic unknown-format text.
    if (bytes[0] != kLogicDataFileKind) {
        if (const char* page = otherPage(bytes[0]))
            throw UserError(refusal(name, std::string("Это файл данных ") + page + ", а не логического анализатора."));
        throw UserError(UnknownDataFileMessage(name));
    }
    LogicDataFile file;
    file.lanRegim = bytes[1];
    // For example, count bytes 00 00 01 00 give 256 samples, while Tag bytes 00 01 00 00 give 256
    // too, read from the other end.
    const std::uint32_t count = std::uint32_t{bytes[4]} << 24 | std::uint32_t{bytes[5]} << 16 |
                                std::uint32_t{bytes[6]} << 8 | std::uint32_t{bytes[7]};
    file.periodTag = static_cast<std::int32_t>(std::uint32_t{bytes[8]} | std::uint32_t{bytes[9]} << 8 |
                                               std::uint32_t{bytes[10]} << 16 | std::uint32_t{bytes[11]} << 24);
    if (count == 0)
        throw UserError(refusal(name, "В файле нет отсчетов."));
    if (count > kLogicDataFileMaxSamples)
        throw UserError(refusal(name, "Число отсчетов в заголовке (" + std::to_string(count) + ") больше " +
                                          std::to_string(kLogicDataFileMaxSamples) + "."));
    // Only mode 2 carries bus B, so 256 samples need 12 + 256 = 268 bytes in other modes and 12 +
    // 512 = 524 in mode 2; bytes beyond that are ignored.
    const std::size_t buses = file.lanRegim == 2 ? 2 : 1;
    const std::size_t need = kLogicDataFileHead + buses * count;
    if (bytes.size() < need)
        throw UserError(refusal(name, "Файл обрезан: по заголовку в нем " + std::to_string(need) + " байт, а есть " +
                                          std::to_string(bytes.size()) + "."));
    const auto body = bytes.begin() + kLogicDataFileHead;
    file.busA.assign(body, body + count);
    if (buses == 2)
        file.busB.assign(body + count, body + 2 * count);
    return file;
}

LogicDataFile ReadLogicDataFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UserError("Не удалось открыть файл " + path.string() + ".");
    // Nothing past the largest file the head can announce is needed.
    constexpr std::size_t kLargest = kLogicDataFileHead + 2 * kLogicDataFileMaxSamples;
    std::vector<std::uint8_t> bytes(kLargest);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        throw UserError("Не удалось прочитать файл " + path.string() + ".");
    // A file shorter than the buffer sets eof and fail but not bad, which is the normal case here;
    // gcount trims the buffer to the bytes actually read, so the parser's length checks see the
    // real size.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ParseLogicDataFile(bytes, path.string());
}

} // namespace tralvex
