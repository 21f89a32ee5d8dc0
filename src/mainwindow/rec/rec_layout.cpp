// The recorder page's widgets: the chart with its zero track bars and markers, the scroll bar,
// the marker readouts and the control column, each with its objectName, caption, hint, Tag,
// group and initial state.

#include "chart.h"
#include "chart_series.h"
#include "common/page_layout.h"
#include "error_reporter.h"
#include "marker_overlay.h"
#include "rec/rec_page.h"
#include "rec/rec_rules.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// One time/div button: its objectName, its Tag, its caption and the period quoted in its hint.
struct TimeButton {
    const char* name;
    int tag;
    const char* caption; // the second captions end in a Latin "c"
    const char* period;  // of the hint; empty for the 10 ms button, whose hint has no mean
};
// The order is the fill order of the three-column grid in buildControls, so 50 s sits top left and
// 10 ms bottom right. Tag 1 is the only entry with an empty period, so it gets the fixed hint
// instead of the one with the averaging footnote, and it is the button shown down at start.
constexpr TimeButton kTimeButtons[] = {
    {"spbtRecTimeDiv50s", 5000, "50c", "50* сек"},   {"spbtRecTimeDiv20s", 2000, "20c", "20* сек"},
    {"spbtRecTimeDiv10s", 1000, "10c", "10* сек"},   {"spbtRecTimeDiv5s", 500, "5c", "5* сек"},
    {"spbtRecTimeDiv2s", 200, "2c", "2* сек"},       {"spbtRecTimeDiv1s", 100, "1c", "1* сек"},
    {"spbtRecTimeDiv500ms", 50, "0,5c", "0,5* сек"}, {"spbtRecTimeDiv200ms", 20, "0,2c", "0,2* сек"},
    {"spbtRecTimeDiv100ms", 10, "0,1c", "0,1* сек"}, {"spbtRecTimeDiv50ms", 5, "50мс", "50* мс"},
    {"spbtRecTimeDiv20ms", 2, "20мс", "20* мс"},     {"spbtRecTimeDiv10ms", 1, "10мс", ""},
};

// One range button. Each entry yields two buttons, because buildControls appends "Ch1" or "Ch2" to
// the name.
struct VoltButton {
    const char* name; // without the channel suffix
    int tag;
    const char* caption;
};
// Laid out two per row, so the eight entries fill four rows. The first entry, 20 В, is the one
// shown down at start for both channels.
constexpr VoltButton kVoltButtons[] = {
    {"spbtRecVoltDiv20", 20000, "20 В"}, {"spbtRecVoltDiv10", 10000, "10 В"}, {"spbtRecVoltDiv5", 5000, "5 В"},
    {"spbtRecVoltDiv2", 2000, "2 В"},    {"spbtRecVoltDiv1", 1000, "1 В"},    {"spbtRecVoltDiv05", 500, "0,5 В"},
    {"spbtRecVoltDiv02", 200, "0,2 В"},  {"spbtRecVoltDiv01", 100, "0,1 В"},
};

} // namespace

// Sets up the chart with channel A on the left axis and channel B on the right, both from −20 to
// 20, and the bottom axis from 0 to 2.55 in seconds. It then adds the zero track bars, the marker
// overlay and the scroll bar, all of which are built on or beside chRec, so the chart must exist
// first.
void RecPage::buildChart() {
    chRec = new Chart(this);
    chRec->setObjectName(QStringLiteral("chRec"));
    chRec->setMinimumSize(420, 260);
    chRec->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chRec->setMinMax(Chart::Axis::Left, -20.0, 20.0);
    chRec->setMinMax(Chart::Axis::Right, -20.0, 20.0);
    chRec->setMinMax(Chart::Axis::Bottom, 0.0, 2.55);
    chRec->setTitle(Chart::Axis::Bottom, QStringLiteral("Время, сек"));
    chRec->setAxisColor(Chart::Axis::Left, kChannelAColor);
    chRec->setAxisColor(Chart::Axis::Right, kChannelBColor);
    chRec->setGridVisible(Chart::Axis::Right, false);
    srRec_Ch1 = chRec->addSeries(Chart::Axis::Left, kChannelAColor, QStringLiteral("srRec_Ch1"));
    srRec_Ch2 = chRec->addSeries(Chart::Axis::Right, kChannelBColor, QStringLiteral("srRec_Ch2"));

    // Zero offsets: vertical track bars on the chart's left and right edges, 0 at the top.
    const char* names[2] = {"trbarRecZeroCh1", "trbarRecZeroCh2"};
    const QString hints[2] = {QStringLiteral("Смещение нуля канала А"), QStringLiteral("Смещение нуля канала B")};
    QSlider* bars[2];
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QSlider(Qt::Vertical, chRec);
        bar->setObjectName(QString::fromLatin1(names[i]));
        // The range 0..20 starts at the middle value of 10. Inverted appearance puts 0 at the top,
        // and inverted controls make the wheel and keys move the handle the way it is drawn.
        bar->setRange(0, 20);
        bar->setPageStep(1);
        bar->setValue(10);
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(true);
        bar->setFocusPolicy(Qt::ClickFocus);
        QPalette p = bar->palette();
        // A lighter tint of the channel's colour, so each bar matches its trace.
        p.setColor(QPalette::Highlight, (i == 0 ? kChannelAColor : kChannelBColor).lighter(160));
        bar->setPalette(p);
        setHint(bar, hints[i]);
        bars[i] = bar;
    }
    trbarRecZeroCh1 = bars[0];
    trbarRecZeroCh2 = bars[1];
    // Connected only after setValue(10), so the initial value reaches no handler while the page is
    // still being built.
    connectGuarded(trbarRecZeroCh1, &QSlider::valueChanged, this, &RecPage::trbarRecZeroCh1Change);
    connectGuarded(trbarRecZeroCh2, &QSlider::valueChanged, this, &RecPage::trbarRecZeroCh2Change);
    // At least 15 px, or wider if the style asks for it. The chart's left and right margins are
    // set to the bar width plus 2, so the bars sit beside the plot rather than over it.
    const int barWidth = std::max(15, trbarRecZeroCh1->sizeHint().width());
    trbarRecZeroCh1->setFixedWidth(barWidth);
    trbarRecZeroCh2->setFixedWidth(barWidth);
    chRec->setOuterMargins(QMargins(barWidth + 2, 10, barWidth + 2, 0));

    markerOverlay = new MarkerOverlay(*chRec);
    markerOverlay->handle(0)->setObjectName(QStringLiteral("imRecMarker_1"));
    markerOverlay->handle(1)->setObjectName(QStringLiteral("imRecMarker_2"));
    markerOverlay->line(0)->setObjectName(QStringLiteral("imRecMarkerLine_1"));
    markerOverlay->line(1)->setObjectName(QStringLiteral("imRecMarkerLine_2"));
    // Marker moves refresh the readouts built in buildReadouts, and every redraw of the chart runs
    // chRecAfterDraw.
    connectGuarded(markerOverlay, &MarkerOverlay::markersUpdated, this, &RecPage::UpdateRecMarkerReadouts);
    connectGuarded(chRec, &Chart::afterDraw, this, &RecPage::chRecAfterDraw);

    scbrRec = new QScrollBar(Qt::Horizontal, this);
    scbrRec->setObjectName(QStringLiteral("scbrRec"));
    scbrRec->setPageStep(511);
    scbrRec->setRange(0, 1);
    scbrRec->setFocusPolicy(Qt::NoFocus);
    // actionTriggered comes with the new position before the bar takes it, as a scroll event.
    connectGuarded(scbrRec, &QScrollBar::actionTriggered, this,
                   [this](int) { scbrRecScroll(scbrRec->sliderPosition()); });
}

// Builds a grid with the A and B headings in row 0 over columns 3 and 4. Row 1 holds marker 1, row
// 2 marker 2 and row 3 their difference. Columns 0–1 hold the time caption and value; columns 2–4
// hold the voltage caption and the A and B values.
QWidget* RecPage::buildReadouts() {
    auto* markers = new QGroupBox(QStringLiteral("Параметры сигнала под маркерами"), this);
    markers->setObjectName(QStringLiteral("grboxRecParamMarker"));
    auto* mg = new QGridLayout(markers);
    mg->setHorizontalSpacing(12);
    mg->setVerticalSpacing(2);
    mg->addWidget(makeCaption(markers, QStringLiteral("A"), kChannelAColor), 0, 3, Qt::AlignRight);
    mg->addWidget(makeCaption(markers, QStringLiteral("B"), kChannelBColor), 0, 4, Qt::AlignRight);
    // Time readouts are sized for 10 digits and voltage readouts for 8.
    lbRecMarker1Time = makeValueLabel(markers, "lbRecMarker1Time", 10);
    lbRecMarker2Time = makeValueLabel(markers, "lbRecMarker2Time", 10);
    lbRecMarker2Sub1Time = makeValueLabel(markers, "lbRecMarker2Sub1Time", 10);
    lbRecMarker1VoltA = makeValueLabel(markers, "lbRecMarker1VoltA", 8);
    lbRecMarker1VoltB = makeValueLabel(markers, "lbRecMarker1VoltB", 8);
    lbRecMarker2VoltA = makeValueLabel(markers, "lbRecMarker2VoltA", 8);
    lbRecMarker2VoltB = makeValueLabel(markers, "lbRecMarker2VoltB", 8);
    lbRecMarker2Sub1VoltA = makeValueLabel(markers, "lbRecMarker2Sub1VoltA", 8);
    lbRecMarker2Sub1VoltB = makeValueLabel(markers, "lbRecMarker2Sub1VoltB", 8);
    // The marker rows take the overlay's own colours for markers 0 and 1. The difference row
    // passes no colour, so its captions keep the default palette.
    const QColor purple = markerOverlay->color(0);
    const QColor green = markerOverlay->color(1);
    mg->addWidget(makeCaption(markers, QStringLiteral("T<sub>1</sub> ="), purple), 1, 0);
    mg->addWidget(lbRecMarker1Time, 1, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>1</sub> ="), purple), 1, 2);
    mg->addWidget(lbRecMarker1VoltA, 1, 3);
    mg->addWidget(lbRecMarker1VoltB, 1, 4);
    mg->addWidget(makeCaption(markers, QStringLiteral("T<sub>2</sub> ="), green), 2, 0);
    mg->addWidget(lbRecMarker2Time, 2, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>2</sub> ="), green), 2, 2);
    mg->addWidget(lbRecMarker2VoltA, 2, 3);
    mg->addWidget(lbRecMarker2VoltB, 2, 4);
    mg->addWidget(makeCaption(markers, QStringLiteral("T<sub>2</sub> – T<sub>1</sub> =")), 3, 0);
    mg->addWidget(lbRecMarker2Sub1Time, 3, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("U<sub>2</sub> – U<sub>1</sub> =")), 3, 2);
    mg->addWidget(lbRecMarker2Sub1VoltA, 3, 3);
    mg->addWidget(lbRecMarker2Sub1VoltB, 3, 4);
    // The empty fifth column takes all spare width, so the readout columns stay packed to the
    // left.
    mg->setColumnStretch(5, 1);
    return markers;
}

// Builds one column, from top to bottom: the run button, then both channels side by side, each
// with its on button and range group. Below them come the time/div group, the auto-stop row and
// the elapsed-time caption and value.
QWidget* RecPage::buildControls() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnRecControls"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);

    spbtRecRun = makeButton(panel, QStringLiteral("spbtRecRun"), QStringLiteral("   Запуск   "));
    // Checkable because spbtRecRunClick reads isDown to choose between starting and stopping. The
    // green text is what endRecording restores after startRecording turns it red.
    spbtRecRun->setCheckable(true);
    spbtRecRun->setMinimumHeight(30);
    QFont bold = spbtRecRun->font();
    bold.setBold(true);
    spbtRecRun->setFont(bold);
    spbtRecRun->setTextColor(SpeedButton::TextColor::Green);
    setHint(spbtRecRun, QStringLiteral("Начать записывать сигнал"));
    connectGuarded(spbtRecRun, &QToolButton::clicked, this, &RecPage::spbtRecRunClick);
    column->addWidget(spbtRecRun);

    // Channels with their ranges side by side.
    auto* channels = new QHBoxLayout;
    channels->setSpacing(6);
    const QString voltTitles[2] = {QStringLiteral("Канал А (Вольт/экран)"), QStringLiteral("Канал B (Вольт/экран)")};
    const QString hintLetter[2] = {QStringLiteral("A"), QStringLiteral("B")};
    for (int ch = 0; ch < 2; ++ch) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        SpeedButton* on =
            makeButton(panel, ch == 0 ? QStringLiteral("sbRecOnCh1") : QStringLiteral("sbRecOnCh2"),
                       ch == 0 ? QStringLiteral("Канал А - включен") : QStringLiteral("Канал B - включен"));
        on->setCheckable(true);
        // Both channels start switched on.
        on->setDown(true);
        QPalette p = on->palette();
        p.setColor(QPalette::ButtonText, ch == 0 ? kChannelAColor : kChannelBColor);
        on->setPalette(p);
        box->addWidget(on);
        (ch == 0 ? sbRecOnCh1 : sbRecOnCh2) = on;

        auto* group = new QGroupBox(voltTitles[ch], panel);
        group->setObjectName(ch == 0 ? QStringLiteral("grboxRecVoltsCh1") : QStringLiteral("grboxRecVoltsCh2"));
        (ch == 0 ? grboxRecVoltsCh1 : grboxRecVoltsCh2) = group;
        auto* grid = new QGridLayout(group);
        grid->setSpacing(3);
        // One exclusive group per channel, parented to the page and kept in voltDivGroups by
        // channel index.
        auto* bg = new QButtonGroup(this);
        bg->setExclusive(true);
        int i = 0;
        for (const VoltButton& v : kVoltButtons) {
            // For example, "spbtRecVoltDiv20" with channel 0 becomes "spbtRecVoltDiv20Ch1".
            const QString name = QString::fromLatin1(v.name) + (ch == 0 ? "Ch1" : "Ch2");
            SpeedButton* b = makeButton(group, name, QString::fromUtf8(v.caption), v.tag);
            b->setCheckable(true);
            // For example, the first button of channel B gets "…канала B границы по напряжению ±20
            // В".
            setHint(b, QStringLiteral("Установить для канала %1 границы по напряжению ±%2")
                           .arg(hintLetter[ch], QString::fromUtf8(v.caption)));
            bg->addButton(b);
            // Index i goes to row i/2, column i%2. Entry 5, "0,5 В", therefore lands in row 2,
            // column 1.
            grid->addWidget(b, i / 2, i % 2);
            // The lambda passes the clicked button itself, so each channel has one handler for all
            // eight of its buttons.
            connectGuarded(b, &QToolButton::clicked, this, [this, ch, b] {
                if (ch == 0)
                    spbtRecVoltDiv20Ch1Click(b);
                else
                    spbtRecVoltDiv20Ch2Click(b);
            });
            if (i == 0)
                b->setDown(true);
            ++i;
        }
        voltDivGroups[static_cast<std::size_t>(ch)] = bg;
        box->addWidget(group);
        channels->addLayout(box);
    }
    connectGuarded(sbRecOnCh1, &QToolButton::clicked, this, &RecPage::sbRecOnCh1Click);
    connectGuarded(sbRecOnCh2, &QToolButton::clicked, this, &RecPage::sbRecOnCh2Click);
    column->addLayout(channels);

    grboxRecTimeDiv = new QGroupBox(QStringLiteral("Время/дел."), panel);
    grboxRecTimeDiv->setObjectName(QStringLiteral("grboxRecTimeDiv"));
    auto* timeGrid = new QGridLayout(grboxRecTimeDiv);
    timeGrid->setSpacing(3);
    // Exclusive, so at most one time/div button stays checked.
    timeDivGroup = new QButtonGroup(this);
    timeDivGroup->setExclusive(true);
    int i = 0;
    for (const TimeButton& t : kTimeButtons) {
        SpeedButton* b = makeButton(grboxRecTimeDiv, QString::fromLatin1(t.name), QString::fromUtf8(t.caption), t.tag);
        b->setCheckable(true);
        // Any non-empty period gets the hint with the "*" averaging footnote. The single empty
        // one, at Tag 1, gets the fixed 10 ms text.
        setHint(b, *t.period ? QStringLiteral("Задание периода дискретизации Tд = %1 (* - с учетом усреднения)")
                                   .arg(QString::fromUtf8(t.period))
                             : QStringLiteral("Задание периода дискретизации Tд =10 мс"));
        timeDivGroup->addButton(b);
        // Index i goes to row i/3, column i%3. Entry 8, "0,1c", lands in row 2, column 2.
        timeGrid->addWidget(b, i / 3, i % 3);
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtRecTimeDiv50sClick(b); });
        // The Tag 1 button starts down and is recorded as LastRecTimeButton, so the page begins
        // with a remembered time button.
        if (t.tag == 1) {
            b->setDown(true);
            LastRecTimeButton = b;
        }
        ++i;
    }
    column->addWidget(grboxRecTimeDiv);

    // Auto-stop and the elapsed time.
    auto* stopBox = new QWidget(panel);
    auto* stopRow = new QHBoxLayout(stopBox);
    stopRow->setContentsMargins(0, 0, 0, 0);
    stopRow->setSpacing(4);
    cbRecAvtoStop = new QCheckBox(QString::fromUtf8(kRecAutoStopCaption), stopBox);
    cbRecAvtoStop->setObjectName(QStringLiteral("cbRecAvtoStop"));
    cbRecAvtoStop->setFocusPolicy(Qt::NoFocus);
    // The default is 100 in the first unit. At most three characters are accepted, so the field
    // holds 0 to 999.
    edRecAvtoStopTime = new QLineEdit(QStringLiteral("100"), stopBox);
    edRecAvtoStopTime->setObjectName(QStringLiteral("edRecAvtoStopTime"));
    edRecAvtoStopTime->setMaxLength(3);
    // Wide enough for four zeros plus 12 px of frame and padding.
    edRecAvtoStopTime->setFixedWidth(edRecAvtoStopTime->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    // The page's event filter handles typed keys. The validator below also covers pasted text, but
    // it accepts an empty field, so the text is judged only when startRecording passes it to
    // RecAutoStopFromInput.
    edRecAvtoStopTime->installEventFilter(this);
    // Digits only, pasted text included (the key filter sees no pasted characters).
    edRecAvtoStopTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edRecAvtoStopTime));
    cbRecAvtoStopTimeDimersion = new QComboBox(stopBox);
    cbRecAvtoStopTimeDimersion->setObjectName(QStringLiteral("cbRecAvtoStopTimeDimersion"));
    // The item order matters: startRecording passes currentIndex to RecAutoStopFromInput, so index
    // 0 is seconds, 1 minutes and 2 hours. Reordering the items would change the unit applied.
    cbRecAvtoStopTimeDimersion->addItems({QStringLiteral("сек."), QStringLiteral("мин."), QStringLiteral("час.")});
    cbRecAvtoStopTimeDimersion->setCurrentIndex(0);
    stopRow->addWidget(cbRecAvtoStop);
    stopRow->addWidget(edRecAvtoStopTime);
    stopRow->addWidget(cbRecAvtoStopTimeDimersion);
    stopRow->addStretch(1);
    column->addWidget(stopBox);

    auto* caption = new QLabel(QStringLiteral("Суммарное время записи:"), panel);
    caption->setObjectName(QStringLiteral("lbRecSumTimeRecCaption"));
    // Empty until ProcessRecorderFrame writes the elapsed time of each frame.
    lbRecSumTimeRec = new QLabel(panel);
    lbRecSumTimeRec->setObjectName(QStringLiteral("lbRecSumTimeRec"));
    column->addWidget(caption);
    column->addWidget(lbRecSumTimeRec);

    // The stretch keeps the controls at the top of the column.
    column->addStretch(1);
    return panel;
}

// Places the bars from the current plotRect so their 0..20 range spans exactly the plot's height.
// The left bar sits at x 0 and the right one flush with the chart's right edge, in the margins set
// in buildChart. It must run again whenever the plot area moves or resizes.
void RecPage::placeZeroTrackBars() {
    const QRect plot = chRec->plotRect();
    const int w = trbarRecZeroCh1->width();
    trbarRecZeroCh1->setGeometry(0, plot.top(), w, plot.height());
    trbarRecZeroCh2->setGeometry(chRec->width() - w, plot.top(), w, plot.height());
}

} // namespace tralvex
