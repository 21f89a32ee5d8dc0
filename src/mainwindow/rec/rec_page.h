#pragma once

#include "recorder_points.h"
#include "recorder_record.h"
#include "shell/page.h"
#include "usb_cmd.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;
class QTimer;

namespace tralvex {

// Shown when a recording ends because the instrument's stream stopped.
extern const char* const kRecorderStreamEndedText;

class Chart;
class MarkerOverlay;
class RecorderJournalWriter;
class Series;
class SpeedButton;
class TWaitDataRecThread;

// The chart recorder page (tsRec): records slow signals of both channels for minutes or hours.
// One command starts the instrument's stream; a TWaitDataRecThread reads it frame by frame and
// hands each frame to the window thread, where it is converted and appended to the record,
// sample by sample or as means of RecordTag samples.
//
// The record of each channel is a RecorderRecord kept here (implicit times, min/max summary);
// the chart only ever gets what its visible range can show, reduced to the plot's pixel
// columns, so a day of recording draws as fast as a few seconds. The "series" questions (point
// count, last time, value at a time) are asked of the records.
//
// While a recording runs, its points also go to a journal file (the shell names it), so a crash
// loses at most the last seconds; a clean end of the recording removes it.
//
// Sources: rec_page.cpp (construction, settings, page switch, closing), rec_layout.cpp
// (widgets), rec_capture.cpp (run cycle, frame processing, drawing), rec_journal.cpp (the crash
// journal), rec_view.cpp (time base, ranges, channels, scrolling, markers), rec_worker.cpp,
// rec_rules.cpp (rules without a window).
class RecPage : public QWidget, public MainPage {
    Q_OBJECT

public:
    explicit RecPage(PageContext& ctx, QWidget* parent = nullptr);
    ~RecPage() override;

    Chart* chart() const { return chRec; } // chRec

    // MainPage
    QWidget* widget() override { return this; }
    QString caption() const override;
    PageMenuHints menuHints() const override;
    void addSettingsRows(SettingsTable& table) override;
    // On every switch to this page: the channel handlers and LastRecTimeButton's handler.
    void pageActivated() override;
    PictureSource* pictureSource() override;
    bool isMeasuring() const override { return isRecording(); }
    // Ends a running recording at once without deadlocking on the hand-over; the page is idle
    // afterwards.
    void stopForClose() override;
    // Empties the record and re-runs channel A's handler; a running recording's journal starts
    // again with the record.
    void clear() override;
    // The sample count and period follow the width: channel A's handler.
    void adcWidthChanged() override { sbRecOnCh1Click(); }
    // Data files: what the page shows, with the buttons that restore it (the *_data_file.cpp).
    int dataFileKind() const override;
    bool hasData() const override;
    DataFileContent dataFileContent() const override;
    void openData(const DataFileContent& file) override;
    QString exportFormat() const override;
    std::function<std::string()> exportText() const override;

    // A recording is running (the run button is red).
    bool isRecording() const;

    // Settings (values as the settings file keeps them).
    void applyOnChSetting(int value);
    int onChSetting() const;
    void applyTagDivSetting(int tag);
    int tagDivSetting() const;
    void applyVoltDivSetting(int channel, int value);
    int voltDivSetting(int channel) const;

    // The records of channel A and B (srRec_Ch1, srRec_Ch2).
    const RecorderRecord& record(int channel) const { return channel == 1 ? recordA : recordB; }
    int recordTag() const { return RecordTag; }
    double recordPeriod() const { return RecordPeriod; }
    std::uint32_t autoStopSeconds() const { return RecordAutoStopSeconds; }
    // Time of the newest point of an enabled channel with points, else 0.
    double RecorderLastTime() const;
    // Value of a record at t (NoValue outside it).
    static double RecorderValueAt(const RecorderRecord& values, double t) { return values.valueAt(t); }
    MarkerOverlay* markers() const { return markerOverlay; }

public slots:
    void spbtRecTimeDiv50sClick(tralvex::SpeedButton* button = nullptr);
    void UpdateRecTimeBase();
    void spbtRecVoltDiv20Ch1Click(tralvex::SpeedButton* button = nullptr);
    void spbtRecVoltDiv20Ch2Click(tralvex::SpeedButton* button = nullptr);
    void trbarRecZeroCh1Change();
    void trbarRecZeroCh2Change();
    void sbRecOnCh1Click();
    void sbRecOnCh2Click();
    void spbtRecRunClick();
    void ProcessRecorderFrame(const tralvex::Frame& raw);
    void RecorderRunFinished();
    void chRecAfterDraw();
    void scbrRecScroll(int position);
    void timerRecNoSetMinMaxTimer();
    void timerNoSetScrBarTimer();
    void UpdateRecMarkerReadouts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // rec_layout.cpp
    void buildChart();
    QWidget* buildReadouts();
    QWidget* buildControls();
    void placeZeroTrackBars();

    // rec_capture.cpp
    void startRecording();
    void endRecording();
    void setRecordingControlsEnabled(bool enabled);
    std::uint32_t tickMs() const;

    // rec_journal.cpp
    // A new journal for the recording that starts now (none when the shell names no file).
    void startJournal();
    // The points of the frame just processed; a failed write is told once, after the frame.
    void appendToJournal();
    // The recording ended cleanly: its journal is removed.
    void endJournal();

    // rec_view.cpp
    void voltDivClick(int channel, SpeedButton* button);
    void zeroChange(int channel);
    void channelClick(int channel);
    // Channels, sample count and period of this page into the shared acquisition state.
    void applyToAcquisition();
    // Samples per channel in one frame for the current width and channel set.
    int sampleCount() const;
    void setBottomRange(double min, double max);
    // The visible part of both records into the series, one redraw scheduled.
    void drawVisible();
    void focusIfActive();

    PageContext& ctx;

    Chart* chRec = nullptr;
    Series* srRec_Ch1 = nullptr;
    Series* srRec_Ch2 = nullptr;
    QScrollBar* scbrRec = nullptr;
    QSlider* trbarRecZeroCh1 = nullptr;
    QSlider* trbarRecZeroCh2 = nullptr;
    MarkerOverlay* markerOverlay = nullptr;
    SpeedButton* spbtRecRun = nullptr;
    SpeedButton* sbRecOnCh1 = nullptr;
    SpeedButton* sbRecOnCh2 = nullptr;
    QGroupBox* grboxRecTimeDiv = nullptr;
    QGroupBox* grboxRecVoltsCh1 = nullptr;
    QGroupBox* grboxRecVoltsCh2 = nullptr;
    QButtonGroup* timeDivGroup = nullptr;
    std::array<QButtonGroup*, 2> voltDivGroups{};
    QCheckBox* cbRecAvtoStop = nullptr;
    QLineEdit* edRecAvtoStopTime = nullptr;
    QComboBox* cbRecAvtoStopTimeDimersion = nullptr;
    QLabel* lbRecSumTimeRec = nullptr;
    QLabel* lbRecMarker1Time = nullptr;
    QLabel* lbRecMarker2Time = nullptr;
    QLabel* lbRecMarker2Sub1Time = nullptr;
    QLabel* lbRecMarker1VoltA = nullptr;
    QLabel* lbRecMarker1VoltB = nullptr;
    QLabel* lbRecMarker2VoltA = nullptr;
    QLabel* lbRecMarker2VoltB = nullptr;
    QLabel* lbRecMarker2Sub1VoltA = nullptr;
    QLabel* lbRecMarker2Sub1VoltB = nullptr;
    QTimer* timerRecNoSetMinMax = nullptr;
    QTimer* timerNoSetScrBar = nullptr;

    // Page state.
    int RecordTag = 1;
    double RecordPeriod = 0.01;
    double RecordRangeMvA = 20000.0;
    double RecordRangeMvB = 20000.0;
    bool RecordRangeX10A = false;
    bool RecordRangeX10B = false;
    std::uint32_t RecordStartTick = 0;
    std::uint32_t RecordAutoStopSeconds = 0;
    SpeedButton* LastRecTimeButton = nullptr;
    // The accumulators: a partial mean per channel carried across frames.
    RecorderAveraging averageA, averageB;
    RecorderRecord recordA, recordB;
    std::vector<double> pointsA, pointsB, xs, ys; // scratch, reused frame after frame
    int drawnColumns = 0;                         // plot width the series were last reduced for

    TWaitDataRecThread* RecordWorker = nullptr;
    std::unique_ptr<RecorderJournalWriter> journal; // while recording
    Frame RawFrame{};
    bool closing = false;
};

} // namespace tralvex
