// The rows of the settings file the main window and its pages handle, and reading and writing
// the file. Each page adds its own rows; a row lands at its key's place in the file order.

#include "error_reporter.h"
#include "shell/main_window.h"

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

    for (MainPage* page : pages_)
        page->addSettingsRows(settings_);

    settings_.add(integerRow(
        "LastTs", pgcntrMain_->currentIndex(),
        [this](long long v) {
            const int last = static_cast<int>(pages_.size()) - 1;
            const int page = static_cast<int>(std::clamp<long long>(v, 0, last));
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
        reportError(this, error);
    }
    try {
        settings_.applyAll(ini);
    } catch (const std::exception& error) {
        reportError(this, error);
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
