#pragma once

#include "common/signal_text.h"
#include "osc_frame.h"
#include "shell/page.h"

#include <QWidget>

#include <array>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QScrollBar;
class QSlider;
class QTimer;

namespace tralvex {

class CaptureCycle;
class Chart;
class MarkerOverlay;
class Series;
class SpeedButton;
class TriggerLevelHandle;

// The oscilloscope page (tsOsc): two analogue channels captured in frames, drawn on one chart with
// a vertical axis per channel. It owns the page's controls and state (time base, magnification,
// ranges, zero offsets, channel set, trigger, markers, filtering switches); its CaptureCycle
// sends the configuration, waits for the frame and hands it over for processing and drawing.
//
// The shared acquisition state, the device session and the responses come from the main window
// through PageContext; the frame and its menus reach the page only through the public functions
// below and the slots, which carry the names of the handlers they implement.
//
// Sources by concern: osc_page.cpp (settings, menus, page switch), osc_layout.cpp (widgets),
// osc_capture.cpp (capture cycle, processing, ADC width), osc_time_base.cpp (time base, scroll
// bar), osc_controls.cpp (volts, zero offsets, channels, filters), osc_trigger.cpp,
// osc_markers.cpp.
class OscPage : public QWidget, public MainPage {
    Q_OBJECT

public:
    explicit OscPage(PageContext& ctx, QWidget* parent = nullptr);
    ~OscPage() override;

    Chart* chart(); // chOsc

    // MainPage
    QWidget* widget() override { return this; }
    QString caption() const override;
    PageMenuHints menuHints() const override;
    // The frame's menu items: ADC width, smoothing per channel, parameter timing.
    void connectMenu() override;
    void addSettingsRows(SettingsTable& table) override;
    // On every switch to this page: the channel handlers and the handler of LastOscTimeButton
    // re-apply the channel set, sample count, rate and axes, which the other pages share.
    void pageActivated() override;
    PictureSource* pictureSource() override;
    // Either run button is red: a frame wait runs.
    bool isMeasuring() const override;
    // Reset, ask the worker to stop, join it; the page is idle afterwards.
    void stopForClose() override;
    // Empties both traces.
    void clear() override;
    // Data files: what the page shows, with the buttons that restore it (the *_data_file.cpp).
    int dataFileKind() const override;
    bool hasData() const override;
    DataFileContent dataFileContent() const override;
    void openData(const DataFileContent& file) override;
    QString exportFormat() const override;
    std::function<std::string()> exportText() const override;

    // Settings (values as the settings file keeps them).
    void applyVoltDivSetting(int channel, int value); // range in 100 mV units; channel 1 or 2
    int voltDivSetting(int channel) const;
    void applyOnChSetting(int value); // bit 0 channel A, bit 1 channel B; neither counts as both
    int onChSetting() const;
    void applyTagDivSetting(int tag); // Tag of the time/div button to click; unknown Tags change nothing
    int tagDivSetting() const;
    void applyAdcWidthSetting(bool tenBit);
    void applySmoothingSetting(int channel, int value); // 0 none .. 3 (or any other) maximal
    int smoothingSetting(int channel) const;
    void applyParamBeforeSetting(bool before);
    bool paramBeforeSetting() const;

    // Period and count of the last configuration sent. A loaded data file sets them to the
    // current setting before ProcessOscFrame(false).
    OscCaptureLatch& captureLatch() { return latch; }
    const OscCaptureLatch& captureLatch() const { return latch; }
    // X of the last drawn point (channel A's when it has points, else channel B's, else 0).
    double OscLastTime() const;
    int timeDivTag() const { return TimeDivTag; }
    int timeScale() const { return TimeScale; }
    double rangeMv(int channel) const { return channel == 1 ? OscRangeMvA : OscRangeMvB; }
    SpeedButton* lastOscTimeButton() const { return LastOscTimeButton; }
    double triggerLevel() const { return TriggerLevel; }
    TriggerLevelHandle* triggerLevelHandle(int channel) const { return levelHandles[channel == 1 ? 0 : 1]; }
    MarkerOverlay* markers() const { return markerOverlay; }
    CaptureCycle* captureCycle() const { return cycle; }

public slots:
    // --- capture cycle (osc_capture.cpp) ---
    void spbtOscRunClick();
    void spbtOscRunSingleClick();
    void SendOscConfig();
    void OscRunFinished();
    // Processes VoltsA/VoltsB (converted from the last frame when convert is set) and draws them.
    void ProcessOscFrame(bool convert);
    void ShowSignalParams();
    void miAnalog8bitClick();
    void miAnalog10bitClick();
    void miEvenningCh1Click(int level);
    void miEvenningCh2Click(int level);
    void spbtOscFiltrationSetCh1Click();
    void spbtOscFiltrationSetCh2Click();

    // --- time base (osc_time_base.cpp); button null = the group's down button ---
    void spbtOscTimeDiv10msClick(tralvex::SpeedButton* button = nullptr);
    void spbtOscTimeScale1Click(tralvex::SpeedButton* button = nullptr);
    void UpdateOscTimeBase();
    void UpdateOscTimeCaptions();
    void chOscAfterDraw();
    void scbrOscScroll(int position);

    // --- ranges and channels (osc_controls.cpp) ---
    void spbtOscVoltDiv20Ch1Click(tralvex::SpeedButton* button = nullptr);
    void spbtOscVoltDiv20Ch2Click(tralvex::SpeedButton* button = nullptr);
    void trbarOscZeroCh1Change();
    void trbarOscZeroCh2Change();
    void sbOscOnCh1Click();
    void sbOscOnCh2Click();

    // --- trigger (osc_trigger.cpp) ---
    void spbtOscTriggerOnClick();
    void spbtOscTriggerSourceCh1Click();
    void RestartOscCapture(bool force);
    void timerResetOscTriggerTimer();
    // The level handle of channel 1 or 2 is dragged / released.
    void imOscTriggerMarkerCh1MouseMove(int channel, double level);
    void imOscTriggerMarkerCh1MouseUp(int channel);

    // --- markers (osc_markers.cpp) ---
    void UpdateOscMarkerReadouts();

private:
    // osc_layout.cpp
    void buildChart();
    QWidget* buildReadouts();
    QWidget* buildControls();
    void placeZeroTrackBars();

    // osc_capture.cpp
    void adcWidthClick(bool eightBit);
    void setSmoothing(int channel, int level);
    bool paramsAfterProcessing() const;

    // osc_controls.cpp
    void voltDivClick(int channel, SpeedButton* button);
    void zeroChange(int channel);
    void channelClick(int channel);

    static QString triggerLevelHint(int channel);
    qint64 tickMs() const;
    void focusIfActive();

    PageContext& ctx;

    // Widgets, named as their objectNames.
    Chart* chOsc = nullptr;
    Series* srOsc_Ch1 = nullptr;
    Series* srOsc_Ch2 = nullptr;
    QScrollBar* scbrOsc = nullptr;
    QSlider* trbarOscZeroCh1 = nullptr;
    QSlider* trbarOscZeroCh2 = nullptr;
    MarkerOverlay* markerOverlay = nullptr;
    std::array<TriggerLevelHandle*, 2> levelHandles{};
    SpeedButton* spbtOscRun = nullptr;
    SpeedButton* spbtOscRunSingle = nullptr;
    SpeedButton* sbOscOnCh1 = nullptr;
    SpeedButton* sbOscOnCh2 = nullptr;
    std::vector<SpeedButton*> timeDivButtons;
    QButtonGroup* timeDivGroup = nullptr;
    QButtonGroup* timeScaleGroup = nullptr;
    std::array<QButtonGroup*, 2> voltDivGroups{};
    SpeedButton* spbtOscTriggerOn = nullptr;
    SpeedButton* spbtOscTriggerSourceCh1 = nullptr;
    SpeedButton* spbtOscTriggerSourceCh2 = nullptr;
    SpeedButton* spbtOscTriggerEdgeRising = nullptr;
    SpeedButton* spbtOscTriggerEdgeFailling = nullptr;
    QCheckBox* chboxOscFiltrationOnCh1 = nullptr;
    QCheckBox* chboxOscFiltrationOnCh2 = nullptr;
    SpeedButton* spbtOscFiltrationSetCh1 = nullptr;
    SpeedButton* spbtOscFiltrationSetCh2 = nullptr;
    SignalParamLabels paramLabels;
    QLabel* lbOscMarker1Time = nullptr;
    QLabel* lbOscMarker2Time = nullptr;
    QLabel* lbOscMarker2Sub1Time = nullptr;
    QLabel* lbOscMarker1VoltA = nullptr;
    QLabel* lbOscMarker1VoltB = nullptr;
    QLabel* lbOscMarker2VoltA = nullptr;
    QLabel* lbOscMarker2VoltB = nullptr;
    QLabel* lbOscMarker2Sub1VoltA = nullptr;
    QLabel* lbOscMarker2Sub1VoltB = nullptr;
    QTimer* timerResetOscTrigger = nullptr;

    // The frame's menu items (null until connectMenu finds them).
    QAction* miAnalog8bit = nullptr;
    QAction* miAnalog10bit = nullptr;
    QAction* miAnalogGetParamBefore = nullptr;
    QAction* miAnalogGetParamAfter = nullptr;
    std::array<std::array<QAction*, 4>, 2> miEvenning{};

    // Page state.
    int TimeDivTag = 100;
    SpeedButton* LastOscTimeButton = nullptr;
    int TimeScale = 1;
    double OscRangeMvA = 20000.0;
    double OscRangeMvB = 20000.0;
    bool OscRangeX10A = false;
    bool OscRangeX10B = false;
    double TriggerLevel = 0.0;
    std::array<int, 2> smoothingItem{0, 0}; // checked smoothing item per channel, 0..3
    SmoothingChoice SmoothA, SmoothB;
    bool paramBefore = true; // used while the frame has no parameter-timing items

    // Capture cycle.
    CaptureCycle* cycle = nullptr;
    Frame RawFrame{};
    OscCaptureLatch latch;
    qint64 LastSendTick = -1000000;   // ms on the session's clock; long ago
    qint64 restartArmedAfterSend = 0; // LastSendTick when the restart timer was armed

    // osc_data_file.cpp: the volts the traces were last drawn from.
    void keepShownVolts();
    SampleArray shownVoltsA{};
    SampleArray shownVoltsB{};
};

} // namespace tralvex
