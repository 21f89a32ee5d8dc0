#pragma once

#include "firmware_update.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class QThread;

namespace tralvex {

class SpeedButton;
class UsbSession;

// The modal firmware update window: opens an image file (at most 16 KB; its size and the version
// in its last two bytes are shown), then switches the instrument to its update loader and sends
// the image block by block with the progress bar and the status panel following each step.
//
// The update runs on a worker thread while the window stays modal with its buttons disabled and
// cannot be closed; the session's clock makes the pauses. Success shows an information box and
// closes the window; an error shows the error box and leaves the window open for another try.
// The boxes and the browser are replaceable so tests read what would be shown; an address the
// system cannot open is shown in a message instead.
class TfmUpDateSoft : public QDialog {
    Q_OBJECT

public:
    using MessageFunction = std::function<void(const QString& text)>;
    using UrlFunction = std::function<bool(const QUrl& url)>; // true when the system took the address

    static constexpr const char* kSiteAddress = TRALVEX_WEBSITE; // empty: no link

    explicit TfmUpDateSoft(UsbSession& session, QWidget* parent = nullptr);
    ~TfmUpDateSoft() override;

    // Starting folder of the open dialog; an opened file makes its folder the next start.
    QString openFolder() const { return openFolder_; }
    void setOpenFolder(const QString& folder) { openFolder_ = folder; }

    // What "Открыть" does once its dialog has given a name; false when the file is refused.
    bool openImageFile(const QString& fileName);

    void setInformationBoxFunction(MessageFunction function) { informationBox_ = std::move(function); }
    void setOpenUrlFunction(UrlFunction function) { openUrl_ = std::move(function); }

    bool updateRunning() const { return updateThread_ != nullptr; }
    QString statusText() const;

public slots:
    void spOpenFileUpDataClick();
    void spStartUpDataClick();
    void lbUpDateInfoWWWClick();
    void reject() override; // refused while the update runs

signals:
    // The update ended: succeeded (the window is closing) or failed (the error was shown).
    void updateFinished(bool succeeded);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void setStatus(const QString& text);
    void updateDone();

    UsbSession& session_;
    QString openFolder_;
    MessageFunction informationBox_;
    UrlFunction openUrl_;
    FirmwareImage image_;

    QThread* updateThread_ = nullptr;
    QString updateError_; // set by the worker, read after it ended

    QLabel* lbUpDateInfoStr1 = nullptr;
    QLabel* lbUpDateInfoWWW = nullptr;
    QLabel* lbUpDateInfoStr2 = nullptr;
    QLabel* lbUpDateInfoStr3 = nullptr;
    SpeedButton* spOpenFileUpData = nullptr;
    SpeedButton* spStartUpData = nullptr;
    QLabel* lbUpDateFileName = nullptr;
    QLabel* lbUpDateFileSize = nullptr;
    QLabel* lbUpDateFileVer = nullptr;
    QProgressBar* progbarUpDate = nullptr;
    QStatusBar* stpnSatusUpDate = nullptr;
    QLabel* statusPanel_ = nullptr;
};

} // namespace tralvex
