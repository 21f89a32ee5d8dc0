#pragma once
// What the pages of the main window share and how the window reaches them.
//
// A page gets a PageContext: the device session, the analogue acquisition state, the frequency
// responses, and the window frame as a MainShell (status text, disabling the other pages while
// it measures, the menu items it handles). The window holds its pages as MainPage objects in tab
// order and reaches them only through that interface; the list of pages is made in one place
// (page_list.cpp).

#include "data_file.h"
#include "freq_response.h"
#include "usb.h"
#include "usb_math.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QAction;
class QWidget;

namespace tralvex {

class PictureSource;
class SettingsTable;

// The window frame as the pages see it.
class MainShell {
public:
    virtual ~MainShell() = default;
    // Text of status panel 0 whenever no hint shows ("" clears it).
    virtual void setStatusText(const QString& text) = 0;
    // While `measuringPage` measures, the other pages are disabled; enabled again after.
    virtual void setOtherPagesEnabled(QWidget* measuringPage, bool enabled) = 0;
    virtual bool isActivePage(const QWidget* page) const = 0;
    // A main-menu item by its objectName (created by the frame, handled by a page); null if absent.
    virtual QAction* menuAction(const QString& objectName) const = 0;
    // A page measures (a run button is red).
    virtual bool anyPageMeasuring() const { return false; }
    // Starting folder of a file dialog by its name (odOpenLANSetup...), with a trailing separator;
    // a frame that keeps none gives "".
    virtual QString dialogFolder(const QString& /*dialogName*/) const { return {}; }
    virtual void setDialogFolder(const QString& /*dialogName*/, const QString& /*folder*/) {}
    // Where the recorder keeps the journal of a running recording; "" for none.
    virtual std::filesystem::path recorderJournalFile() const { return {}; }
    // The ADC width changed: every analogue page re-runs its channel-A handler.
    virtual void adcWidthChanged() = 0;
    // The "Задать..." buttons of the analogue pages: the filter designer for a channel. A frame
    // without the designer only chooses the response it would edit.
    virtual void openFilterDesigner(bool channelA, FreqResponses& responses) { responses.SetEditedChannel(channelA); }
    // The first step of showing signal parameters on an analogue page: the sound alerts test
    // the new values. A frame without the alerts window does nothing.
    virtual void checkSoundAlerts() {}
};

// The oscilloscope's ranges: the equal-relations of the sound alerts take their tolerance from
// them, after a spectrum measurement too.
struct OscRanges {
    double rangeMvA = 20000.0;
    double rangeMvB = 20000.0;
};

struct PageContext {
    UsbSession& usb;
    AcquisitionState& acq;
    FreqResponses& responses;
    MainShell& shell;
    OscRanges& oscRanges;
};

// Hints of the menu items that act on the active page.
struct PageMenuHints {
    QString fileOpen, fileSaveData, fileSaveVector, fileSaveBitmap, filePrint, copyVector, copyBitmap, clear;
};

// A page of the main window as the window sees it.
class MainPage {
public:
    virtual ~MainPage() = default;

    // The tab's widget and caption.
    virtual QWidget* widget() = 0;
    virtual QString caption() const = 0;
    virtual PageMenuHints menuHints() const = 0;

    // Connects the frame's menu items the page handles (found through MainShell::menuAction).
    virtual void connectMenu() {}
    // Adds the page's rows to the settings file's table.
    virtual void addSettingsRows(SettingsTable& /*table*/) {}

    // The page became / stopped being the visible one. Activation re-applies the page's settings
    // to the state the pages share.
    virtual void pageActivated() = 0;
    virtual void pageDeactivated() {}
    // What the File menu's picture, clipboard and print commands draw; null when nothing.
    virtual PictureSource* pictureSource() = 0;

    // A measurement runs (a run button is red).
    virtual bool isMeasuring() const = 0;
    // Ends a running measurement at once and joins its worker. Before the window closes.
    virtual void stopForClose() = 0;
    // The shell's Clear: empties what the page shows.
    virtual void clear() = 0;
    // The ADC width changed while this page is not necessarily the active one.
    virtual void adcWidthChanged() {}

    // The page's measurement data: whether there is any to save, and the file's kind byte this
    // page reads and writes (0 for none). The shell reads and writes the files (off the window
    // thread when they are large); the page gives and takes their content.
    virtual int dataFileKind() const { return 0; }
    virtual bool hasData() const { return false; }
    virtual DataFileContent dataFileContent() const { return {}; }
    // A file of the page's kind, already read and checked: the buttons restored, the data drawn.
    virtual void openData(const DataFileContent& /*file*/) {}
    // The page's data as text other programs read: the format's name ("CSV", "VCD"; "" for none)
    // and the work that makes the text. The work runs off the window thread, so it holds copies
    // of what it needs; an empty function when there is nothing to export.
    virtual QString exportFormat() const { return {}; }
    virtual std::function<std::string()> exportText() const { return {}; }
};

} // namespace tralvex
