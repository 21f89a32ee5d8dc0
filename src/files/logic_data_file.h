#pragma once
// Logic analyser data files: a 12-byte head (kind 0xC4, bus mode, two zero bytes, the sample
// count N big-endian, the period button's Tag little-endian), then N bytes of bus A and, in the
// two-bus mode, N bytes of bus B. Reading checks every length, so a cut or foreign file is
// refused instead of being read as samples.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tralvex {

constexpr std::uint8_t kLogicDataFileKind = 0xC4;
constexpr std::size_t kLogicDataFileHead = 12;
constexpr std::size_t kLogicDataFileMaxSamples = 102400; // the main diagram's length

struct LogicDataFile {
    std::uint8_t lanRegim = 0; // 2: bus B holds a second input bus
    std::int32_t periodTag = 0;
    std::vector<std::uint8_t> busA;
    std::vector<std::uint8_t> busB; // empty unless lanRegim is 2
};

// The file's bytes as they stand; name goes into the messages. Throws UserError for a head that is
// too short, another kind, no samples or more than 102 400, or a body shorter than the head says.
LogicDataFile ParseLogicDataFile(std::span<const std::uint8_t> bytes, const std::string& name);

// Reads and parses the file; UserError also when it cannot be read.
LogicDataFile ReadLogicDataFile(const std::filesystem::path& path);

// The message for a file this program does not know how to read (also for an unknown period Tag).
std::string UnknownDataFileMessage(const std::string& name);

} // namespace tralvex
