#include "decode_capture.h"

#include "cli_decode_options.h"
#include "logic_data_file.h"
#include "logic_periods.h"
#include "user_error.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tralvex::cli {

namespace {

std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw UserError("Не удалось прочитать файл " + path + ": это папка.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UserError("Не удалось открыть файл " + path + ".");
    std::vector<std::uint8_t> bytes;
    if (const auto size = std::filesystem::file_size(path, ec); !ec)
        bytes.reserve(size);
    // In pieces, so a pipe, which cannot tell its length, reads as well as a plain file.
    constexpr std::size_t kPiece = 1 << 20;
    while (in) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPiece);
        in.read(reinterpret_cast<char*>(bytes.data() + had), kPiece);
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        throw UserError("Не удалось прочитать файл " + path + ".");
    return bytes;
}

} // namespace

LogicTrace DecodeCapture::trace(int channel) const {
    if (channel >= 8 && !hasBusB)
        throw UserError("В файле нет шины B (он записан без второй входной шины): канал " + ChannelName(channel) +
                        " недоступен.");
    LogicBuffers buffers{busA, busB, period, period, false};
    return ChannelTrace(buffers, channel);
}

DecodeCapture LoadDecodeCapture(const DecodeOptions& o) {
    DecodeCapture capture;
    if (!o.rawPath.empty() || o.inputPath.empty()) {
        capture.busA = readWhole(o.rawPath);
        capture.period = o.rawPeriod;
        return capture;
    }
    LogicDataFile file = ReadLogicDataFile(o.inputPath);
    const auto& tags = logic::kLogicPeriodTags;
    if (std::find(tags.begin(), tags.end(), file.periodTag) == tags.end())
        throw UserError(UnknownDataFileMessage(o.inputPath));
    capture.period = logic::LogicPeriodForTag(file.periodTag, file.lanRegim);
    capture.busA = std::move(file.busA);
    capture.busB = std::move(file.busB);
    capture.hasBusB = file.lanRegim == 2;
    return capture;
}

} // namespace tralvex::cli
