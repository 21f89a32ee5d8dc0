#pragma once
// Measurement data files (*.dat) of the four measuring pages: a 12-byte head whose first byte
// names the page, then the page's data. Little-endian throughout, except the sample count of the
// recorder and logic files, which is big-endian.
//
//   byte 0      kind: 0xF1 oscilloscope, 0xE2 spectrum, 0xD3 recorder, 0xC4 logic
//   byte 1      analogue: bit 0 channel A on, bit 1 channel B on (recorder: bit 4 10-bit samples);
//               logic: the bus mode (LanRegim)
//   bytes 2, 3  analogue: volts/div codes of channel A and B (range in mV / 100); logic: 0
//   bytes 4..7  oscilloscope, spectrum: byte 4 = 1 for 10-bit samples, 5..7 ignored;
//               recorder, logic: the count N, big-endian
//   bytes 8..11 Tag of the page's last time-base (or frequency) button, signed
// Body: oscilloscope and spectrum 1024 doubles of channel A, then 1024 of channel B; recorder N
// doubles per channel that is on, A first; logic N bytes of bus A, then N of bus B in the
// two-bus mode (LanRegim 2).
//
// Reading refuses, with the one format error the user sees, anything a save cannot have
// produced: an unknown kind, a file shorter than its head and count announce, a logic count
// above what the logic buffers hold. Nothing is returned then, so nothing on screen changes.

#include "user_error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

enum class DataFileKind : std::uint8_t {
    Oscilloscope = 0xF1,
    Spectrum = 0xE2,
    Recorder = 0xD3,
    Logic = 0xC4,
};

inline constexpr std::size_t kDataFileHeadSize = 12;
// Values per channel in oscilloscope and spectrum files, whatever the sample count was.
inline constexpr std::size_t kDataFileAnalogValues = 1024;
// The logic page's main diagram holds at most this many samples per bus.
inline constexpr std::size_t kDataFileMaxLogicSamples = 102400;
// The bus mode whose files carry bus B too.
inline constexpr std::uint8_t kDataFileTwoBusMode = 2;

// What one file holds. Which members count depends on the kind (see the layout above).
struct DataFileContent {
    DataFileKind kind = DataFileKind::Oscilloscope;
    // Analogue kinds.
    bool channelA = false;
    bool channelB = false;
    bool tenBit = false;
    std::uint8_t rangeCodeA = 0;
    std::uint8_t rangeCodeB = 0;
    // Oscilloscope and spectrum: kDataFileAnalogValues each. Recorder: the points of each channel
    // that is on, all of one length; a channel that is off has none.
    std::vector<double> valuesA{};
    std::vector<double> valuesB{};
    // Logic: the bus mode, bus A, and bus B (as long as bus A) in the two-bus mode only.
    std::uint8_t lanRegim = 0;
    std::vector<std::uint8_t> busA{};
    std::vector<std::uint8_t> busB{};
    // Tag of the time-base or frequency button.
    std::int32_t tag = 0;
};

// A refused file. what() is the one format error the window shows; reason() says in a sentence
// what is wrong (cut short, a count too large, an unknown kind), for the command line, which has
// no file dialog to try again with and tells the user more.
class DataFileRefused : public UserError {
public:
    DataFileRefused(const std::string& fileName, std::string reason);
    const std::string& reason() const { return reason_; }
    // "Невозможно открыть выбранный файл:" + name + the reason, in three lines.
    std::string detailedText() const { return detailed_; }

private:
    std::string reason_;
    std::string detailed_;
};

// The file's bytes. Throws std::invalid_argument when the content does not fit its kind's layout
// (a wrong array length), which only a fault of the caller can cause.
std::string EncodeDataFile(const DataFileContent& content);

// The content of a file's bytes; `fileName` names the file in the format error (DataFileRefused).
DataFileContent DecodeDataFile(std::string_view bytes, const std::string& fileName);

// Writes through a temporary file renamed over the target: a failed save leaves an existing file
// as it was. Throws UserError when the file cannot be written.
void SaveDataFile(const std::filesystem::path& path, const DataFileContent& content);

// Reads and decodes a file; UserError when it cannot be read, DataFileRefused when it is refused.
DataFileContent LoadDataFile(const std::filesystem::path& path);

// "Невозможно открыть выбранный файл:" + name + "Неизвестный формат файла." in three lines.
std::string DataFileFormatError(const std::string& fileName);

} // namespace tralvex
