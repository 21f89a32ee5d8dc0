#pragma once
// What the pages of the main window share, owned by the main window and handed to each page by
// reference: the device session, the analogue acquisition state, the frequency responses and
// the few services of the window frame a page needs (status text, disabling the other pages
// while it measures, the menu items it handles).

#include "freq_response.h"
#include "usb.h"
#include "usb_math.h"

#include <QString>

class QAction;
class QWidget;

namespace tralvex {

// The window frame as the pages see it.
class MainShell {
public:
    virtual ~MainShell() = default;
    // Text of status panel 0 whenever no hint shows ("" clears it).
    virtual void setStatusText(const QString& text) = 0;
    // While `measuringPage` measures, the other three pages are disabled; enabled again after.
    virtual void setOtherPagesEnabled(QWidget* measuringPage, bool enabled) = 0;
    virtual bool isActivePage(const QWidget* page) const = 0;
    // A main-menu item by its objectName (created by the frame, handled by a page); null if absent.
    virtual QAction* menuAction(const QString& objectName) const = 0;
    // The ADC width changed: every analogue page re-runs its channel-A handler.
    virtual void adcWidthChanged() = 0;
    // The "Задать..." buttons of the analogue pages: the filter designer for a channel. A frame
    // without the designer only chooses the response it would edit.
    virtual void openFilterDesigner(bool channelA, FreqResponses& responses) { responses.SetEditedChannel(channelA); }
    // The first step of showing signal parameters on an analogue page: the sound alerts test
    // the new values. A frame without the alerts window does nothing.
    virtual void checkSoundAlerts() {}
};

struct PageContext {
    UsbSession& usb;
    AcquisitionState& acq;
    FreqResponses& responses;
    MainShell& shell;
};

} // namespace tralvex
