#pragma once
// The settings file tralvex.ini: where it lives, and the ordered table of its keys. Each row
// says how a key's stored value is applied when the main window is first shown and what is
// written for it when the window closes. Rows are placed by the fixed key order of the file
// (kSettingsKeyOrder), whoever adds them and whenever, so a page adds its own rows and the
// file keeps its order. Keys nobody handles are skipped; an existing file keeps their lines.

#include "ini_file.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

inline constexpr const char* kSettingsSection = "main";
inline constexpr const char* kSettingsFileName = "tralvex.ini";

// Where the application keeps its files.
struct AppFolders {
    std::filesystem::path settingsFile; // tralvex.ini
    std::filesystem::path dialogsRoot;  // holds the dialogs' starting folders: flt, la, gen, wav, data, koef
    std::filesystem::path helpFile;     // help/index.html (findHelpFile)
};

// The help page: help/index.html beside the executable (a portable build, the build tree), else
// share/tralvex/help/index.html of the prefix whose bin/ holds the executable (an installed
// program). When neither exists, the one beside the executable, so a message names a place.
std::filesystem::path findHelpFile(const std::filesystem::path& executableFolder);

// A portable install (the executable's folder is writable and not an installation's bin/, whose
// help lies under share/) keeps everything beside the executable. Otherwise the settings go to
// $XDG_CONFIG_HOME/tralvex/ (~/.config/tralvex/) and the dialogs start under ~/tralvex/.
AppFolders resolveAppFolders(const std::filesystem::path& executableFolder);

// Every key of the file in the order it is read at start-up and written at close.
std::span<const std::string_view> settingsKeyOrder();

struct SettingsRow {
    std::string key;
    std::function<void(const IniFile&)> apply; // reads its key (with its default) and applies it
    std::function<void(IniFile&)> write;       // writes its key
};

class SettingsTable {
public:
    // Places the row by its key's position in the file order. A key outside that order, or one
    // already in the table, is a programming error (std::logic_error).
    void add(SettingsRow row);
    void applyAll(const IniFile& ini) const;
    void writeAll(IniFile& ini) const;
    std::vector<std::string> keys() const;

private:
    std::vector<std::pair<std::size_t, SettingsRow>> rows_; // (position in the file order, row)
};

// Rows of the usual kinds.
SettingsRow integerRow(std::string key, long long fallback, std::function<void(long long)> apply,
                       std::function<long long()> current);
SettingsRow boolRow(std::string key, bool fallback, std::function<void(bool)> apply, std::function<bool()> current);
SettingsRow textRow(std::string key, QString fallback, std::function<void(const QString&)> apply,
                    std::function<QString()> current);

// Name of the volts button restored from a stored value v (the range in units of 100 mV):
// prefix "0" v suffix for v below 10, otherwise prefix, v / 10 in shortest decimal form, suffix.
// 200 -> spbtOscVoltDiv20Ch1, 5 -> spbtOscVoltDiv05Ch1.
std::string voltDivButtonName(std::string_view prefix, long long v, std::string_view suffix);
// The stored value of a range in mV: range / 100, rounded.
long long voltDivSettingValue(double rangeMv);

// The page whose time/div (or frequency) button a stored Tag names.
enum class TimeDivPage { Oscilloscope, Spectrum, Recorder, Logic };
// Name of the button FindTimeDivButton looks for: spbtOscTimeDiv100us, spbtOscTimeDiv2ms,
// spbtFFT_F10K, spbtRecTimeDiv10ms, spbtLANTimeDiv05us...
std::string timeDivButtonName(TimeDivPage page, long long v);

// Channel bits of an OnCh key (bit 0 channel A, bit 1 channel B); neither bit counts as both.
int channelBitsFromSetting(long long value);

} // namespace tralvex
