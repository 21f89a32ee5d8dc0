#pragma once

#include "freq_response.h"
#include "shell/page.h"
#include "shell/settings_table.h"
#include "usb_math.h"

#include <QMainWindow>
#include <QMap>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPrinter;
class QTabWidget;

namespace tralvex {

class PictureSource;

// The two picture commands of the File menu: a vector picture (SVG, PDF) or a bitmap (PNG, BMP).
enum class PictureKind { Vector, Bitmap };
class TfmAbout;
class TfmClbr;
class TfmFiltr;
class TfmOSC_Buzzer;
class TfmUpDateSoft;
class UsbSession;

struct MainWindowOptions {
    AppFolders folders;
    // The command-line parameters of the instrument's own (the simulator options removed): a
    // first parameter "-QZWV", in any case, reveals the calibration item.
    QStringList parameters;
};

// The tool windows the start-up routine creates after the main window; the main window only
// shows them. A window not created (yet) is null.
class TfmMain;

struct ToolWindows {
    TfmUpDateSoft* update = nullptr;
    TfmFiltr* filtr = nullptr;
    TfmOSC_Buzzer* buzzer = nullptr;
    TfmAbout* about = nullptr;
    TfmClbr* clbr = nullptr;
};

// Creates the tool windows that exist, in the start-up order, owned by the main window, and
// hands them to it.
ToolWindows createToolWindows(TfmMain& main);

// The main window: the pages, the main menu, the status bar, the settings file and the device
// start-up. It owns the state the pages share (acquisition state, responses) and hands each page
// a PageContext with itself as the MainShell. It holds the pages as MainPage objects in tab order
// (made by createPages) and reaches them only through that interface.
//
// Life cycle: the first show applies the settings file row by row and then, once the window has
// been painted, runs StartDevice (deviceStartFinished() follows, with or without an instrument).
// Closing stops a running capture and writes the settings file.
class TfmMain : public QMainWindow, public MainShell {
    Q_OBJECT

public:
    TfmMain(UsbSession& usb, MainWindowOptions options, QWidget* parent = nullptr);
    ~TfmMain() override;

    // MainShell
    void setStatusText(const QString& text) override;
    void setOtherPagesEnabled(QWidget* measuringPage, bool enabled) override;
    bool isActivePage(const QWidget* page) const override;
    QAction* menuAction(const QString& objectName) const override;
    void adcWidthChanged() override;
    void openFilterDesigner(bool channelA, FreqResponses& responses) override;
    void checkSoundAlerts() override;
    bool anyPageMeasuring() const override;

    // Connects the tool windows to the menu, the pages and the dialog folders.
    void setToolWindows(const ToolWindows& windows);
    const ToolWindows& toolWindows() const { return tools_; }

    // The pages in tab order, and the first one of a class (for tests and tools).
    const std::vector<MainPage*>& pageList() const { return pages_; }
    template <class T> T* page() const {
        for (MainPage* p : pages_)
            if (auto* typed = dynamic_cast<T*>(p))
                return typed;
        return nullptr;
    }
    QTabWidget* pages() const { return pgcntrMain_; }
    MainPage* currentPage() const;
    // CurrentChart: what the picture commands draw on the active page (null when nothing).
    PictureSource* currentPictureSource() const;
    QString statusText() const { return statusText_; }   // StatusText
    QLabel* statusPanel() const { return statusPanel_; } // panel 0 of stbarMain
    AcquisitionState& acquisition() { return acq_; }
    UsbSession& session() { return usb_; }
    FreqResponses& responses() { return responses_; }
    const MainWindowOptions& options() const { return options_; }

    // Starting folders of the file dialogs by the dialog's name (odOpenFlt, sdSaveFileData...),
    // each with a trailing separator.
    // The tool windows keep their own folders; these read and set them there.
    QString dialogFolder(const QString& dialogName) const override;
    void setDialogFolder(const QString& dialogName, const QString& folder) override;
    // data/recorder.journal under the dialogs' root folder (not a remembered dialog folder, which
    // may lie on a stick that is gone at the next start).
    std::filesystem::path recorderJournalFile() const override;

    bool deviceStartDone() const { return deviceStartDone_; }

    // The data-file commands after their dialogs, given the chosen name; both throw UserError
    // with the text the user sees. Saving returns false when the user keeps an existing file.
    bool saveDataFile(QString fileName);
    void openDataFile(const QString& fileName);
    // Content already read and checked, shown on its page as an opened file is; `fileName` names
    // it in the format error.
    void openDataContent(const DataFileContent& file, const QString& fileName);

    // A recording cut short by a crash (its journal left in the data folder) is kept as a
    // recorder data file in that folder, the journal removed, and the user asked whether to open
    // it on the recorder page. The device start-up runs this last.
    void offerAbandonedJournal();
    // --recover-journal: the abandoned journal opened on the recorder page as the offer's "Yes"
    // does and saved to `fileName` as "Сохранить" does, the journal removed. Throws UserError when
    // there is none, it cannot be read, or the file exists already.
    void recoverJournalTo(const QString& fileName);
    // The picture commands after their dialogs. A name with none of the kind's extensions gets the
    // one of the format chosen in the dialog (index into the dialog's filters; SVG and PNG first).
    // Returns the file written, or "" when the user keeps an existing file; throws UserError.
    QString savePictureFile(QString fileName, PictureKind kind, int formatIndex = 0);
    static QString pictureFileName(QString fileName, PictureKind kind, int formatIndex = 0);
    // Prints the active page's chart on a printer already set up; throws UserError when it fails.
    bool printPicture(QPrinter& printer);
    // "Экспорт в CSV/VCD" after its dialog: the active page's data in its export format; the
    // extension is added when the name lacks it. Returns the file written, "" when the user keeps
    // an existing file; throws UserError.
    QString exportDataFile(QString fileName);
    // Asks before an existing file is replaced (true: Yes); tests answer instead of a message box.
    using QuestionFunction = std::function<bool(const QString& text)>;
    void setQuestionFunction(QuestionFunction function) { question_ = std::move(function); }

    // Reads the settings file and applies it (the first show does this).
    void readSettings();
    // Writes the settings file (closing does this). Throws UserError when it cannot be written.
    void writeSettings() const;

public slots:
    void pgcntrMainChange();
    void miFileOpenClick();
    void miFileSaveDataClick();
    void miFileExportClick();
    void miFileSaveEMFClick();
    void miFileSaveBMPClick();
    void miFilePreViewClick();
    void miFilePrintClick();
    void miEditCopyEMFClick();
    void miEditCopyBMPClick();
    void miFileQuitClick();
    void miEditClearClick();
    void miUpDateClick();
    void miHelpClick();
    void miAboutClick();
    void miClbrClick();
    void miAnalogSoundClick();

signals:
    // The device start-up of the first show has run (its error, if any, has been shown).
    void deviceStartFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildPages();
    void buildStatusBar();
    void connectShellMenu();
    void connectPictureMenu();
    void savePictureWithDialog(PictureKind kind);
    void updateExportItem(const MainPage* page);
    void buildSettingsTable();
    void FormShow();
    void runStartDevice();
    void showHint(const QString& hint);
    void setMenuHints(const MainPage* page);
    bool askQuestion(const QString& text);
    // True when `fileName` does not exist yet or the user agrees to replace it.
    bool mayReplace(const QString& fileName);
    // The dialog starts in the file's folder next time.
    void rememberFolder(const QString& dialogName, const QString& fileName);
    QString dataDialogFolder(const QString& dialogName);

    UsbSession& usb_;
    MainWindowOptions options_;
    AcquisitionState acq_;
    FreqResponses responses_;
    OscRanges oscRanges_;
    PageContext ctx_;
    ToolWindows tools_;

    QTabWidget* pgcntrMain_ = nullptr;
    std::vector<MainPage*> pages_;
    MainPage* activePage_ = nullptr;
    QLabel* statusPanel_ = nullptr;

    QString statusText_;
    QString hint_;
    QMap<QString, QString> dialogFolders_;
    SettingsTable settings_;
    QuestionFunction question_;
    bool firstShowDone_ = false;
    bool deviceStartDone_ = false;
};

} // namespace tralvex
