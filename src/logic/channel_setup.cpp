/*
 * Moves the sixteen channel names and colours between a ChannelSetup and an IniFile, all in
 * section "main". The settings file uses letter keys built from ChannelLabel (a0, ca0), and the
 * channel-setup file uses numbered keys (name0, color0). Both readers fall back to the value
 * already held, so an absent key leaves that channel as it was.
 */
#include "channel_setup.h"

#include "ini_file.h"

#include <limits>

namespace tralvex::logic {

namespace {

const std::string kSection = "main";

// A colour key that holds no 32-bit number keeps the current colour.
void readColour(const IniFile& ini, const std::string& key, std::int32_t& colour) {
    // The default lies below the int32 range, so a missing key fails the check below and colour
    // keeps its value.
    constexpr long long kMissing = std::numeric_limits<long long>::min();
    long long v = ini.readInteger(kSection, key, kMissing);
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        colour = static_cast<std::int32_t>(v);
}

// "a0".."a7", "b0".."b7".
std::string settingsKey(int channel) {
    std::string key = ChannelLabel(channel);
    // Only the bus letter is lower-cased: "B3" becomes "b3".
    key[0] = static_cast<char>(key[0] - 'A' + 'a');
    return key;
}

} // namespace

ChannelSetup::ChannelSetup() {
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        LANChannelNames[c] = "Канал " + ChannelLabel(c);
        // Channels 0..7 (bus A) start red and 8..15 (bus B) start blue.
        colours[c] = c < 8 ? kColourRed : kColourBlue;
    }
}

std::string ChannelLabel(int channel) {
    std::string label(1, channel < 8 ? 'A' : 'B');
    label += static_cast<char>('0' + channel % 8);
    return label;
}

void ReadChannelSettings(const IniFile& ini, ChannelSetup& setup) {
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        std::string key = settingsKey(c);
        setup.LANChannelNames[c] = ini.readString(kSection, key, setup.LANChannelNames[c]);
        readColour(ini, "c" + key, setup.colours[c]);
    }
}

void WriteChannelSettings(IniFile& ini, const ChannelSetup& setup) {
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        std::string key = settingsKey(c);
        ini.write(kSection, key, setup.LANChannelNames[c]);
        ini.writeInteger(kSection, "c" + key, setup.colours[c]);
    }
}

void SaveChannelSetup(const std::filesystem::path& path, const ChannelSetup& setup) {
    // The existing file is loaded first, so its other keys and sections survive the write.
    IniFile ini = IniFile::load(path);
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        ini.write(kSection, "name" + std::to_string(c), setup.LANChannelNames[c]);
        ini.writeInteger(kSection, "color" + std::to_string(c), setup.colours[c]);
    }
    ini.save(path);
}

void LoadChannelSetup(const std::filesystem::path& path, ChannelSetup& setup) {
    ReadChannelSetup(IniFile::load(path), setup);
}

void ReadChannelSetup(const IniFile& ini, ChannelSetup& setup) {
    // Reads go into a copy, and setup is replaced by it only after the loop ends.
    ChannelSetup loaded = setup;
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        loaded.LANChannelNames[c] = ini.readString(kSection, "name" + std::to_string(c), setup.LANChannelNames[c]);
        readColour(ini, "color" + std::to_string(c), loaded.colours[c]);
    }
    setup = loaded;
}

} // namespace tralvex::logic
