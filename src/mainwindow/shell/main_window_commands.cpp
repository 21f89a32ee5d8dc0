// The small menu commands of the main window: quit, clear, firmware update, help, about.

#include "about.h"
#include "shell/main_window.h"
#include "user_error.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QUrl>

namespace tralvex {

void TfmMain::connectShellMenu() {
    connect(menuAction("miFileOpen"), &QAction::triggered, this, &TfmMain::miFileOpenClick);
    connect(menuAction("miFileSaveData"), &QAction::triggered, this, &TfmMain::miFileSaveDataClick);
    connect(menuAction("miFileQuit"), &QAction::triggered, this, &TfmMain::miFileQuitClick);
    connect(menuAction("miEditClear"), &QAction::triggered, this, &TfmMain::miEditClearClick);
    connect(menuAction("miUpDate"), &QAction::triggered, this, &TfmMain::miUpDateClick);
    connect(menuAction("miHelp"), &QAction::triggered, this, &TfmMain::miHelpClick);
    connect(menuAction("miAbout"), &QAction::triggered, this, &TfmMain::miAboutClick);
    connect(menuAction("miClbr"), &QAction::triggered, this, &TfmMain::miClbrClick);
    connect(menuAction("miAnalogSound"), &QAction::triggered, this, &TfmMain::miAnalogSoundClick);
}

void TfmMain::miFileQuitClick() {
    close();
}

void TfmMain::miEditClearClick() {
    if (MainPage* page = currentPage())
        page->clear();
}

void TfmMain::miHelpClick() {
    const QString path =
        QDir::cleanPath(QFileInfo(QString::fromStdString(options_.folders.helpFile.string())).absoluteFilePath());
    if (!QFileInfo(path).isFile())
        throw UserError(("Не найден файл помощи:\r\n" + path).toStdString());
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TfmMain::miAboutClick() {
    if (tools_.about)
        tools_.about->exec();
}

} // namespace tralvex
