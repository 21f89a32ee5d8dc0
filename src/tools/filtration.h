#pragma once

#include "freq_response.h"
#include "response_edit.h"

#include <QMainWindow>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QMouseEvent;

namespace tralvex {

class Chart;
class Series;
class SpeedButton;

// The filter designer: draws the frequency response of one channel as a polyline of gain
// against frequency and lets the user edit it with the mouse (a click on the line adds a point
// and drags it, Ctrl+click removes one), set the axes (Kmax, Kmin, Fmax, dB, Log) and keep
// responses in text files. It edits FreqResponses::EditedResponse() in place, so the
// oscilloscope filter and the spectrum weighting use every change from their next frame on;
// closing the window is all the "apply" there is. Non-modal, above other windows while shown.
//
// Errors the user causes (axis limits, unreadable files) are shown through a replaceable error
// box, and the question before replacing a file through a replaceable question, so tests read
// what would be shown instead of waiting for a click.
class TfmFiltr : public QMainWindow {
    Q_OBJECT

public:
    using QuestionFunction = std::function<bool(const QString& text)>; // true: Yes

    explicit TfmFiltr(FreqResponses& responses, QWidget* parent = nullptr);

    // The "Задать..." buttons of the oscilloscope and spectrum pages: while the window is hidden
    // this chooses the channel and the caption; then the window is shown, or only brought
    // forward, keeping its channel, when it already shows.
    void openForChannel(bool channelA);

    // Starting folders of the open and save dialogs (settings keys odOpenFlt and sdSaveFlt);
    // each file opened or saved makes its folder the new start, with a trailing separator.
    QString openFolder() const { return openFolder_; }
    void setOpenFolder(const QString& folder) { openFolder_ = folder; }
    QString saveFolder() const { return saveFolder_; }
    void setSaveFolder(const QString& folder) { saveFolder_ = folder; }

    // What the open and save buttons do once their dialog has given a name. Saving appends
    // ".txt" when the upper-cased name holds no ".TXT" and asks before replacing a file; it
    // returns whether the file was written.
    void openResponseFile(const QString& fileName);
    bool saveResponseAs(QString fileName);

    void setQuestionFunction(QuestionFunction function) { question_ = std::move(function); }

    // FiltrStatusText: the drag readout shown in the status bar while no hint shows.
    QString statusText() const { return statusText_; }
    Chart* chart() const { return chFiltr; }

public slots:
    // The default response into the edited one, and shown.
    void ResetResponse();
    // Edits, buttons and axes from the edited response's view fields, then DrawResponse.
    void ShowResponse();
    // The series from the response's points, in the shown unit; a point being dragged is drawn
    // where the mouse holds it and reaches the response on release.
    void DrawResponse();
    void ApplyKmax();
    void ApplyKmin();
    void ApplyFmax();
    void spbtNewClick();
    void spbtOpenClick();
    void spbtSaveClick();
    void spbtFlogClick();
    void spbtKdBClick();
    void spbtExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFreqResponse& response() { return responses_.EditedResponse(); }
    void buildLayout();
    void setupSeriesLook();
    static QString chartHint();
    void FormShow();
    void chFiltrMouseDown(QMouseEvent* event);
    void chFiltrMouseMove(QMouseEvent* event);
    void chFiltrMouseUp(QMouseEvent* event);
    // Ends a drag without keeping it: the chart's hint and an empty readout come back.
    void endDrag();
    // The point markers from the series' data: those inside the axis ranges.
    // Response points in chart pixels, for the hit tests.
    std::vector<PixelPoint> responsePixels() const;
    // Axes, edits, unit texts and buttons from the response's view fields.
    void showGainUnit();
    void showFrequencyAxis();
    void showEdits();
    void setStatusText(const QString& text);
    void showError(const QString& text);
    // A typed number, with a comma or a point; UserError otherwise.
    double editValue(QLineEdit* edit, const char* caption) const;
    QString numberText(double value) const;

    FreqResponses& responses_;
    QString openFolder_;
    QString saveFolder_;
    QuestionFunction question_;
    bool centred_ = false;

    // FiltrDragIndex and the dragged point as the series shows it (shown unit) until release.
    int dragIndex_ = -1;
    bool dragMoved_ = false;
    QPointF dragPress_;
    double dragFrequency_ = 0.0;
    double dragShownGain_ = 0.0;
    QString statusText_;

    QWidget* pnFiltr = nullptr;
    SpeedButton* spbtNew = nullptr;
    SpeedButton* spbtOpen = nullptr;
    SpeedButton* spbtSave = nullptr;
    SpeedButton* spbtFlog = nullptr;
    SpeedButton* spbtKdB = nullptr;
    SpeedButton* spbtExit = nullptr;
    QLineEdit* edKmax = nullptr;
    QLineEdit* edKmin = nullptr;
    QLineEdit* edFmax = nullptr;
    QLabel* lbKmaxDimersion = nullptr;
    QLabel* lbKminDimersion = nullptr;
    QLabel* lbStatus = nullptr;
    Chart* chFiltr = nullptr;
    Series* srFiltr = nullptr;
    // The circles of srFiltr's points. The line is clipped at the plot's edges, but the first and
    // last points lie on those edges, so their circles are drawn unclipped by a graph of their own.
};

} // namespace tralvex
