// The small menu commands of the main window: quit, clear, firmware update, help, about.

#include "about.h"
#include "error_reporter.h"
#include "open_external.h"
#include "shell/main_window.h"
#include "user_error.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QUrl>

namespace tralvex {

// Each handler is found through the objectName that buildMainMenu gives its item, so renaming an
// item in menu_bar.cpp means renaming it here too. Every connection goes through connectGuarded,
// not a plain connect.
void TfmMain::connectShellMenu() {
    connectGuarded(menuAction("miFileOpen"), &QAction::triggered, this, &TfmMain::miFileOpenClick);
    connectGuarded(menuAction("miFileSaveData"), &QAction::triggered, this, &TfmMain::miFileSaveDataClick);
    connectGuarded(menuAction("miFileExport"), &QAction::triggered, this, &TfmMain::miFileExportClick);
    connectGuarded(menuAction("miFileQuit"), &QAction::triggered, this, &TfmMain::miFileQuitClick);
    connectGuarded(menuAction("miEditClear"), &QAction::triggered, this, &TfmMain::miEditClearClick);
    connectGuarded(menuAction("miUpDate"), &QAction::triggered, this, &TfmMain::miUpDateClick);
    connectGuarded(menuAction("miHelp"), &QAction::triggered, this, &TfmMain::miHelpClick);
    connectGuarded(menuAction("miAbout"), &QAction::triggered, this, &TfmMain::miAboutClick);
    connectGuarded(menuAction("miClbr"), &QAction::triggered, this, &TfmMain::miClbrClick);
    connectGuarded(menuAction("miAnalogSound"), &QAction::triggered, this, &TfmMain::miAnalogSoundClick);
}

void TfmMain::miFileQuitClick() {
    close();
}

// Clear acts on the current page only; with no current page the command does nothing.
void TfmMain::miEditClearClick() {
    if (MainPage* page = currentPage())
        page->clear();
}

// The configured help path is made absolute and cleaned, so the error shows the full path that was
// checked. A missing file or a directory raises UserError and nothing is opened.
void TfmMain::miHelpClick() {
    const QString path =
        QDir::cleanPath(QFileInfo(QString::fromStdString(options_.folders.helpFile.string())).absoluteFilePath());
    if (!QFileInfo(path).isFile())
        throw UserError(("Не найден файл помощи:\r\n" + path).toStdString());
    openExternal(QUrl::fromLocalFile(path), this);
}

// The About dialog is optional: when none exists the command does nothing, otherwise the dialog
// runs modally.
void TfmMain::miAboutClick() {
    if (tools_.about)
        tools_.about->exec();
}

} // namespace tralvex
