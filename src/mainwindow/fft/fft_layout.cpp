// The spectrum page's widgets: the chart with its markers, the readouts below it and the control
// groups beside it, each with its objectName, caption, hint, Tag, group and initial state.

#include "chart.h"
#include "chart_series.h"
#include "common/page_layout.h"
#include "error_reporter.h"
#include "fft/fft_page.h"
#include "fft/fft_texts.h"
#include "marker_overlay.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// Describes one volts-per-screen button; the same table is used once for channel A and once for
// channel B.
struct VoltButton {
    const char* name; // without the channel suffix
    // Range in millivolts, stored as the button's Tag; voltDivClick reads it back as the axis
    // limit, e.g. 500 gives an axis of 0 to 0.5.
    int tag;
    const char* caption;
};
// Ordered from the widest range down; buildControls presses the first entry of each channel at
// start and lays the eight entries out two per row, so four rows per channel.
constexpr VoltButton kVoltButtons[] = {
    {"spbtFFTVoltDiv20", 20000, "20 В"}, {"spbtFFTVoltDiv10", 10000, "10 В"}, {"spbtFFTVoltDiv5", 5000, "5 В"},
    {"spbtFFTVoltDiv2", 2000, "2 В"},    {"spbtFFTVoltDiv1", 1000, "1 В"},    {"spbtFFTVoltDiv05", 500, "0,5 В"},
    {"spbtFFTVoltDiv02", 200, "0,2 В"},  {"spbtFFTVoltDiv01", 100, "0,1 В"},
};

} // namespace

// Must run before buildReadouts, which takes the marker colours from markerOverlay created here.
void FftPage::buildChart() {
    chFFT = new Chart(this);
    chFFT->setObjectName(QStringLiteral("chFFT"));
    chFFT->setMinimumSize(420, 260);
    chFFT->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chFFT->setTag(1); // magnification applied to the frequency axis
    // Both value axes start at 0 to 20, matching the 20 V button that buildControls presses first
    // on each channel.
    chFFT->setMinMax(Chart::Axis::Bottom, 0.0, 2480.0);
    chFFT->setTitle(Chart::Axis::Bottom, QStringLiteral("Частота, Гц"));
    chFFT->setMinMax(Chart::Axis::Left, 0.0, 20.0);
    chFFT->setMinMax(Chart::Axis::Right, 0.0, 20.0);
    chFFT->setAxisColor(Chart::Axis::Left, kChannelAColor);
    chFFT->setAxisColor(Chart::Axis::Right, kChannelBColor);
    // Only the left grid shows at start, as channel A is on; channelClick moves the grid between
    // the axes later.
    chFFT->setGridVisible(Chart::Axis::Right, false);
    // Channel A's series is drawn against the left axis and B's against the right, so each channel
    // keeps its own scale.
    srFFT_Ch1 = chFFT->addSeries(Chart::Axis::Left, kChannelAColor, QStringLiteral("srFFT_Ch1"));
    srFFT_Ch2 = chFFT->addSeries(Chart::Axis::Right, kChannelBColor, QStringLiteral("srFFT_Ch2"));

    // The overlay works on the chart passed by reference; its two handles and lines are indexed 0
    // and 1 for markers 1 and 2.
    markerOverlay = new MarkerOverlay(*chFFT);
    markerOverlay->handle(0)->setObjectName(QStringLiteral("imFFTMarker_1"));
    markerOverlay->handle(1)->setObjectName(QStringLiteral("imFFTMarker_2"));
    markerOverlay->line(0)->setObjectName(QStringLiteral("imFFTMarkerLine_1"));
    markerOverlay->line(1)->setObjectName(QStringLiteral("imFFTMarkerLine_2"));
    // Each marker move refreshes the readouts built in buildReadouts under "Параметры сигнала под
    // маркерами".
    connectGuarded(markerOverlay, &MarkerOverlay::markersUpdated, this, &FftPage::UpdateSpectrumMarkerReadouts);
    connectGuarded(chFFT, &Chart::afterDraw, this, &FftPage::chFFTAfterDraw);

    scbrFFT = new QScrollBar(Qt::Horizontal, this);
    scbrFFT->setObjectName(QStringLiteral("scbrFFT"));
    scbrFFT->setPageStep(511);
    // Range 0 to 1 until other code sets a real one.
    scbrFFT->setRange(0, 1);
    scbrFFT->setFocusPolicy(Qt::NoFocus);
    // actionTriggered comes with the new position before the bar takes it, as a scroll event.
    connectGuarded(scbrFFT, &QScrollBar::actionTriggered, this,
                   [this](int) { scbrFFTScroll(scbrFFT->sliderPosition()); });
}

// Builds a row of two boxes: the signal parameters of each channel and the values under the
// markers; every value label is kept in a member so that other code can fill it.
QWidget* FftPage::buildReadouts() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* params = new QGroupBox(QStringLiteral("Параметры сигнала"), row);
    params->setObjectName(QStringLiteral("grboxFFTParam"));
    auto* pg = new QGridLayout(params);
    pg->setHorizontalSpacing(12);
    pg->setVerticalSpacing(2);
    // Row 0 holds the channel headings in columns 1 and 2; column 0 holds the row captions.
    pg->addWidget(makeCaption(params, QStringLiteral("Канал А"), kChannelAColor), 0, 1, Qt::AlignRight);
    pg->addWidget(makeCaption(params, QStringLiteral("Канал B"), kChannelBColor), 0, 2, Qt::AlignRight);
    pg->addWidget(makeCaption(params, QStringLiteral("U– =")), 1, 0);
    pg->addWidget(makeCaption(params, QStringLiteral("U~ =")), 2, 0);
    pg->addWidget(makeCaption(params, QStringLiteral("F =")), 3, 0);
    // For ch 0 the suffix is Ch1, giving names such as lbFFTUcCh1; column ch + 1 places A in
    // column 1 and B in column 2.
    for (int ch = 0; ch < 2; ++ch) {
        const QString suffix = ch == 0 ? QStringLiteral("Ch1") : QStringLiteral("Ch2");
        paramLabels.uc[ch] = makeValueLabel(params, QStringLiteral("lbFFTUc") + suffix, 10);
        paramLabels.uv[ch] = makeValueLabel(params, QStringLiteral("lbFFTUv") + suffix, 10);
        paramLabels.f[ch] = makeValueLabel(params, QStringLiteral("lbFFTF") + suffix, 10);
        pg->addWidget(paramLabels.uc[ch], 1, ch + 1);
        pg->addWidget(paramLabels.uv[ch], 2, ch + 1);
        pg->addWidget(paramLabels.f[ch], 3, ch + 1);
    }
    // The empty stretching column 3 keeps the values packed to the left when the box widens.
    pg->setColumnStretch(3, 1);
    layout->addWidget(params, 1);

    auto* markers = new QGroupBox(QStringLiteral("Параметры сигнала под маркерами"), row);
    markers->setObjectName(QStringLiteral("grboxFFTParamMarker"));
    auto* mg = new QGridLayout(markers);
    mg->setHorizontalSpacing(12);
    mg->setVerticalSpacing(2);
    // Columns: 0 frequency caption, 1 frequency, 2 voltage caption, 3 channel A, 4 channel B; the
    // headings in row 0 sit over columns 3 and 4.
    mg->addWidget(makeCaption(markers, QStringLiteral("A"), kChannelAColor), 0, 3, Qt::AlignRight);
    mg->addWidget(makeCaption(markers, QStringLiteral("B"), kChannelBColor), 0, 4, Qt::AlignRight);
    lbFFTMarker1Frec = makeValueLabel(markers, QStringLiteral("lbFFTMarker1Frec"), 11);
    lbFFTMarker2Frec = makeValueLabel(markers, QStringLiteral("lbFFTMarker2Frec"), 11);
    lbFFTMarker2Sub1Frec = makeValueLabel(markers, QStringLiteral("lbFFTMarker2Sub1Frec"), 11);
    lbFFTMarker1VoltA = makeValueLabel(markers, QStringLiteral("lbFFTMarker1VoltA"), 9);
    lbFFTMarker1VoltB = makeValueLabel(markers, QStringLiteral("lbFFTMarker1VoltB"), 9);
    lbFFTMarker2VoltA = makeValueLabel(markers, QStringLiteral("lbFFTMarker2VoltA"), 9);
    lbFFTMarker2VoltB = makeValueLabel(markers, QStringLiteral("lbFFTMarker2VoltB"), 9);
    lbFFTMarker2Sub1VoltA = makeValueLabel(markers, QStringLiteral("lbFFTMarker2Sub1VoltA"), 9);
    lbFFTMarker2Sub1VoltB = makeValueLabel(markers, QStringLiteral("lbFFTMarker2Sub1VoltB"), 9);
    // Captions of markers 1 and 2 take the colours of the matching overlay markers, so each row
    // reads like its marker on the chart.
    const QColor purple = markerOverlay->color(0);
    const QColor green = markerOverlay->color(1);
    mg->addWidget(makeCaption(markers, QStringLiteral("F<sub>1</sub> ="), purple), 1, 0);
    mg->addWidget(lbFFTMarker1Frec, 1, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>1</sub> ="), purple), 1, 2);
    mg->addWidget(lbFFTMarker1VoltA, 1, 3);
    mg->addWidget(lbFFTMarker1VoltB, 1, 4);
    mg->addWidget(makeCaption(markers, QStringLiteral("F<sub>2</sub> ="), green), 2, 0);
    mg->addWidget(lbFFTMarker2Frec, 2, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>2</sub> ="), green), 2, 2);
    mg->addWidget(lbFFTMarker2VoltA, 2, 3);
    mg->addWidget(lbFFTMarker2VoltB, 2, 4);
    // Row 3 holds the differences between the markers and keeps the default caption colour, as it
    // belongs to neither marker.
    mg->addWidget(makeCaption(markers, QStringLiteral("F<sub>2</sub> – F<sub>1</sub> =")), 3, 0);
    mg->addWidget(lbFFTMarker2Sub1Frec, 3, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>2</sub> – U<sub>1</sub> =")), 3, 2);
    mg->addWidget(lbFFTMarker2Sub1VoltA, 3, 3);
    mg->addWidget(lbFFTMarker2Sub1VoltB, 3, 4);
    mg->setColumnStretch(5, 1);
    layout->addWidget(markers, 1);
    return row;
}

// Builds the control column top to bottom: run buttons, highest frequency, channels with ranges,
// scale, FFT window, filtering; each group's handlers are connected as it is built.
QWidget* FftPage::buildControls() {
    // Created without a parent; it receives one only once the caller places it.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnFFTControls"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);

    // Run buttons.
    spbtFFTRun = makeButton(panel, QStringLiteral("spbtFFTRun"), QStringLiteral("Цикл. измерение"));
    spbtFFTRunSingle = makeButton(panel, QStringLiteral("spbtFFTRunSingle"), QStringLiteral("Одно измерение"));
    // Both run buttons get the same look: checkable, bold, green text, at least 30 px high.
    for (SpeedButton* b : {spbtFFTRun, spbtFFTRunSingle}) {
        b->setCheckable(true);
        b->setMinimumHeight(30);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setTextColor(SpeedButton::TextColor::Green);
    }
    setHint(spbtFFTRun, QStringLiteral("Запустить циклическое измерение"));
    setHint(spbtFFTRunSingle, QStringLiteral("Запустить однократное измерение"));
    connectGuarded(spbtFFTRun, &QToolButton::clicked, this, &FftPage::spbtFFTRunClick);
    connectGuarded(spbtFFTRunSingle, &QToolButton::clicked, this, &FftPage::spbtFFTRunSingleClick);
    column->addWidget(spbtFFTRun);
    column->addWidget(spbtFFTRunSingle);

    // Highest frequency.
    auto* freqBox = new QGroupBox(QStringLiteral("Макс. частота"), panel);
    freqBox->setObjectName(QStringLiteral("grboxFFTFrec"));
    auto* freqGrid = new QGridLayout(freqBox);
    freqGrid->setSpacing(3);
    // Exclusive group, so pressing one frequency button releases the one before;
    // applyTagDivSetting accepts only buttons that belong to this group.
    freqGroup = new QButtonGroup(this);
    freqGroup->setExclusive(true);
    int i = 0;
    for (int tag : kSpectrumRateTags) {
        // Created with an empty caption; UpdateSpectrumFreqCaptions sets the text and hint from
        // the tag, and from whether both channels are on.
        SpeedButton* b = makeButton(freqBox, SpectrumFreqButtonName(tag), QString(), tag);
        b->setCheckable(true);
        freqGroup->addButton(b);
        // Three buttons per row: index 4 goes to row 1, column 1.
        freqGrid->addWidget(b, i / 3, i % 3);
        freqButtons.push_back(b);
        // Every frequency button shares one handler, which tells them apart by the button passed.
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtFFT_F100Click(b); });
        // The 10000 button starts pressed and becomes LastFFTFreqButton, the value tagDivSetting
        // also falls back to.
        if (tag == 10000) {
            b->setDown(true);
            LastFFTFreqButton = b;
        }
        ++i;
    }
    column->addWidget(freqBox);

    // Channels with their ranges side by side.
    auto* channels = new QHBoxLayout;
    channels->setSpacing(6);
    for (int ch = 0; ch < 2; ++ch) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        SpeedButton* on =
            makeButton(panel, ch == 0 ? QStringLiteral("sbFFTOnCh1") : QStringLiteral("sbFFTOnCh2"),
                       ch == 0 ? QStringLiteral("Канал А - включен") : QStringLiteral("Канал B - включен"));
        // Both channels start on; channelClick relies on at least one of these buttons being down.
        on->setDown(true);
        QPalette p = on->palette();
        // The caption colour is set through the palette, matching the channel's axis and series
        // colour.
        p.setColor(QPalette::ButtonText, ch == 0 ? kChannelAColor : kChannelBColor);
        on->setPalette(p);
        box->addWidget(on);
        (ch == 0 ? sbFFTOnCh1 : sbFFTOnCh2) = on;

        auto* group = new QGroupBox(
            ch == 0 ? QStringLiteral("Канал А (Вольт/экран)") : QStringLiteral("Канал B (Вольт/экран)"), panel);
        group->setObjectName(ch == 0 ? QStringLiteral("grboxFFTVoltsCh1") : QStringLiteral("grboxFFTVoltsCh2"));
        auto* grid = new QGridLayout(group);
        grid->setSpacing(3);
        // One exclusive group per channel, stored in voltDivGroups with index 0 for A and 1 for B.
        auto* bg = new QButtonGroup(this);
        bg->setExclusive(true);
        int j = 0;
        for (const VoltButton& v : kVoltButtons) {
            // For example spbtFFTVoltDiv05 plus Ch1 gives spbtFFTVoltDiv05Ch1.
            const QString name = QString::fromLatin1(v.name) + (ch == 0 ? "Ch1" : "Ch2");
            SpeedButton* b = makeButton(group, name, QString::fromUtf8(v.caption), v.tag);
            b->setCheckable(true);
            bg->addButton(b);
            // Two per row: the sixth entry (j = 5, "0,5 В") goes to row 2, column 1.
            grid->addWidget(b, j / 2, j % 2);
            // ch is captured by value, so each button sends its clicks to the handler of its own
            // channel, which passes channel number 1 or 2 on to voltDivClick.
            connectGuarded(b, &QToolButton::clicked, this, [this, ch, b] {
                if (ch == 0)
                    spbtFFTVoltDiv20Ch1Click(b);
                else
                    spbtFFTVoltDiv20Ch2Click(b);
            });
            // The first entry, 20 V, starts pressed on each channel and is remembered as that
            // channel's last range button.
            if (j == 0) {
                b->setDown(true);
                (ch == 0 ? LastFFTVoltButtonA : LastFFTVoltButtonB) = b;
            }
            ++j;
        }
        voltDivGroups[static_cast<std::size_t>(ch)] = bg;
        box->addWidget(group);
        channels->addLayout(box);
    }
    // Both channel handlers go through channelClick, which reads both buttons.
    connectGuarded(sbFFTOnCh1, &QToolButton::clicked, this, &FftPage::sbFFTOnCh1Click);
    connectGuarded(sbFFTOnCh2, &QToolButton::clicked, this, &FftPage::sbFFTOnCh2Click);
    column->addLayout(channels);

    // Display: magnification, logarithmic axis, the scale and reference of each channel.
    auto* display = new QGroupBox(QStringLiteral("Масштаб"), panel);
    display->setObjectName(QStringLiteral("grboxFFTScale"));
    auto* dg = new QGridLayout(display);
    dg->setSpacing(3);
    scaleGroup = new QButtonGroup(this);
    scaleGroup->setExclusive(true);
    // Magnification choices; the tag holds the factor, so 2:1 has tag 2.
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } scales[] = {{"spbtFFTFrecScale1", "1:1", 1}, {"spbtFFTFrecScale2", "2:1", 2}, {"spbtFFTFrecScale4", "4:1", 4}};
    int col = 0;
    for (const auto& s : scales) {
        SpeedButton* b = makeButton(display, QString::fromLatin1(s.name), QString::fromLatin1(s.caption), s.tag);
        b->setCheckable(true);
        scaleGroup->addButton(b);
        // col ends at 3 after the three scale buttons, so the Log button takes the fourth column
        // of row 0.
        dg->addWidget(b, 0, col++);
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtFFTFrecScale1Click(b); });
        // Only 1:1 is pressed at start.
        if (s.tag == 1)
            b->setDown(true);
    }
    spbtFFTFlog = makeButton(display, QStringLiteral("spbtFFTFlog"), QStringLiteral("Log"));
    spbtFFTFlog->setCheckable(true);
    setHint(spbtFFTFlog, QStringLiteral("Логарифмическая шкала частот"));
    dg->addWidget(spbtFFTFlog, 0, col);
    connectGuarded(spbtFFTFlog, &QToolButton::clicked, this, &FftPage::spbtFFTFlogClick);
    // Rows 1 and 2 belong to channels A and B; n becomes "1" or "2", giving names such as
    // spbtFFTCh1dB and spbtFFTCh10dB.
    for (int ch = 0; ch < 2; ++ch) {
        const QString n = QString::number(ch + 1);
        SpeedButton* db =
            makeButton(display, QStringLiteral("spbtFFTCh") + n + QStringLiteral("dB"), QStringLiteral("В"));
        SpeedButton* ref =
            makeButton(display, QStringLiteral("spbtFFTCh") + n + QStringLiteral("0dB"), QStringLiteral("0 дБ=Umax"));
        db->setCheckable(true);
        ref->setCheckable(true);
        // The reference button starts disabled; other code enables it.
        ref->setEnabled(false);
        setHint(db, QStringLiteral("Шкала в Вольтах / дБ"));
        setHint(ref, QStringLiteral("0 дБ = 0,775 В / 0 дБ = Umax"));
        dg->addWidget(makeCaption(display, ch == 0 ? QStringLiteral("Канал А:") : QStringLiteral("Канал B:"),
                                  ch == 0 ? kChannelAColor : kChannelBColor),
                      ch + 1, 0);
        dg->addWidget(db, ch + 1, 1);
        // The reference button spans columns 2 and 3, under the 4:1 and Log buttons.
        dg->addWidget(ref, ch + 1, 2, 1, 2);
        if (ch == 0) {
            spbtFFTCh1dB = db;
            spbtFFTCh10dB = ref;
        } else {
            spbtFFTCh2dB = db;
            spbtFFTCh20dB = ref;
        }
    }
    // Connected after the loop, once all four members are assigned.
    connectGuarded(spbtFFTCh1dB, &QToolButton::clicked, this, &FftPage::spbtFFTCh1dBClick);
    connectGuarded(spbtFFTCh2dB, &QToolButton::clicked, this, &FftPage::spbtFFTCh2dBClick);
    connectGuarded(spbtFFTCh10dB, &QToolButton::clicked, this, &FftPage::spbtFFTCh10dBClick);
    connectGuarded(spbtFFTCh20dB, &QToolButton::clicked, this, &FftPage::spbtFFTCh20dBClick);
    column->addWidget(display);

    // FFT window and what it does to a line.
    // The caption sits beside the combo rather than above the box: the column must fit the
    // window's height without scrolling.
    auto* window = new QGroupBox(panel);
    window->setObjectName(QStringLiteral("grboxFFTWinParam"));
    auto* wg = new QGridLayout(window);
    // Tight spacing and margins keep this box short, for the reason given above.
    wg->setSpacing(1);
    wg->setContentsMargins(6, 4, 6, 4);
    // The items' order is the index order into kFftWindowInfo used by cbFFTWinParamChange.
    cbFFTWinParam = new QComboBox(window);
    cbFFTWinParam->setObjectName(QStringLiteral("cbFFTWinParam"));
    cbFFTWinParam->addItems({QStringLiteral("Прямоугольное (нет)"), QStringLiteral("Хамминга"),
                             QStringLiteral("Ханнинга"), QStringLiteral("Блэкмана"),
                             QStringLiteral("Блэкмана-Харриса")});
    cbFFTWinParam->setFocusPolicy(Qt::NoFocus);
    auto* windowRow = new QHBoxLayout;
    windowRow->addWidget(makeCaption(window, QStringLiteral("Окно:")));
    windowRow->addWidget(cbFFTWinParam, 1);
    // The caption and combo share row 0 across both columns; the four parameters follow in rows 1
    // to 4.
    wg->addLayout(windowRow, 0, 0, 1, 2);
    // The names, captions and label slots share an index: k = 2 is the side lobe.
    const char* labelNames[4] = {"lbFFTWinParamdF3dB", "lbFFTWinParamdF6dB", "lbFFTWinParamAbl",
                                 "lbFFTWinParamAblDivF"};
    const QString captions[4] = {QStringLiteral("Полоса по −3 дБ, бин:"), QStringLiteral("Полоса по −6 дБ, бин:"),
                                 QStringLiteral("Боковой лепесток, дБ:"), QStringLiteral("Спад, дБ/октаву:")};
    // The labels stay empty here; cbFFTWinParamChange fills them.
    for (int k = 0; k < 4; ++k) {
        winParamLabels[static_cast<std::size_t>(k)] = makeValueLabel(window, QString::fromLatin1(labelNames[k]), 5);
        wg->addWidget(makeCaption(window, captions[k]), k + 1, 0);
        wg->addWidget(winParamLabels[static_cast<std::size_t>(k)], k + 1, 1);
    }
    // Connected after addItems, so filling the combo does not call the handler; the constructor
    // calls it once instead.
    connectGuarded(cbFFTWinParam, &QComboBox::currentIndexChanged, this, &FftPage::cbFFTWinParamChange);
    column->addWidget(window);

    // Weighting by the channels' frequency responses.
    auto* filter = new QGroupBox(QStringLiteral("Фильтрация"), panel);
    // Two rows, A then B, each with an on box and a "Задать..." button; no handler is connected to
    // the check boxes here.
    filter->setObjectName(QStringLiteral("grboxFFTFiltration"));
    auto* fg = new QGridLayout(filter);
    fg->setSpacing(3);
    for (int ch = 0; ch < 2; ++ch) {
        auto* on = new QCheckBox(QStringLiteral("Вкл."), filter);
        on->setObjectName(ch == 0 ? QStringLiteral("chboxFFTFiltrationOnCh1")
                                  : QStringLiteral("chboxFFTFiltrationOnCh2"));
        on->setFocusPolicy(Qt::NoFocus);
        SpeedButton* set = makeButton(
            filter, ch == 0 ? QStringLiteral("spbtFFTFiltrationSetCh1") : QStringLiteral("spbtFFTFiltrationSetCh2"),
            QStringLiteral("Задать..."));
        fg->addWidget(makeCaption(filter, ch == 0 ? QStringLiteral("Канал А:") : QStringLiteral("Канал B:"),
                                  ch == 0 ? kChannelAColor : kChannelBColor),
                      ch, 0);
        fg->addWidget(on, ch, 1);
        fg->addWidget(set, ch, 2);
        (ch == 0 ? chboxFFTFiltrationOnCh1 : chboxFFTFiltrationOnCh2) = on;
        (ch == 0 ? spbtFFTFiltrationSetCh1 : spbtFFTFiltrationSetCh2) = set;
    }
    // Each set button opens the filter designer for its own channel.
    connectGuarded(spbtFFTFiltrationSetCh1, &QToolButton::clicked, this, &FftPage::spbtFFTFiltrationSetCh1Click);
    connectGuarded(spbtFFTFiltrationSetCh2, &QToolButton::clicked, this, &FftPage::spbtFFTFiltrationSetCh2Click);
    column->addWidget(filter);

    // The stretch keeps the groups packed at the top when the column is taller than its contents.
    column->addStretch(1);
    return panel;
}

} // namespace tralvex
