#include "decode_capture.h"

#include "atomic_write.h"
#include "cli_decode_options.h"
#include "data_file.h"
#include "logic_periods.h"
#include "user_error.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tralvex::cli {

namespace {

// Raw bus bytes from a file or a pipe, one byte a sample.
std::vector<std::uint8_t> readWhole(const std::string& path) {
    const std::string bytes = ReadWholeFile(path, kDataFileLimit);
    return {bytes.begin(), bytes.end()};
}

// The data files of the other pages share the head's first byte as their kind.
const char* otherPage(std::uint8_t kind) {
    switch (static_cast<DataFileKind>(kind)) {
    case DataFileKind::Oscilloscope:
        return "осциллографа";
    case DataFileKind::Spectrum:
        return "анализатора спектра";
    case DataFileKind::Recorder:
        return "самописца";
    case DataFileKind::Logic:
        break;
    }
    return nullptr;
}

// A logic data file with samples in it. The command line says why a file is refused: the format
// error alone, which the window shows, leaves a script's author guessing.
DataFileContent LoadLogicDataFile(const std::string& path) {
    auto refuse = [&](const std::string& reason) {
        throw UserError("Невозможно открыть выбранный файл:\r\n" + path + "\r\n" + reason);
    };
    const std::string bytes = ReadWholeFile(path, kDataFileLimit);
    if (const char* page = bytes.empty() ? nullptr : otherPage(static_cast<std::uint8_t>(bytes[0])))
        refuse(std::string("Это файл данных ") + page + ", а не логического анализатора.");
    DataFileContent file;
    try {
        file = DecodeDataFile(bytes, path);
    } catch (const DataFileRefused& refused) {
        refuse(refused.reason());
    }
    if (file.busA.empty())
        refuse("В файле нет отсчетов.");
    return file;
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
    DataFileContent file = LoadLogicDataFile(o.inputPath);
    const auto& tags = logic::kLogicPeriodTags;
    if (std::find(tags.begin(), tags.end(), file.tag) == tags.end())
        throw UserError(DataFileFormatError(o.inputPath));
    capture.period = logic::LogicPeriodForTag(file.tag, file.lanRegim);
    capture.busA = std::move(file.busA);
    capture.busB = std::move(file.busB);
    capture.hasBusB = file.lanRegim == kDataFileTwoBusMode;
    return capture;
}

} // namespace tralvex::cli
