#pragma once
// Names and colours of the sixteen logic channels (0..7 = A0..A7, 8..15 = B0..B7), kept in
// the settings file and in channel-setup files. Colours are the platform's signed 32-bit
// encoding: 0x00BBGGRR for plain colours; values with the top bit set name system colours and
// are stored as they are.

#include "logic_state.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tralvex {
class IniFile;
}

namespace tralvex::logic {

constexpr std::int32_t kColourRed = 0x000000FF;
constexpr std::int32_t kColourBlue = 0x00FF0000;

struct ChannelSetup {
    std::array<std::string, kChannels> LANChannelNames; // "Канал A0" .. "Канал B7"
    std::array<std::int32_t, kChannels> colours;        // red for bus A, blue for bus B

    ChannelSetup();
};

// "A0".."A7", "B0".."B7".
std::string ChannelLabel(int channel);

// The settings file keys: names "a0".."b7", colours "ca0".."cb7" in section "main"; a missing
// or unreadable key keeps the current value.
void ReadChannelSettings(const IniFile& ini, ChannelSetup& setup);
void WriteChannelSettings(IniFile& ini, const ChannelSetup& setup);

// Channel-setup file: section "main", keys name0, color0, ..., name15, color15. Saving keeps
// the other lines of an existing file; loading changes only the channels whose keys are
// present. Both throw UserError when the file cannot be read or written.
void SaveChannelSetup(const std::filesystem::path& path, const ChannelSetup& setup);
void LoadChannelSetup(const std::filesystem::path& path, ChannelSetup& setup);
// The loading step on a file already read.
void ReadChannelSetup(const IniFile& ini, ChannelSetup& setup);

} // namespace tralvex::logic
