#pragma once

#include "calibration_fit.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QThread;
class QTimer;

namespace tralvex {

class Chart;
class Series;
class SpeedButton;
class UsbSession;
struct AcquisitionState;

// The calibration window: fits the conversion pair (Uo, K) of one input range to a table of
// measured against reference voltages, shows the fit on a chart with the sums of relative
// errors, takes the pair over into the calibration table ("<<") and stores the whole table in
// the instrument ("K -> Device"). Tables are kept in text files.
//
// The grid search runs on a worker thread with a progress bar while the window's controls are
// disabled; its result is shown when it ends. Non-modal, above other windows while shown.
//
// Refusals (numbers that are not numbers, tables that cannot be fitted, unreadable files) go to
// a replaceable error box, and the question before replacing a file to a replaceable question,
// so tests read what would be shown instead of waiting for a click.
class TfmClbr : public QDialog {
    Q_OBJECT

public:
    using QuestionFunction = std::function<bool(const QString& text)>; // true: Yes

    static constexpr int kDataRows = 64;
    // Columns of strgridData (the row numbers are the vertical header).
    enum Column { ColMeasured = 0, ColCode = 1, ColReference = 2, ColFitted = 3 };

    TfmClbr(UsbSession& session, AcquisitionState& state, QWidget* parent = nullptr);
    ~TfmClbr() override;

    // Starting folders of the open and save dialogs (the "koef" folder at start-up); each file
    // opened or saved makes its folder the new start of that dialog.
    QString openFolder() const { return openFolder_; }
    void setOpenFolder(const QString& folder) { openFolder_ = folder; }
    QString saveFolder() const { return saveFolder_; }
    void setSaveFolder(const QString& folder) { saveFolder_ = folder; }

    // What the open and save buttons do once their dialog has given a name. Saving appends
    // ".txt" when the upper-cased name holds no ".TXT" and asks before replacing a file; it
    // returns whether the file was written.
    bool saveTableAs(QString fileName);
    bool openTableFile(const QString& fileName);

    void setQuestionFunction(QuestionFunction function) { question_ = std::move(function); }

    // The work values: coefficients of the selected range before the fit, and the fitted ones.
    double ClbrOldU0() const { return oldU0_; }
    double ClbrOldK() const { return oldK_; }
    double ClbrNewU0() const { return newU0_; }
    double ClbrNewK() const { return newK_; }
    // Index of the selected range's Uo in the calibration table (K follows it).
    int selectedTableIndex() const;
    bool fitRunning() const { return fitThread_ != nullptr; }
    Chart* chart() const { return chCalibration; }

public slots:
    void rbCh1KClick();
    void spbtGetUmetClick();
    void btCalibrationClick();
    void btSetClbrClick();
    void btWrClbrClick();
    void spbtSaveClick();
    void spbtOpenClick();

signals:
    // The fit's result is shown (or the fit was refused or cancelled).
    void fitFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildTablePanel();
    QWidget* buildCoefficientPanel();
    void strgridDataKeyPress();
    // Rows from the first on whose measured and reference cells both hold text.
    int dataRowCount() const;
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void showError(const QString& text);
    void setWorking(bool working);
    void fitDone();
    void showFit(const CalibrationFitResult& result);

    UsbSession& session_;
    AcquisitionState& state_;
    QString openFolder_;
    QString saveFolder_;
    QuestionFunction question_;

    double oldU0_ = 0.0, oldK_ = 1.0, newU0_ = 0.0, newK_ = 1.0;
    CalibrationFitPlan plan_; // the rows of the fit being run or shown

    QThread* fitThread_ = nullptr;
    std::atomic<bool> fitCancel_{false};
    std::atomic<int> fitPermille_{0};
    std::shared_ptr<CalibrationFitResult> fitResult_;
    QTimer* fitProgressTimer_ = nullptr;

    QGroupBox* grboxK = nullptr;
    QRadioButton* rbCh1K = nullptr;
    QRadioButton* rbCh1Kx10 = nullptr;
    QRadioButton* rbCh2K = nullptr;
    QRadioButton* rbCh2Kx10 = nullptr;
    QTableWidget* strgridData = nullptr;
    QLineEdit* edU0 = nullptr;
    QLineEdit* edK = nullptr;
    QLineEdit* edU0_ = nullptr;
    QLineEdit* edK_ = nullptr;
    QCheckBox* cbByEndPoint = nullptr;
    QPushButton* btCalibration = nullptr;
    QPushButton* btSetClbr = nullptr;
    QPushButton* btWrClbr = nullptr;
    SpeedButton* spbtGetUmet = nullptr;
    SpeedButton* spbtOpen = nullptr;
    SpeedButton* spbtSave = nullptr;
    QLabel* lbdUiz = nullptr;
    QLabel* lbdUizEP_ = nullptr;
    QLabel* lbdUizSR_ = nullptr;
    QProgressBar* progbarClbr = nullptr;
    Chart* chCalibration = nullptr;
    Series* srUiz = nullptr;
    Series* srUe = nullptr;
    Series* srUiz_ = nullptr;
};

} // namespace tralvex
