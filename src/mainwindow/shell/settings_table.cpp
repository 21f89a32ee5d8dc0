/*
 * Works out where the settings file, the dialogs' folders and the help page live. It also keeps
 * settings rows sorted by one fixed key list, so reading and writing follow that list however the
 * rows were added. add finds the row's key in kKeyOrder and inserts the row before the first one
 * at an equal or later position; applyAll, writeAll and keys then walk rows_ front to back. The
 * row builders capture the key with a default and a getter in closures over the settings section
 * of an IniFile.
 */
#include "shell/settings_table.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace tralvex {

namespace {

// A key's index here is its sort position in SettingsTable (odOpenFlt 0, a0 18, LastTs 64), and
// add rejects any row whose key is absent, so a new key must be listed here first.
constexpr std::string_view kKeyOrder[] = {
    "odOpenFlt",
    "sdSaveFlt",
    "odOpenLANSetup",
    "sdSaveLANSetup",
    "odOpenGeneratorData",
    "sdSaveGeneratorData",
    "odOpenSound",
    "sdSaveFileData",
    "odOpenFileData",
    "sdSaveFileEMF",
    "sdSaveFileBMP",
    "miAnalog10bit",
    "EvenningCh1",
    "EvenningCh2",
    "miAnalogGetParamBefore",
    "miLANPatch",
    "miLANKeepOUT",
    "miLANStat",
    "a0",
    "a1",
    "a2",
    "a3",
    "a4",
    "a5",
    "a6",
    "a7",
    "b0",
    "b1",
    "b2",
    "b3",
    "b4",
    "b5",
    "b6",
    "b7",
    "ca0",
    "ca1",
    "ca2",
    "ca3",
    "ca4",
    "ca5",
    "ca6",
    "ca7",
    "cb0",
    "cb1",
    "cb2",
    "cb3",
    "cb4",
    "cb5",
    "cb6",
    "cb7",
    "OscVoltDivCh1",
    "OscVoltDivCh2",
    "FFTVoltDivCh1",
    "FFTVoltDivCh2",
    "RecVoltDivCh1",
    "RecVoltDivCh2",
    "OscOnCh",
    "FFTOnCh",
    "RecOnCh",
    "LanRegim",
    "OscTagDiv",
    "FFTTagDiv",
    "RecTagDiv",
    "LANTagDiv",
    "LastTs",
};

// Goes through the QString's UTF-8 bytes; an empty folder string gives an empty path, and anything
// joined to it is then relative.
std::filesystem::path toPath(const QString& folder) {
    return std::filesystem::path(folder.toStdString());
}

} // namespace

std::filesystem::path findHelpFile(const std::filesystem::path& executableFolder) {
    const std::filesystem::path beside = executableFolder / "help" / "index.html";
    // lexically_normal folds bin/.. away, so for an executable in /usr/bin this path starts
    // /usr/share/ rather than /usr/bin/../share/.
    const std::filesystem::path installed =
        (executableFolder / ".." / "share" / "tralvex" / "help" / "index.html").lexically_normal();
    std::error_code error; // an unreadable folder counts as no help there
    if (!std::filesystem::is_regular_file(beside, error) && std::filesystem::is_regular_file(installed, error))
        return installed;
    return beside;
}

AppFolders resolveAppFolders(const std::filesystem::path& executableFolder) {
    AppFolders folders;
    folders.helpFile = findHelpFile(executableFolder);
    // An installed program run by root finds /usr/bin writable; its settings still go to XDG.
    const bool installed = folders.helpFile != executableFolder / "help" / "index.html";
    // installed holds only when findHelpFile chose the share/ path, so a build with no help folder
    // beside it still counts as portable when its folder is writable.
    QFileInfo exeDir(QString::fromStdString(executableFolder.string()));
    if (!installed && exeDir.isDir() && exeDir.isWritable()) {
        folders.settingsFile = executableFolder / kSettingsFileName;
        folders.dialogsRoot = executableFolder;
        return folders;
    }
    // GenericConfigLocation follows $XDG_CONFIG_HOME and falls back to ~/.config.
    folders.settingsFile =
        toPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) / "tralvex" / kSettingsFileName;
    folders.dialogsRoot = toPath(QDir::homePath()) / "tralvex";
    return folders;
}

std::span<const std::string_view> settingsKeyOrder() {
    return kKeyOrder;
}

// Keeps rows_ in ascending position by linear search: adding a0 (position 18) to rows at positions
// 0 and 60 inserts it between them. On either throw the table is left unchanged.
void SettingsTable::add(SettingsRow row) {
    auto order = settingsKeyOrder();
    auto it = std::find(order.begin(), order.end(), row.key);
    if (it == order.end())
        throw std::logic_error("settings key outside the file order: " + row.key);
    std::size_t position = static_cast<std::size_t>(it - order.begin());
    auto at = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first >= position; });
    if (at != rows_.end() && at->first == position)
        throw std::logic_error("settings key added twice: " + row.key);
    rows_.insert(at, {position, std::move(row)});
}

// Rows run in file order, not in the order add was called; a row with an empty apply or write
// makes these throw std::bad_function_call.
void SettingsTable::applyAll(const IniFile& ini) const {
    for (const auto& [position, row] : rows_)
        row.apply(ini);
}

void SettingsTable::writeAll(IniFile& ini) const {
    for (const auto& [position, row] : rows_)
        row.write(ini);
}

std::vector<std::string> SettingsTable::keys() const {
    std::vector<std::string> keys;
    for (const auto& [position, row] : rows_)
        keys.push_back(row.key);
    return keys;
}

// fallback goes to readInteger along with the key; current is called only when writeAll runs, so
// it reports the state at that moment, not when the row was built.
SettingsRow integerRow(std::string key, long long fallback, std::function<void(long long)> apply,
                       std::function<long long()> current) {
    SettingsRow row;
    row.key = key;
    row.apply = [key, fallback, apply](const IniFile& ini) { apply(ini.readInteger(kSettingsSection, key, fallback)); };
    row.write = [key, current](IniFile& ini) { ini.writeInteger(kSettingsSection, key, current()); };
    return row;
}

SettingsRow boolRow(std::string key, bool fallback, std::function<void(bool)> apply, std::function<bool()> current) {
    SettingsRow row;
    row.key = key;
    row.apply = [key, fallback, apply](const IniFile& ini) { apply(ini.readBool(kSettingsSection, key, fallback)); };
    row.write = [key, current](IniFile& ini) { ini.writeBool(kSettingsSection, key, current()); };
    return row;
}

SettingsRow textRow(std::string key, QString fallback, std::function<void(const QString&)> apply,
                    std::function<QString()> current) {
    SettingsRow row;
    row.key = key;
    row.apply = [key, fallback, apply](const IniFile& ini) {
        apply(QString::fromStdString(ini.readString(kSettingsSection, key, fallback.toStdString())));
    };
    row.write = [key, current](IniFile& ini) { ini.write(kSettingsSection, key, current().toStdString()); };
    return row;
}

// Example: prefix spbtOscVoltDiv, suffix Ch1 and v 15 give spbtOscVoltDiv1.5Ch1, since
// std::to_chars without a format writes the shortest form of 1.5.
std::string voltDivButtonName(std::string_view prefix, long long v, std::string_view suffix) {
    std::string name(prefix);
    if (v < 10) {
        name += "0" + std::to_string(v);
    } else {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v) / 10.0);
        name.append(buffer, result.ptr);
    }
    name += suffix;
    return name;
}

// llround rounds halves away from zero: 500 mV gives 5, 250 mV gives 3.
long long voltDivSettingValue(double rangeMv) {
    return std::llround(rangeMv / 100.0);
}

// v / 1000 and v / 100 are integer divisions. Traces: Oscilloscope 100 gives spbtOscTimeDiv100us
// and 2000 gives spbtOscTimeDiv2ms; Recorder 5 gives spbtRecTimeDiv50ms and 200 gives
// spbtRecTimeDiv2s.
std::string timeDivButtonName(TimeDivPage page, long long v) {
    switch (page) {
    case TimeDivPage::Oscilloscope:
        return v <= 500 ? "spbtOscTimeDiv" + std::to_string(v) + "us"
                        : "spbtOscTimeDiv" + std::to_string(v / 1000) + "ms";
    case TimeDivPage::Spectrum:
        return v <= 500 ? "spbtFFT_F" + std::to_string(v) : "spbtFFT_F" + std::to_string(v / 1000) + "K";
    case TimeDivPage::Recorder:
        return v <= 50 ? "spbtRecTimeDiv" + std::to_string(v * 10) + "ms"
                       : "spbtRecTimeDiv" + std::to_string(v / 100) + "s";
    case TimeDivPage::Logic:
        return v != 0 ? "spbtLANTimeDiv" + std::to_string(v) + "us" : "spbtLANTimeDiv05us";
    }
    return {};
}

// Only the low two bits count: 1 is A, 2 is B, 3 both; 0, and likewise 4, become 3.
int channelBitsFromSetting(long long value) {
    int bits = static_cast<int>(value & 3);
    return bits == 0 ? 3 : bits;
}

} // namespace tralvex
