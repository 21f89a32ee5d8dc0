#include "decode_capture.h"

#include "cli_decode_options.h"
#include "logic_data_file.h"
#include "logic_periods.h"
#include "user_error.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tralvex::cli {

namespace {

std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UserError("Не удалось открыть файл " + path + ".");
    std::vector<std::uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) { // one read for a plain file
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } else { // a pipe cannot tell its length
        in.clear();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
