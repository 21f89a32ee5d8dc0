// The tool windows seen from the main window: created once in the start-up order, reached from
// the menu and from the pages, and keeping the dialog folders the settings file stores.

#include "about.h"
#include "clbr.h"
#include "error_reporter.h"
#include "filtration.h"
#include "osc_buzzer.h"
#include "shell/main_window.h"
#include "update.h"
#include "user_error.h"

#include <QAction>

namespace tralvex {

// Each window gets the main window as its Qt parent, so Qt deletes them with it; setToolWindows
// runs last so every pointer is set before the stored folders are pushed in.
ToolWindows createToolWindows(TfmMain& main) {
    ToolWindows tools;
    tools.update = new TfmUpDateSoft(main.session(), &main);
    tools.filtr = new TfmFiltr(main.responses(), &main);
    tools.buzzer = new TfmOSC_Buzzer(&main);
    tools.about = new TfmAbout(&main);
    tools.clbr = new TfmClbr(main.session(), main.acquisition(), &main);
    main.setToolWindows(tools);
    return tools;
}

void TfmMain::setToolWindows(const ToolWindows& windows) {
    // Folders chosen so far (defaults, or the settings file's) move into the windows.
    const QMap<QString, QString> folders = dialogFolders_;
    tools_ = windows;
    // The loop runs over the copy because setDialogFolder writes into dialogFolders_.
    for (auto it = folders.begin(); it != folders.end(); ++it)
        setDialogFolder(it.key(), it.value());
    // The calibration entry is enabled only when a calibration window exists; a missing action is
    // skipped.
    if (QAction* clbr = menuAction("miClbr"))
        clbr->setEnabled(tools_.clbr != nullptr);
}

// The five names a tool window owns are read back from that window, so a folder changed by its own
// dialog is seen; any other name comes from the map, and an unknown one gives an empty string.
QString TfmMain::dialogFolder(const QString& name) const {
    if (tools_.filtr && name == "odOpenFlt")
        return tools_.filtr->openFolder();
    if (tools_.filtr && name == "sdSaveFlt")
        return tools_.filtr->saveFolder();
    if (tools_.buzzer && name == "odOpenSound")
        return tools_.buzzer->soundFolder();
    if (tools_.clbr && name == "odOpenClbr")
        return tools_.clbr->openFolder();
    if (tools_.clbr && name == "sdSaveClbr")
        return tools_.clbr->saveFolder();
    return dialogFolders_.value(name);
}

void TfmMain::setDialogFolder(const QString& name, const QString& folder) {
    // The map is updated even for names a window owns, so it also holds folders set before the
    // windows exist; at most one window receives the value.
    dialogFolders_[name] = folder;
    if (tools_.filtr && name == "odOpenFlt")
        tools_.filtr->setOpenFolder(folder);
    else if (tools_.filtr && name == "sdSaveFlt")
        tools_.filtr->setSaveFolder(folder);
    else if (tools_.buzzer && name == "odOpenSound")
        tools_.buzzer->setSoundFolder(folder);
    else if (tools_.clbr && name == "odOpenClbr")
        tools_.clbr->setOpenFolder(folder);
    else if (tools_.clbr && name == "sdSaveClbr")
        tools_.clbr->setSaveFolder(folder);
}

void TfmMain::openFilterDesigner(bool channelA, FreqResponses& responses) {
    if (tools_.filtr)
        tools_.filtr->openForChannel(channelA);
    else
        MainShell::openFilterDesigner(channelA, responses);
}

void TfmMain::checkSoundAlerts() {
    if (tools_.buzzer)
        tools_.buzzer->CheckSoundAlerts(acq_, oscRanges_.rangeMvA, oscRanges_.rangeMvB);
}

void TfmMain::miUpDateClick() {
    // Refused with a UserError while any page is measuring; exec then shows the update window
    // modally.
    if (anyPageMeasuring())
        throw UserError("Перед обновлением ПО, пожалуйста, остановите запущенное измерение.");
    if (tools_.update)
        tools_.update->exec();
}

void TfmMain::miClbrClick() {
    if (!tools_.clbr)
        return;
    // show, raise and activateWindow bring an already open window to the front as well as opening
    // a hidden one.
    tools_.clbr->show();
    tools_.clbr->raise();
    tools_.clbr->activateWindow();
}

void TfmMain::miAnalogSoundClick() {
    if (!tools_.buzzer)
        return;
    tools_.buzzer->show();
    tools_.buzzer->raise();
    tools_.buzzer->activateWindow();
}

} // namespace tralvex
