// The oscilloscope page's widgets: the chart with its overlays, the readouts below it and the
// control groups beside it, each with its objectName, caption, hint, Tag, group and initial state.

#include "chart.h"
#include "chart_series.h"
#include "common/page_layout.h"
#include "error_reporter.h"
#include "marker_overlay.h"
#include "osc/osc_page.h"
#include "speed_button.h"
#include "trigger_level_handle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// The edge buttons show a rising or falling step.
QIcon edgeIcon(bool rising) {
    // Draws a 22 by 16 icon of a step with an arrow on its edge; pixmap y grows downward, so low =
    // 13 sits near the bottom and high = 3 near the top. For a rising edge the trace runs flat at
    // y 13 from x 1 to 10, climbs to y 3 between x 10 and 12, then runs flat at y 3 to x 21; a
    // falling edge swaps the two levels.
    QPixmap pixmap(22, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.6));
    const int low = 13;
    const int high = 3;
    const int from = rising ? low : high;
    const int to = rising ? high : low;
    painter.drawLine(QPointF(1, from), QPointF(10, from));
    painter.drawLine(QPointF(10, from), QPointF(12, to));
    painter.drawLine(QPointF(12, to), QPointF(21, to));
    // An arrow head on the edge tells its direction.
    const double mid = (from + to) / 2.0;
    // With both edges mid is (13 + 3) / 2 = 8. Rising gives dir -1, so the tip is at (11, 6) and
    // the wings at y 9.5, below it, and the arrow points up; falling gives dir 1, tip at (11, 10)
    // and wings at y 6.5, so it points down.
    const double dir = rising ? -1.0 : 1.0;
    painter.drawLine(QPointF(11, mid + dir * 2), QPointF(8.5, mid - dir * 1.5));
    painter.drawLine(QPointF(11, mid + dir * 2), QPointF(13.5, mid - dir * 1.5));
    return QIcon(pixmap);
}

// One volts button; buildControls appends "Ch1" or "Ch2" to name, so "spbtOscVoltDiv20" becomes
// "spbtOscVoltDiv20Ch1". voltDivClick reads tag as millivolts and sets the axis to plus or minus
// tag / 1000, so 20000 gives -20..20 and any tag of 2000 or less turns on the channel's divider
// flag.
struct VoltButton {
    const char* name; // without the channel suffix
    int tag;
    const char* caption;
    const char* hintValue;
};
// The order sets the layout and the start state: buttons fill a two-column grid row by row, and
// the first entry (20 V) is the one set down when the page is built.
constexpr VoltButton kVoltButtons[] = {
    {"spbtOscVoltDiv20", 20000, "20 В", "20 В"}, {"spbtOscVoltDiv10", 10000, "10 В", "10 В"},
    {"spbtOscVoltDiv5", 5000, "5 В", "5 В"},     {"spbtOscVoltDiv2", 2000, "2 В", "2 В"},
    {"spbtOscVoltDiv1", 1000, "1 В", "1 В"},     {"spbtOscVoltDiv05", 500, "0,5 В", "0,5 В"},
    {"spbtOscVoltDiv02", 200, "0,2 В", "0,2 В"}, {"spbtOscVoltDiv01", 100, "0,1 В", "0,1 В"},
};

// One time/div button; its tag is handed to spbtOscTimeDiv10msClick together with the button
// itself.
struct TimeButton {
    const char* name;
    int tag;
};
// Laid out three to a row, so these 11 buttons take four rows with two in the last; the button
// whose tag is 100 starts down.
constexpr TimeButton kTimeButtons[] = {
    {"spbtOscTimeDiv5us", 5},     {"spbtOscTimeDiv10us", 10},    {"spbtOscTimeDiv20us", 20},
    {"spbtOscTimeDiv50us", 50},   {"spbtOscTimeDiv100us", 100},  {"spbtOscTimeDiv200us", 200},
    {"spbtOscTimeDiv500us", 500}, {"spbtOscTimeDiv1ms", 1000},   {"spbtOscTimeDiv2ms", 2000},
    {"spbtOscTimeDiv5ms", 5000},  {"spbtOscTimeDiv10ms", 10000},
};

} // namespace

// Builds the chart, its two traces, the zero track bars, the trigger level handles, the marker
// overlay and the scroll bar; buildReadouts reads the marker colours, so this has to run first.
void OscPage::buildChart() {
    chOsc = new Chart(this);
    chOsc->setObjectName(QStringLiteral("chOsc"));
    chOsc->setMinimumSize(420, 260);
    chOsc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chOsc->setTag(1); // magnification applied to the bottom axis
    // Plus or minus 20 on both value axes agrees with the 20 V buttons that buildControls sets
    // down, so axes and buttons match before any volts click.
    chOsc->setMinMax(Chart::Axis::Left, -20.0, 20.0);
    chOsc->setMinMax(Chart::Axis::Right, -20.0, 20.0);
    chOsc->setMinMax(Chart::Axis::Bottom, 0.0, 51.0);
    chOsc->setTitle(Chart::Axis::Bottom, QStringLiteral("Время, мс"));
    chOsc->setAxisColor(Chart::Axis::Left, kChannelAColor);
    chOsc->setAxisColor(Chart::Axis::Right, kChannelBColor);
    chOsc->setGridVisible(Chart::Axis::Right, false);
    srOsc_Ch1 = chOsc->addSeries(Chart::Axis::Left, kChannelAColor, QStringLiteral("srOsc_Ch1"));
    srOsc_Ch2 = chOsc->addSeries(Chart::Axis::Right, kChannelBColor, QStringLiteral("srOsc_Ch2"));

    // Zero offsets: vertical track bars on the chart's left and right edges, 0 at the top.
    const char* names[2] = {"trbarOscZeroCh1", "trbarOscZeroCh2"};
    const QString hints[2] = {QStringLiteral("Смещение нуля канала А"), QStringLiteral("Смещение нуля канала B")};
    QSlider* bars[2];
    // The bars are children of the chart, not of a layout; placeZeroTrackBars gives them their
    // geometry.
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QSlider(Qt::Vertical, chOsc);
        bar->setObjectName(QString::fromLatin1(names[i]));
        // 21 positions, starting in the middle at 10; the value goes to ZeroShiftedRange through
        // zeroChange, which moves the axis and restarts the capture.
        bar->setRange(0, 20);
        bar->setPageStep(1);
        bar->setSingleStep(1);
        bar->setValue(10);
        // Inverting both appearance and controls puts the minimum at the top and keeps keys and
        // wheel moving the handle the way it looks.
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(true);
        // Click focus only, so tabbing through the page skips the bars.
        bar->setFocusPolicy(Qt::ClickFocus);
        // The groove fills in the channel's colour, not the style's highlight.
        QPalette p = bar->palette();
        p.setColor(QPalette::Highlight, (i == 0 ? kChannelAColor : kChannelBColor).lighter(160));
        bar->setPalette(p);
        setHint(bar, hints[i]);
        bars[i] = bar;
    }
    trbarOscZeroCh1 = bars[0];
    trbarOscZeroCh2 = bars[1];
    // Any change of value, by mouse or code, reaches zeroChange for its own channel.
    connectGuarded(trbarOscZeroCh1, &QSlider::valueChanged, this, &OscPage::trbarOscZeroCh1Change);
    connectGuarded(trbarOscZeroCh2, &QSlider::valueChanged, this, &OscPage::trbarOscZeroCh2Change);
    // Both bars share one width of at least 15 px, and the chart's left and right outer margins
    // reserve that width plus 2 px, so the bars sit beside the plot and do not cover it.
    const int barWidth = std::max(15, trbarOscZeroCh1->sizeHint().width());
    trbarOscZeroCh1->setFixedWidth(barWidth);
    trbarOscZeroCh2->setFixedWidth(barWidth);
    chOsc->setOuterMargins(QMargins(barWidth + 2, 10, barWidth + 2, 0));

    // Trigger levels beside the axes of their channels.
    const char* levelNames[2][2] = {{"imOscTriggerMarkerCh1", "imOscTriggerMarkerLineCh1"},
                                    {"imOscTriggerMarkerCh2", "imOscTriggerMarkerLineCh2"}};
    // Index 0 is channel A on the left axis, index 1 channel B on the right; SendOscConfig reads
    // levelHandles[0] or [1] by the trigger source to get the level it sends.
    for (int i = 0; i < 2; ++i) {
        auto* level = new TriggerLevelHandle(*chOsc, i == 0 ? Chart::Axis::Left : Chart::Axis::Right,
                                             i == 0 ? kChannelAColor : kChannelBColor);
        level->handle()->setObjectName(QString::fromLatin1(levelNames[i][0]));
        level->line()->setObjectName(QString::fromLatin1(levelNames[i][1]));
        setHint(level->handle(), triggerLevelHint(i + 1));
        // The channel is copied into each lambda so the two handles report their own channel;
        // dragging streams values to the move handler and releasing calls the up handler once.
        const int channel = i + 1;
        connectGuarded(level, &TriggerLevelHandle::levelDragged, this,
                       [this, channel](double value) { imOscTriggerMarkerCh1MouseMove(channel, value); });
        connectGuarded(level, &TriggerLevelHandle::dragFinished, this,
                       [this, channel](double) { imOscTriggerMarkerCh1MouseUp(channel); });
        levelHandles[static_cast<std::size_t>(i)] = level;
    }

    // Two markers whose moves refresh the marker readouts through UpdateOscMarkerReadouts; their
    // colours are reused for the readout captions.
    markerOverlay = new MarkerOverlay(*chOsc);
    markerOverlay->handle(0)->setObjectName(QStringLiteral("imOscMarker_1"));
    markerOverlay->handle(1)->setObjectName(QStringLiteral("imOscMarker_2"));
    markerOverlay->line(0)->setObjectName(QStringLiteral("imOscMarkerLine_1"));
    markerOverlay->line(1)->setObjectName(QStringLiteral("imOscMarkerLine_2"));
    connectGuarded(markerOverlay, &MarkerOverlay::markersUpdated, this, &OscPage::UpdateOscMarkerReadouts);

    connectGuarded(chOsc, &Chart::afterDraw, this, &OscPage::chOscAfterDraw);

    scbrOsc = new QScrollBar(Qt::Horizontal, this);
    scbrOsc->setObjectName(QStringLiteral("scbrOsc"));
    // Maximum 511 with a page of 511: the whole trace is in view.
    scbrOsc->setPageStep(511);
    scbrOsc->setRange(0, 1);
    // No focus, so scrolling never takes the keyboard away from the chart.
    scbrOsc->setFocusPolicy(Qt::NoFocus);
    // actionTriggered comes with the new position before the bar takes it, as a scroll event.
    connectGuarded(scbrOsc, &QScrollBar::actionTriggered, this,
                   [this](int) { scbrOscScroll(scbrOsc->sliderPosition()); });
}

// Builds the row under the chart: signal parameters per channel on the left, marker readouts on
// the right, each group taking half the row.
QWidget* OscPage::buildReadouts() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* params = new QGroupBox(QStringLiteral("Параметры сигнала"), row);
    params->setObjectName(QStringLiteral("grboxOscParam"));
    auto* pg = new QGridLayout(params);
    pg->setHorizontalSpacing(12);
    pg->setVerticalSpacing(2);
    pg->addWidget(makeCaption(params, QStringLiteral("Канал А"), kChannelAColor), 0, 1, Qt::AlignRight);
    pg->addWidget(makeCaption(params, QStringLiteral("Канал B"), kChannelBColor), 0, 2, Qt::AlignRight);
    pg->addWidget(makeCaption(params, QStringLiteral("U– =")), 1, 0);
    pg->addWidget(makeCaption(params, QStringLiteral("U~ =")), 2, 0);
    pg->addWidget(makeCaption(params, QStringLiteral("F =")), 3, 0);
    // Indexed [row][channel]: rows follow the three captions in grid rows 1 to 3, channel A in
    // column 1 and B in column 2; the labels are kept in paramLabels, which ShowSignalParamLabels
    // fills after each frame.
    const char* names[3][2] = {{"lbOscUcCh1", "lbOscUcCh2"}, {"lbOscUvCh1", "lbOscUvCh2"}, {"lbOscFCh1", "lbOscFCh2"}};
    for (int ch = 0; ch < 2; ++ch) {
        paramLabels.uc[ch] = makeValueLabel(params, names[0][ch], 10);
        paramLabels.uv[ch] = makeValueLabel(params, names[1][ch], 10);
        paramLabels.f[ch] = makeValueLabel(params, names[2][ch], 10);
        pg->addWidget(paramLabels.uc[ch], 1, ch + 1);
        pg->addWidget(paramLabels.uv[ch], 2, ch + 1);
        pg->addWidget(paramLabels.f[ch], 3, ch + 1);
    }
    pg->setColumnStretch(3, 1); // values stay beside their captions
    layout->addWidget(params, 1);

    auto* markers = new QGroupBox(QStringLiteral("Параметры сигнала под маркерами"), row);
    markers->setObjectName(QStringLiteral("grboxOscParamMarker"));
    auto* mg = new QGridLayout(markers);
    mg->setHorizontalSpacing(12);
    mg->setVerticalSpacing(2);
    // Marker grid columns: 0 time caption, 1 time value, 2 volts caption, 3 channel A volts, 4
    // channel B volts; row 0 holds only the A and B headers above columns 3 and 4.
    mg->addWidget(makeCaption(markers, QStringLiteral("A"), kChannelAColor), 0, 3, Qt::AlignRight);
    mg->addWidget(makeCaption(markers, QStringLiteral("B"), kChannelBColor), 0, 4, Qt::AlignRight);
    lbOscMarker1Time = makeValueLabel(markers, "lbOscMarker1Time", 10);
    lbOscMarker2Time = makeValueLabel(markers, "lbOscMarker2Time", 10);
    lbOscMarker2Sub1Time = makeValueLabel(markers, "lbOscMarker2Sub1Time", 10);
    lbOscMarker1VoltA = makeValueLabel(markers, "lbOscMarker1VoltA", 8);
    lbOscMarker1VoltB = makeValueLabel(markers, "lbOscMarker1VoltB", 8);
    lbOscMarker2VoltA = makeValueLabel(markers, "lbOscMarker2VoltA", 8);
    lbOscMarker2VoltB = makeValueLabel(markers, "lbOscMarker2VoltB", 8);
    lbOscMarker2Sub1VoltA = makeValueLabel(markers, "lbOscMarker2Sub1VoltA", 8);
    lbOscMarker2Sub1VoltB = makeValueLabel(markers, "lbOscMarker2Sub1VoltB", 8);
    // The captions take the overlay's own marker colours, which exist only after buildChart.
    const QColor purple = markerOverlay->color(0);
    const QColor green = markerOverlay->color(1);
    // Indices as subscripts: "T1 =", "U1 =", "T2 - T1 =", "U2 - U1 =".
    mg->addWidget(makeCaption(markers, QStringLiteral("T<sub>1</sub> ="), purple), 1, 0);
    mg->addWidget(lbOscMarker1Time, 1, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>1</sub> ="), purple), 1, 2);
    mg->addWidget(lbOscMarker1VoltA, 1, 3);
    mg->addWidget(lbOscMarker1VoltB, 1, 4);
    mg->addWidget(makeCaption(markers, QStringLiteral("T<sub>2</sub> ="), green), 2, 0);
    mg->addWidget(lbOscMarker2Time, 2, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>2</sub> ="), green), 2, 2);
    mg->addWidget(lbOscMarker2VoltA, 2, 3);
    mg->addWidget(lbOscMarker2VoltB, 2, 4);
    mg->addWidget(makeCaption(markers, QStringLiteral("T<sub>2</sub> – T<sub>1</sub> =")), 3, 0);
    mg->addWidget(lbOscMarker2Sub1Time, 3, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>2</sub> – U<sub>1</sub> =")), 3, 2);
    mg->addWidget(lbOscMarker2Sub1VoltA, 3, 3);
    mg->addWidget(lbOscMarker2Sub1VoltB, 3, 4);
    // The stretch column after the values keeps them packed to the left as the group widens.
    mg->setColumnStretch(5, 1);
    layout->addWidget(markers, 1);
    return row;
}

// Builds the control column; the panel is made without a parent, so it is owned by whatever widget
// or layout the caller puts it in.
QWidget* OscPage::buildControls() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnOscControls"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);

    // Run buttons.
    spbtOscRun = makeButton(panel, "spbtOscRun", QStringLiteral("Цикл. измерение"));
    spbtOscRunSingle = makeButton(panel, "spbtOscRunSingle", QStringLiteral("Одно измерение"));
    for (SpeedButton* b : {spbtOscRun, spbtOscRunSingle}) {
        b->setCheckable(true);
        b->setMinimumHeight(30);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setTextColor(SpeedButton::TextColor::Green);
    }
    setHint(spbtOscRun, QStringLiteral("Запустить циклическое измерение"));
    setHint(spbtOscRunSingle, QStringLiteral("Запустить однократное измерение"));
    connectGuarded(spbtOscRun, &QToolButton::clicked, this, &OscPage::spbtOscRunClick);
    connectGuarded(spbtOscRunSingle, &QToolButton::clicked, this, &OscPage::spbtOscRunSingleClick);
    column->addWidget(spbtOscRun);
    column->addWidget(spbtOscRunSingle);

    // Channels with their ranges side by side.
    auto* channels = new QHBoxLayout;
    channels->setSpacing(6);
    const QString voltTitles[2] = {QStringLiteral("Канал А (Вольт/экран)"), QStringLiteral("Канал B (Вольт/экран)")};
    const QString hintLetter[2] = {QStringLiteral("A"), QStringLiteral("B")};
    // Each channel gets an on/off button above its group of volts buttons, and the two columns
    // stand side by side.
    for (int ch = 0; ch < 2; ++ch) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        SpeedButton* on =
            makeButton(panel, ch == 0 ? "sbOscOnCh1" : "sbOscOnCh2",
                       ch == 0 ? QStringLiteral("Канал А - включен") : QStringLiteral("Канал B - включен"));
        // Both channels start on, which matches the rule in channelClick that one channel always
        // stays on.
        on->setDown(true);
        on->setTextColor(SpeedButton::TextColor::Normal);
        QPalette p = on->palette();
        p.setColor(QPalette::ButtonText, ch == 0 ? kChannelAColor : kChannelBColor);
        on->setPalette(p);
        box->addWidget(on);
        (ch == 0 ? sbOscOnCh1 : sbOscOnCh2) = on;

        auto* group = new QGroupBox(voltTitles[ch], panel);
        group->setObjectName(ch == 0 ? QStringLiteral("grboxOscVoltDivCh1") : QStringLiteral("grboxOscVoltDivCh2"));
        auto* grid = new QGridLayout(group);
        grid->setSpacing(3);
        std::vector<SpeedButton*> buttons;
        int i = 0;
        for (const VoltButton& v : kVoltButtons) {
            const QByteArray name = QByteArray(v.name) + (ch == 0 ? "Ch1" : "Ch2");
            SpeedButton* b = makeButton(group, name.constData(), QString::fromUtf8(v.caption), v.tag);
            setHint(b, QStringLiteral("Установить для канала %1 границы по напряжению ±%2")
                           .arg(hintLetter[ch], QString::fromUtf8(v.hintValue)));
            // Two columns: entry i lands at row i / 2, column i % 2, so "2 В" (i = 3) sits at row
            // 1, column 1.
            grid->addWidget(b, i / 2, i % 2);
            buttons.push_back(b);
            ++i;
        }
        // One exclusive group per channel; voltDivClick falls back to this group's checked button
        // when it is called with no button.
        auto* bg = new QButtonGroup(this);
        bg->setExclusive(true);
        for (SpeedButton* b : buttons) {
            b->setCheckable(true);
            bg->addButton(b);
            // The clicked button is passed on, so voltDivClick takes the range from that button's
            // tag; channel 0 goes to the Ch1 handler and 1 to the Ch2 handler.
            connectGuarded(b, &QToolButton::clicked, this, [this, ch, b] {
                if (ch == 0)
                    spbtOscVoltDiv20Ch1Click(b);
                else
                    spbtOscVoltDiv20Ch2Click(b);
            });
        }
        buttons.front()->setDown(true);
        voltDivGroups[static_cast<std::size_t>(ch)] = bg;
        box->addWidget(group);
        channels->addLayout(box);
    }
    // Connected after the loop, since both on/off buttons are assigned only inside it.
    connectGuarded(sbOscOnCh1, &QToolButton::clicked, this, &OscPage::sbOscOnCh1Click);
    connectGuarded(sbOscOnCh2, &QToolButton::clicked, this, &OscPage::sbOscOnCh2Click);
    column->addLayout(channels);

    // Time base.
    auto* timeBox = new QGroupBox(QStringLiteral("Время/дел."), panel);
    timeBox->setObjectName(QStringLiteral("grboxOscTimeDiv"));
    auto* timeGrid = new QGridLayout(timeBox);
    timeGrid->setSpacing(3);
    // Every time button shares one handler and passes itself; the button with tag 100 starts down
    // and is recorded as LastOscTimeButton.
    timeDivGroup = new QButtonGroup(this);
    timeDivGroup->setExclusive(true);
    int i = 0;
    for (const TimeButton& t : kTimeButtons) {
        SpeedButton* b = makeButton(timeBox, t.name, QString(), t.tag);
        b->setCheckable(true);
        timeDivGroup->addButton(b);
        timeGrid->addWidget(b, i / 3, i % 3);
        timeDivButtons.push_back(b);
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtOscTimeDiv10msClick(b); });
        if (t.tag == 100) {
            b->setDown(true);
            LastOscTimeButton = b;
        }
        ++i;
    }
    column->addWidget(timeBox);

    // Three magnification buttons with tags 1, 2 and 4 following their captions; 1:1 starts down
    // and all share spbtOscTimeScale1Click with the button passed.
    auto* scaleBox = new QGroupBox(QStringLiteral("Масштаб"), panel);
    scaleBox->setObjectName(QStringLiteral("grboxOscTimeScale"));
    auto* scaleRow = new QHBoxLayout(scaleBox);
    scaleRow->setSpacing(3);
    timeScaleGroup = new QButtonGroup(this);
    timeScaleGroup->setExclusive(true);
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } scales[] = {{"spbtOscTimeScale1", "1:1", 1}, {"spbtOscTimeScale2", "2:1", 2}, {"spbtOscTimeScale4", "4:1", 4}};
    for (const auto& s : scales) {
        SpeedButton* b = makeButton(scaleBox, s.name, QString::fromLatin1(s.caption), s.tag);
        b->setCheckable(true);
        timeScaleGroup->addButton(b);
        scaleRow->addWidget(b);
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtOscTimeScale1Click(b); });
        if (s.tag == 1)
            b->setDown(true);
    }
    column->addWidget(scaleBox);

    // Trigger.
    auto* trigger = new QGroupBox(QStringLiteral("Синхронизация"), panel);
    trigger->setObjectName(QStringLiteral("grboxOscTrigger"));
    auto* tg = new QGridLayout(trigger);
    tg->setSpacing(3);
    // SendOscConfig adds a trigger only while this button is down, takes channel A as source when
    // spbtOscTriggerSourceCh1 is down, and the rising edge whenever the falling button is not
    // down.
    spbtOscTriggerOn = makeButton(trigger, "spbtOscTriggerOn", QStringLiteral("Выключена"));
    spbtOscTriggerOn->setCheckable(true);
    setHint(spbtOscTriggerOn, QStringLiteral("Включить / выключить синхронизацию"));
    spbtOscTriggerSourceCh1 = makeButton(trigger, "spbtOscTriggerSourceCh1", QStringLiteral("Канал А"));
    spbtOscTriggerSourceCh2 = makeButton(trigger, "spbtOscTriggerSourceCh2", QStringLiteral("Канал B"));
    setHint(spbtOscTriggerSourceCh1, QStringLiteral("Выбрать к качестве источника синхронизации канал А (уровень "
                                                    "задается маркером A слева)"));
    setHint(spbtOscTriggerSourceCh2, QStringLiteral("Выбрать к качестве источника синхронизации канал B (уровень "
                                                    "задается маркером B справа)"));
    // The two sources form an exclusive pair starting on channel A; channelClick disables a source
    // whose channel goes off and moves the choice to the other one.
    makeExclusiveGroup(this, {spbtOscTriggerSourceCh1, spbtOscTriggerSourceCh2}, spbtOscTriggerSourceCh1);
    spbtOscTriggerEdgeRising = makeButton(trigger, "spbtOscTriggerEdgeRising", QString());
    spbtOscTriggerEdgeFailling = makeButton(trigger, "spbtOscTriggerEdgeFailling", QString());
    spbtOscTriggerEdgeRising->setIcon(edgeIcon(true));
    spbtOscTriggerEdgeFailling->setIcon(edgeIcon(false));
    for (SpeedButton* b : {spbtOscTriggerEdgeRising, spbtOscTriggerEdgeFailling}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(22, 16));
    }
    setHint(spbtOscTriggerEdgeRising, QStringLiteral("Синхронизация по нарастающему фронту сигнала"));
    setHint(spbtOscTriggerEdgeFailling, QStringLiteral("Синхронизация по спадающему фронту сигнала"));
    makeExclusiveGroup(this, {spbtOscTriggerEdgeRising, spbtOscTriggerEdgeFailling}, spbtOscTriggerEdgeRising);
    tg->addWidget(makeCaption(trigger, QStringLiteral("Вкл/выкл:")), 0, 0);
    tg->addWidget(spbtOscTriggerOn, 0, 1, 1, 2);
    tg->addWidget(makeCaption(trigger, QStringLiteral("Источник:")), 1, 0);
    tg->addWidget(spbtOscTriggerSourceCh1, 1, 1);
    tg->addWidget(spbtOscTriggerSourceCh2, 1, 2);
    tg->addWidget(makeCaption(trigger, QStringLiteral("Фронт:")), 2, 0);
    tg->addWidget(spbtOscTriggerEdgeRising, 2, 1);
    tg->addWidget(spbtOscTriggerEdgeFailling, 2, 2);
    connectGuarded(spbtOscTriggerOn, &QToolButton::clicked, this, &OscPage::spbtOscTriggerOnClick);
    // Source and edge buttons all go to one handler, which takes the whole trigger state from the
    // buttons.
    for (SpeedButton* b :
         {spbtOscTriggerSourceCh1, spbtOscTriggerSourceCh2, spbtOscTriggerEdgeRising, spbtOscTriggerEdgeFailling})
        connectGuarded(b, &QToolButton::clicked, this, &OscPage::spbtOscTriggerSourceCh1Click);
    column->addWidget(trigger);

    // Filtering by the channels' frequency responses.
    auto* filter = new QGroupBox(QStringLiteral("Фильтрация"), panel);
    filter->setObjectName(QStringLiteral("grboxOscFiltration"));
    auto* fg = new QGridLayout(filter);
    fg->setSpacing(3);
    // ProcessOscFrame reads each check box on every frame, so switching filtering applies from the
    // next frame; the Set buttons open the filter designer for their channel with the shared
    // responses.
    for (int ch = 0; ch < 2; ++ch) {
        auto* on = new QCheckBox(QStringLiteral("Вкл."), filter);
        on->setObjectName(ch == 0 ? QStringLiteral("chboxOscFiltrationOnCh1")
                                  : QStringLiteral("chboxOscFiltrationOnCh2"));
        // No focus, so clicking the check box leaves the keyboard where it was.
        on->setFocusPolicy(Qt::NoFocus);
        SpeedButton* set = makeButton(filter, ch == 0 ? "spbtOscFiltrationSetCh1" : "spbtOscFiltrationSetCh2",
                                      QStringLiteral("Задать..."));
        fg->addWidget(makeCaption(filter, ch == 0 ? QStringLiteral("Канал А:") : QStringLiteral("Канал B:"),
                                  ch == 0 ? kChannelAColor : kChannelBColor),
                      ch, 0);
        fg->addWidget(on, ch, 1);
        fg->addWidget(set, ch, 2);
        if (ch == 0) {
            chboxOscFiltrationOnCh1 = on;
            spbtOscFiltrationSetCh1 = set;
        } else {
            chboxOscFiltrationOnCh2 = on;
            spbtOscFiltrationSetCh2 = set;
        }
    }
    connectGuarded(spbtOscFiltrationSetCh1, &QToolButton::clicked, this, &OscPage::spbtOscFiltrationSetCh1Click);
    connectGuarded(spbtOscFiltrationSetCh2, &QToolButton::clicked, this, &OscPage::spbtOscFiltrationSetCh2Click);
    column->addWidget(filter);

    // The stretch keeps the groups at the top of the column, with spare height below them.
    column->addStretch(1);
    return panel;
}

// The bars are not in a layout, so this must run again whenever the plot area moves or resizes.
// Coordinates are the chart's own: both bars span the plot's height, one at x 0 and the other
// flush with the right edge, so with a chart 600 px wide and bars 17 px wide the right bar starts
// at x 583.
void OscPage::placeZeroTrackBars() {
    const QRect plot = chOsc->plotRect();
    const int w = trbarOscZeroCh1->width();
    trbarOscZeroCh1->setGeometry(0, plot.top(), w, plot.height());
    trbarOscZeroCh2->setGeometry(chOsc->width() - w, plot.top(), w, plot.height());
}

} // namespace tralvex
