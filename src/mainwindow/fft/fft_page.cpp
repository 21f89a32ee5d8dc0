/*
 * Spectrum analyser page: it builds its widgets, hands acquisition to a CaptureCycle, and turns
 * control clicks into axis limits and shared acquisition state. Channel flags go into ctx.acq,
 * which other pages share, so pageActivated and adcWidthChanged re-apply them. Range and frequency
 * choices are kept both in members and as the last pressed buttons. The apply and setting methods
 * convert between those buttons and the integers stored by the settings table.
 */
#include "fft/fft_page.h"
#include "common/page_layout.h"

#include "chart.h"
#include "chart_series.h"
#include "common/analog_settings_rows.h"
#include "common/capture_cycle.h"
#include "fft/fft_texts.h"
#include "marker_overlay.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

namespace tralvex {

FftPage::FftPage(PageContext& context, QWidget* parent) : QWidget(parent), ctx(context) {
    setObjectName(QStringLiteral("tsFFT"));
    setFocusPolicy(Qt::ClickFocus);

    // The order is fixed: buildReadouts needs markerOverlay from buildChart, and the calls after
    // it need the buttons from buildControls.
    buildChart();
    QWidget* readouts = buildReadouts();
    QWidget* controls = buildControls();

    layOutPage(this, chFFT, scbrFFT, readouts, controls, QStringLiteral("scrollFFTControls"));

    cycle = new CaptureCycle(ctx, this, spbtFFTRun, spbtFFTRunSingle,
                             {.sendConfig = [this] { SendSpectrumConfig(); },
                              .processFrame =
                                  [this](const Frame& frame) {
                                      RawFrame = frame;
                                      ProcessSpectrumFrame(true);
                                  }});

    UpdateSpectrumFreqCaptions();
    // Fills the window parameter labels for the initial item, as the combo's signal was not yet
    // connected when it was filled.
    cbFFTWinParamChange();
}

FftPage::~FftPage() = default;

QString FftPage::caption() const {
    return QStringLiteral("Спектр анализатор");
}

PageMenuHints FftPage::menuHints() const {
    return {
        .fileOpen = QStringLiteral("Открыть файл с данными спектр анализатора"),
        .fileSaveData = QStringLiteral("Сохранить спектрограммы в файле"),
        .fileSaveVector = QStringLiteral("Сохранить спектрограммы в виде векторного рисунка (*.svg, *.pdf)"),
        .fileSaveBitmap = QStringLiteral("Сохранить спектрограммы в виде растрового рисунка (*.png, *.bmp)"),
        .filePrint = QStringLiteral("Распечатать спектрограммы"),
        .copyVector = QStringLiteral("Скопировать буфер обмена спектрограммы в виде векторного рисунка"),
        .copyBitmap = QStringLiteral("Скопировать буфер обмена спектрограммы в виде растрового рисунка"),
        .clear = QStringLiteral("Очистить окно спектр анализатора"),
    };
}

void FftPage::addSettingsRows(SettingsTable& table) {
    addAnalogPageRows(table, "FFT", 10000, this);
}

PictureSource* FftPage::pictureSource() {
    return chFFT;
}

void FftPage::pageActivated() {
    if (!isEnabled())
        return;
    setFocus();
    // Re-applies both channel flags and the last frequency to the shared state that another page
    // may have changed.
    sbFFTOnCh1Click();
    sbFFTOnCh2Click();
    spbtFFT_F100Click(LastFFTFreqButton);
}

void FftPage::adcWidthChanged() {
    if (!ctx.shell.isActivePage(this))
        return;
    // The oscilloscope's handler has just applied its own channel set: both of ours come back.
    sbFFTOnCh1Click();
    sbFFTOnCh2Click();
}

bool FftPage::isMeasuring() const {
    return cycle->isMeasuring();
}

void FftPage::stopForClose() {
    cycle->stopForClose();
}

void FftPage::clear() {
    chFFT->clearAllSeries();
}

// --- settings ---------------------------------------------------------------------------------

void FftPage::applyVoltDivSetting(int channel, int value) {
    auto* button = findChild<SpeedButton*>(VoltDivButtonName(QStringLiteral("spbtFFTVoltDiv"), value, channel));
    // The button must exist and belong to the same channel's group; channel 1 maps to group 0, as
    // in voltDivClick.
    if (!button || button->group() != voltDivGroups[channel == 1 ? 0 : 1])
        return;
    button->setDown(true);
    voltDivClick(channel, button);
}

int FftPage::voltDivSetting(int channel) const {
    // Stored in tenths of a volt: 500 mV gives 5, 20000 mV gives 200.
    return static_cast<int>(std::lround((channel == 1 ? SpectrumRangeMvA : SpectrumRangeMvB) / 100.0));
}

void FftPage::applyOnChSetting(int value) {
    // Bit 0 is channel A and bit 1 is B: 2 turns only B on, and 0 turns both on.
    bool a = (value & 1) != 0;
    bool b = (value & 2) != 0;
    if (!a && !b)
        a = b = true;
    sbFFTOnCh1->setDown(a);
    sbFFTOnCh2->setDown(b);
    sbFFTOnCh1Click();
    sbFFTOnCh2Click();
}

int FftPage::onChSetting() const {
    return (sbFFTOnCh1->isDown() ? 1 : 0) + (sbFFTOnCh2->isDown() ? 2 : 0);
}

void FftPage::applyTagDivSetting(int tag) {
    auto* button = findChild<SpeedButton*>(SpectrumFreqButtonName(tag));
    if (!button || button->group() != freqGroup)
        return;
    button->setDown(true);
    spbtFFT_F100Click(button);
}

int FftPage::tagDivSetting() const {
    // Falls back to 10000, the frequency pressed at start.
    return LastFFTFreqButton ? LastFFTFreqButton->tag() : 10000;
}

// --- controls ---------------------------------------------------------------------------------

void FftPage::spbtFFT_F100Click(SpeedButton* button) {
    // A null button means the group's checked button is used; if there is none either, nothing
    // changes.
    if (!button)
        button = qobject_cast<SpeedButton*>(freqGroup->checkedButton());
    if (!button)
        return;
    SpectrumRateTag = button->tag();
    UpdateSpectrumFreqAxis();
    LastFFTFreqButton = button;
}

void FftPage::spbtFFTVoltDiv20Ch1Click(SpeedButton* button) {
    voltDivClick(1, button);
}

void FftPage::spbtFFTVoltDiv20Ch2Click(SpeedButton* button) {
    voltDivClick(2, button);
}

void FftPage::voltDivClick(int channel, SpeedButton* button) {
    const bool a = channel == 1;
    if (!button)
        button = qobject_cast<SpeedButton*>(voltDivGroups[a ? 0 : 1]->checkedButton());
    if (!button)
        return;
    // The tag is the range in mV; the left or right axis is rescaled only while that channel's dB
    // button is up.
    const double mv = button->tag();
    // Ranges of 2 V and below use the 1/2 divider; the next send takes it to the instrument.
    (a ? SpectrumRangeMvA : SpectrumRangeMvB) = mv;
    (a ? SpectrumRangeX10A : SpectrumRangeX10B) = mv <= 2000.0;
    if (!(a ? spbtFFTCh1dB : spbtFFTCh2dB)->isDown())
        chFFT->setMinMax(a ? Chart::Axis::Left : Chart::Axis::Right, 0.0, mv / 1000.0);
    (a ? LastFFTVoltButtonA : LastFFTVoltButtonB) = button;
}

void FftPage::sbFFTOnCh1Click() {
    channelClick(1);
}

void FftPage::sbFFTOnCh2Click() {
    channelClick(2);
}

void FftPage::channelClick(int channel) {
    const bool a = channel == 1;
    SpeedButton* self = a ? sbFFTOnCh1 : sbFFTOnCh2;
    // One channel always stays on.
    if (!sbFFTOnCh1->isDown() && !sbFFTOnCh2->isDown())
        self->setDown(true);
    const bool on = self->isDown();
    if (a) {
        self->setText(on ? QStringLiteral("Канал А - включен") : QStringLiteral("Канал А - выключен"));
        // The grid follows the axis of a channel that is on, A's first.
        chFFT->setGridVisible(Chart::Axis::Left, on);
        chFFT->setGridVisible(Chart::Axis::Right, !on);
    } else {
        self->setText(on ? QStringLiteral("Канал B - включен") : QStringLiteral("Канал B - выключен"));
        // B takes the grid when B is on and A is off; when B is turned off, the grid goes back to
        // the left axis. When both are on, A keeps it.
        if (!on || !sbFFTOnCh1->isDown()) {
            chFFT->setGridVisible(Chart::Axis::Left, !on);
            chFFT->setGridVisible(Chart::Axis::Right, on);
        }
    }
    // A channel turned off has its series cleared, so no stale trace stays on the chart.
    if (!on)
        (a ? srFFT_Ch1 : srFFT_Ch2)->clear();
    bool& channelOn = a ? ctx.acq.ChannelOnA : ctx.acq.ChannelOnB;
    // A frame in flight holds the old channel set.
    if (channelOn != on)
        cycle->settingsChanged();
    // Written after the settingsChanged check, which compares the old value with the new one.
    channelOn = on;
    ctx.acq.applySampleCountRule();
    UpdateSpectrumFreqAxis();
    UpdateSpectrumFreqCaptions();
}

void FftPage::UpdateSpectrumFreqCaptions() {
    // The frequency captions depend on whether both channels are on, so every channel change
    // relabels every button.
    const bool two = sbFFTOnCh1->isDown() && sbFFTOnCh2->isDown();
    for (SpeedButton* button : freqButtons) {
        button->setText(SpectrumFreqCaption(button->tag(), two));
        setHint(button, SpectrumFreqHint(button->tag(), two));
    }
}

void FftPage::cbFFTWinParamChange() {
    // The index is clamped to the table: -1 from an empty combo becomes 0.
    const int index = std::clamp(cbFFTWinParam->currentIndex(), 0, static_cast<int>(kFftWindowInfo.size()) - 1);
    const FftWindowInfo& info = kFftWindowInfo[static_cast<std::size_t>(index)];
    const double values[4] = {info.bandwidth3dB, info.bandwidth6dB, info.highestSideLobeDb, info.fallOffDbPerOctave};
    for (std::size_t i = 0; i < winParamLabels.size(); ++i)
        winParamLabels[i]->setText(FftWindowParamText(values[i]));
}

void FftPage::spbtFFTFiltrationSetCh1Click() {
    // true opens the designer for channel A and false for channel B, both with the shared
    // responses.
    ctx.shell.openFilterDesigner(true, ctx.responses);
}

void FftPage::spbtFFTFiltrationSetCh2Click() {
    ctx.shell.openFilterDesigner(false, ctx.responses);
}

void FftPage::focusIfActive() {
    if (ctx.shell.isActivePage(this))
        setFocus();
}

} // namespace tralvex
