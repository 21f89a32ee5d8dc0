#pragma once

#include "common/signal_text.h"
#include "fft_frame.h"
#include "fft_scale.h"
#include "shell/page.h"

#include <QWidget>

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;

namespace tralvex {

class CaptureCycle;
class Chart;
class MarkerOverlay;
class Series;
class SpeedButton;

// The spectrum analyser page (tsFFT): the two analogue channels captured one frame per cycle at
// the chosen highest frequency, turned into amplitude spectra (optionally weighted by the
// channel's frequency response) and drawn in volts or decibels per channel, with magnification,
// a logarithmic frequency axis, scrolling and two measurement markers.
//
// The capture cycle is the oscilloscope's (CaptureCycle). A frame taken at a rate or count that
// is no longer selected is dropped.
//
// Sources by concern: fft_page.cpp (settings, page switch, frequency and channel controls),
// fft_layout.cpp (widgets), fft_capture.cpp (capture cycle, processing), fft_display.cpp
// (drawing, frequency axis, dB scales, scrolling, markers), fft_texts.cpp (caption tables).
class FftPage : public QWidget, public MainPage {
    Q_OBJECT

public:
    explicit FftPage(PageContext& ctx, QWidget* parent = nullptr);
    ~FftPage() override;

    Chart* chart() { return chFFT; }

    // MainPage
    QWidget* widget() override { return this; }
    QString caption() const override;
    PageMenuHints menuHints() const override;
    void addSettingsRows(SettingsTable& table) override;
    // On every switch to this page: the channel handlers and the last frequency button re-apply
    // the channel set, rate and axis, which the other analogue pages share.
    void pageActivated() override;
    PictureSource* pictureSource() override;
    // The ADC width changed: the sample count, rate and axis follow. Only while this page is the
    // active one, as its channel set must not replace another page's; activation re-applies it.
    void adcWidthChanged() override;
    bool isMeasuring() const override;
    // Reset, stop and join the worker; idle afterwards.
    void stopForClose() override;
    // Empties both spectra on the chart.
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
    void applyTagDivSetting(int tag); // Tag of the frequency button; unknown Tags change nothing
    int tagDivSetting() const;

    int spectrumRateTag() const { return SpectrumRateTag; }
    int spectrumZoom() const { return SpectrumZoom; }
    // Rate and count of the last configuration sent. A loaded spectrum file sets them to the
    // current setting before ProcessSpectrumFrame(false).
    SpectrumLatch& latch() { return latch_; }
    const SpectrumLatch& latch() const { return latch_; }
    const SampleArray& spectrum(int channel) const { return channel == 1 ? SpectrumA : SpectrumB; }
    SpeedButton* lastFreqButton() const { return LastFFTFreqButton; }
    MarkerOverlay* markers() const { return markerOverlay; }
    Series* series(int channel) const { return channel == 1 ? srFFT_Ch1 : srFFT_Ch2; }
    // X of the last point of channel A's series when A is on and drawn, else of B's, else 0.
    double SpectrumLastFreq() const;

public slots:
    // --- controls (fft_page.cpp); button null = the group's down button ---
    void spbtFFT_F100Click(tralvex::SpeedButton* button = nullptr);
    void spbtFFTVoltDiv20Ch1Click(tralvex::SpeedButton* button = nullptr);
    void spbtFFTVoltDiv20Ch2Click(tralvex::SpeedButton* button = nullptr);
    void sbFFTOnCh1Click();
    void sbFFTOnCh2Click();
    void cbFFTWinParamChange();
    void spbtFFTFiltrationSetCh1Click();
    void spbtFFTFiltrationSetCh2Click();
    void UpdateSpectrumFreqCaptions();

    // --- capture cycle (fft_capture.cpp) ---
    void spbtFFTRunClick();
    void spbtFFTRunSingleClick();
    void SendSpectrumConfig();
    void SpectrumRunFinished();
    // Processes VoltsA/VoltsB (converted from the last frame and transformed when convert is set,
    // taken as spectra as they stand otherwise) and draws them.
    void ProcessSpectrumFrame(bool convert);
    void ShowSignalParams();

    // --- display (fft_display.cpp) ---
    void DrawSpectrum(bool newData);
    void UpdateSpectrumFreqAxis();
    void spbtFFTFrecScale1Click(tralvex::SpeedButton* button = nullptr);
    void spbtFFTFlogClick();
    void spbtFFTCh1dBClick();
    void spbtFFTCh2dBClick();
    void spbtFFTCh10dBClick();
    void spbtFFTCh20dBClick();
    void chFFTAfterDraw();
    void scbrFFTScroll(int position);
    void UpdateSpectrumMarkerReadouts();

private:
    // fft_layout.cpp
    void buildChart();
    QWidget* buildReadouts();
    QWidget* buildControls();

    // fft_page.cpp / fft_display.cpp
    void voltDivClick(int channel, SpeedButton* button);
    void channelClick(int channel);
    void dbClick(int channel);
    void referenceClick(int channel);
    SpectrumScale scale(int channel) const;
    void drawChannel(int channel, bool newData, double spacing);
    void startLogAxisAtFirstLine();
    void focusIfActive();

    PageContext& ctx;

    // Widgets, named as their objectNames.
    Chart* chFFT = nullptr;
    Series* srFFT_Ch1 = nullptr;
    Series* srFFT_Ch2 = nullptr;
    QScrollBar* scbrFFT = nullptr;
    MarkerOverlay* markerOverlay = nullptr;
    SpeedButton* spbtFFTRun = nullptr;
    SpeedButton* spbtFFTRunSingle = nullptr;
    SpeedButton* sbFFTOnCh1 = nullptr;
    SpeedButton* sbFFTOnCh2 = nullptr;
    std::vector<SpeedButton*> freqButtons;
    QButtonGroup* freqGroup = nullptr;
    QButtonGroup* scaleGroup = nullptr;
    std::array<QButtonGroup*, 2> voltDivGroups{};
    SpeedButton* spbtFFTFlog = nullptr;
    SpeedButton* spbtFFTCh1dB = nullptr;
    SpeedButton* spbtFFTCh2dB = nullptr;
    SpeedButton* spbtFFTCh10dB = nullptr;
    SpeedButton* spbtFFTCh20dB = nullptr;
    QComboBox* cbFFTWinParam = nullptr;
    std::array<QLabel*, 4> winParamLabels{}; // dF3dB, dF6dB, Abl, AblDivF
    QCheckBox* chboxFFTFiltrationOnCh1 = nullptr;
    QCheckBox* chboxFFTFiltrationOnCh2 = nullptr;
    SpeedButton* spbtFFTFiltrationSetCh1 = nullptr;
    SpeedButton* spbtFFTFiltrationSetCh2 = nullptr;
    SignalParamLabels paramLabels;
    QLabel* lbFFTMarker1Frec = nullptr;
    QLabel* lbFFTMarker2Frec = nullptr;
    QLabel* lbFFTMarker2Sub1Frec = nullptr;
    QLabel* lbFFTMarker1VoltA = nullptr;
    QLabel* lbFFTMarker1VoltB = nullptr;
    QLabel* lbFFTMarker2VoltA = nullptr;
    QLabel* lbFFTMarker2VoltB = nullptr;
    QLabel* lbFFTMarker2Sub1VoltA = nullptr;
    QLabel* lbFFTMarker2Sub1VoltB = nullptr;

    // Page state.
    int SpectrumRateTag = 10000;
    int SpectrumZoom = 1;
    double SpectrumRangeMvA = 20000.0;
    double SpectrumRangeMvB = 20000.0;
    bool SpectrumRangeX10A = false;
    bool SpectrumRangeX10B = false;
    SampleArray SpectrumA{};
    SampleArray SpectrumB{};
    SpeedButton* LastFFTFreqButton = nullptr;
    SpeedButton* LastFFTVoltButtonA = nullptr;
    SpeedButton* LastFFTVoltButtonB = nullptr;

    // Capture cycle.
    CaptureCycle* cycle = nullptr;
    Frame RawFrame{};
    SpectrumLatch latch_{5000.0, 256};
    // Sample count the frequency axis was last set up for: an ADC width change moves the last
    // line without changing the rate.
    std::uint16_t axisSampleCount = 256;
};

} // namespace tralvex
