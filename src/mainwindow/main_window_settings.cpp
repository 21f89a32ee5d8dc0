// The rows of the settings file the main window and its pages handle, and reading and writing
// the file. A page that stores a setting adds its row in buildSettingsTable; the row lands at
// its key's place in the file order.

#include "fft_page.h"
#include "main_window.h"
#include "main_window_error_box.h"
#include "osc_page.h"
#include "rec_page.h"

#include <QDir>
#include <QTabWidget>

#include <algorithm>

namespace tralvex {

namespace {

// The dialogs whose starting folders the file keeps, with the sub-folder each starts in.
constexpr std::pair<const char*, const char*> kStoredDialogFolders[] = {
    {"odOpenFlt", "flt"},      {"sdSaveFlt", "flt"},           {"odOpenLANSetup", "la"},
    {"sdSaveLANSetup", "la"},  {"odOpenGeneratorData", "gen"}, {"sdSaveGeneratorData", "gen"},
    {"odOpenSound", "wav"},    {"sdSaveFileData", "data"},     {"odOpenFileData", "data"},
    {"sdSaveFileEMF", "data"}, {"sdSaveFileBMP", "data"},
};
// The calibration window's dialogs start in "koef"; their folder is not stored.
constexpr const char* kCalibrationDialogs[] = {"odOpenClbr", "sdSaveClbr"};

} // namespace

void TfmMain::buildSettingsTable() {
    // The dialogs' starting folders: the application's sub-folders until the file says otherwise.
    const QString root = QDir(QString::fromStdString(options_.folders.dialogsRoot.string())).absolutePath();
    auto subFolder = [&root](const char* name) { return QDir::cleanPath(root + "/" + name) + "/"; };
    for (const auto& [dialog, folder] : kStoredDialogFolders) {
        const QString name = QString::fromLatin1(dialog);
        dialogFolders_[name] = subFolder(folder);
        settings_.add(textRow(
            dialog, subFolder(folder), [this, name](const QString& value) { setDialogFolder(name, value); },
            [this, name] { return dialogFolder(name); }));
    }
    for (const char* dialog : kCalibrationDialogs)
        dialogFolders_[QString::fromLatin1(dialog)] = subFolder("koef");

    settings_.add(boolRow(
        "miAnalog10bit", true, [this](bool tenBit) { osc_->applyAdcWidthSetting(tenBit); },
        [this] { return menuAction("miAnalog10bit")->isChecked(); }));
    for (int channel : {1, 2}) {
        settings_.add(integerRow(
            "EvenningCh" + std::to_string(channel), 0,
            [this, channel](long long v) { osc_->applySmoothingSetting(channel, static_cast<int>(v)); },
            [this, channel] { return static_cast<long long>(osc_->smoothingSetting(channel)); }));
    }
    settings_.add(boolRow(
        "miAnalogGetParamBefore", true, [this](bool before) { osc_->applyParamBeforeSetting(before); },
        [this] { return osc_->paramBeforeSetting(); }));

    for (int channel : {1, 2}) {
        settings_.add(integerRow(
            "OscVoltDivCh" + std::to_string(channel), 200,
            [this, channel](long long v) { osc_->applyVoltDivSetting(channel, static_cast<int>(v)); },
            [this, channel] { return static_cast<long long>(osc_->voltDivSetting(channel)); }));
    }
    settings_.add(integerRow(
        "OscOnCh", 3, [this](long long v) { osc_->applyOnChSetting(channelBitsFromSetting(v)); },
        [this] { return static_cast<long long>(osc_->onChSetting()); }));
    settings_.add(integerRow(
        "OscTagDiv", 100, [this](long long tag) { osc_->applyTagDivSetting(static_cast<int>(tag)); },
        [this] { return static_cast<long long>(osc_->tagDivSetting()); }));

    for (int channel : {1, 2}) {
        settings_.add(integerRow(
            "FFTVoltDivCh" + std::to_string(channel), 200,
            [this, channel](long long v) { fft_->applyVoltDivSetting(channel, static_cast<int>(v)); },
            [this, channel] { return static_cast<long long>(fft_->voltDivSetting(channel)); }));
    }
    settings_.add(integerRow(
        "FFTOnCh", 3, [this](long long v) { fft_->applyOnChSetting(channelBitsFromSetting(v)); },
        [this] { return static_cast<long long>(fft_->onChSetting()); }));
    settings_.add(integerRow(
        "FFTTagDiv", 10000, [this](long long tag) { fft_->applyTagDivSetting(static_cast<int>(tag)); },
        [this] { return static_cast<long long>(fft_->tagDivSetting()); }));

    for (int channel : {1, 2}) {
        settings_.add(integerRow(
            "RecVoltDivCh" + std::to_string(channel), 200,
            [this, channel](long long v) { rec_->applyVoltDivSetting(channel, static_cast<int>(v)); },
            [this, channel] { return static_cast<long long>(rec_->voltDivSetting(channel)); }));
    }
    settings_.add(integerRow(
        "RecOnCh", 3, [this](long long v) { rec_->applyOnChSetting(channelBitsFromSetting(v)); },
        [this] { return static_cast<long long>(rec_->onChSetting()); }));
    settings_.add(integerRow(
        "RecTagDiv", 1, [this](long long tag) { rec_->applyTagDivSetting(static_cast<int>(tag)); },
        [this] { return static_cast<long long>(rec_->tagDivSetting()); }));

    settings_.add(integerRow(
        "LastTs", pgcntrMain_->currentIndex(),
        [this](long long v) {
            const int page = static_cast<int>(std::clamp<long long>(v, PageOsc, PageLAN));
            // Switching runs the page change; staying on the page must run it too.
            if (pgcntrMain_->currentIndex() != page)
                pgcntrMain_->setCurrentIndex(page);
            else
                pgcntrMainChange();
        },
        [this] { return static_cast<long long>(pgcntrMain_->currentIndex()); }));
}

void TfmMain::readSettings() {
    IniFile ini;
    try {
        ini = IniFile::load(options_.folders.settingsFile);
    } catch (const std::exception& error) {
        // An unreadable file is reported and the defaults apply.
        showErrorBox(this, error);
    }
    try {
        settings_.applyAll(ini);
    } catch (const std::exception& error) {
        showErrorBox(this, error);
    }
}

void TfmMain::writeSettings() const {
    const auto& path = options_.folders.settingsFile;
    // The existing file is updated in place, so keys this version does not know survive.
    IniFile ini = IniFile::load(path);
    settings_.writeAll(ini);
    std::error_code ignored; // a folder that cannot be created shows up as the save's error
    std::filesystem::create_directories(path.parent_path(), ignored);
    ini.save(path);
}

} // namespace tralvex
