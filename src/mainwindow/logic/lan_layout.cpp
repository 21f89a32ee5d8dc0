// The logic page's widgets: the channel labels and the lane chart with its markers, the readouts
// and search below, and the control column beside them, each with its objectName, caption, hint,
// Tag, group and initial state.

#include "common/page_layout.h"
#include "error_reporter.h"
#include "lane_chart.h"
#include "logic/lan_page.h"
#include "logic_periods.h"
#include "marker_overlay.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace tralvex {

namespace {

// One entry per sample-period button. tag is the value the button carries and that
// SelectLogicPeriod receives; caption and hint are its text. Where the caption is in ms or µs, the
// tag equals it in microseconds (2мс → 2000, 50мкс → 50). The last entry, tag 0, is the fastest
// period.
struct PeriodButton {
    int tag;
    const char* caption;
    const char* hint;
};
// Order matters. Buttons are laid out four per row in this order, and the last entry becomes
// spbtLANTimeDiv05us, whose caption and hint spbtLANModeBusGClick rewrites for the bus B role.
constexpr PeriodButton kPeriodButtons[] = {
    {2000, "2мс", "Задание периода дискретизации Tд = 2 мс (Fд = 500 Гц)"},
    {1000, "1мс", "Задание периода дискретизации Tд = 1 мс (Fд = 1 КГц)"},
    {500, "0,5мс", "Задание периода дискретизации Tд = 0,5 мс (Fд = 2 КГц)"},
    {200, "0,2мс", "Задание периода дискретизации Tд = 0,2 мс (Fд = 5 КГц)"},
    {100, "0,1мс", "Задание периода дискретизации Tд = 0,1 мс (Fд = 10 КГц)"},
    {50, "50мкс", "Задание периода дискретизации Tд = 50 мкс (Fд = 20 КГц)"},
    {20, "20мкс", "Задание периода дискретизации Tд = 20 мкс (Fд = 50 КГц)"},
    {10, "10мкс", "Задание периода дискретизации Tд = 10 мкс (Fд = 0,1 МГц)"},
    {5, "5мкс", "Задание периода дискретизации Tд = 5 мкс (Fд = 0,2 МГц)"},
    {2, "2мкс", "Задание периода дискретизации Tд = 2 мкс (Fд = 0,5 МГц)"},
    {1, "1мкс", "Задание периода дискретизации Tд = 1 мкс (Fд = 1 МГц)"},
    {0, "0,5мкc", "Задание периода дискретизации Tд =0,5833333 мкс (Fд = 1,71428 МГц)"},
};

// Builds a line edit limited to maxLength characters and capped at the width those digits need
// plus slack. For maxLength 8 the cap is the width of ten '0' characters plus 8 pixels. Callers
// may lift the cap, as the trigger mask edit does.
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& text, int maxLength, const QString& hint) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(maxLength + 2, QLatin1Char('0'))) + 8);
    setHint(edit, hint);
    return edit;
}

// Channel lists take focus only on a click, so Tab moves past them; they start empty here.
QComboBox* makeChannelList(QWidget* parent, const QString& name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setFocusPolicy(Qt::ClickFocus);
    return list;
}

} // namespace

// Builds the channel caption column, the lane chart and the generator beside it, then the marker
// overlay on the chart. The horizontal scroll bar is made here too but is kept out of the returned
// area; it stays in scbrLAN for the page layout to place. The overlay must exist before
// buildReadouts, which takes the marker colours from it.
QWidget* LanPage::buildChartArea() {
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    grboxLANChannels = new QGroupBox(QStringLiteral("Каналы"), area);
    grboxLANChannels->setObjectName(QStringLiteral("grboxLANChannels"));
    // 56 pixels is the floor. Every label is sized to the larger of this floor and the width of
    // "Канал A0" plus 2, so all captions line up whatever the font.
    int labelWidth = 56;
    for (int c = 0; c < static_cast<int>(logic::kChannels); ++c) {
        auto* label = new QLabel(grboxLANChannels);
        const QString label0 = QString::fromStdString(logic::ChannelLabel(c));
        // The object name embeds the text logic::ChannelLabel gives for the channel.
        label->setObjectName(QStringLiteral("lbLANCh%1Caption").arg(label0));
        // The tag property, together with grboxLANChannels as parent, is how eventFilter
        // recognises a click on a channel caption and which channel it was.
        label->setProperty("tag", c);
        label->setCursor(Qt::PointingHandCursor);
        setHint(label, QStringLiteral("Щелкните для задания названия и цвета канала"));
        label->installEventFilter(this);
        labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(QStringLiteral("Канал A0")) + 2);
        channelLabels[static_cast<std::size_t>(c)] = label;
    }
    // A second pass is needed because the final width is known only after every label has been
    // measured.
    for (QLabel* label : channelLabels)
        label->setFixedSize(labelWidth, label->fontMetrics().height() + 2);
    // The group box gets 10 pixels beyond the label width.
    grboxLANChannels->setFixedWidth(labelWidth + 10);
    row->addWidget(grboxLANChannels);

    chLAN = new LaneChart(area);
    chLAN->setMinimumSize(420, 300);
    chLAN->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chLAN->setWindow(state.axis.lo, state.axis.hi);
    // Mouse strokes on the bus B lanes edit the generator pattern.
    chLAN->installEventFilter(this);
    // Stretch factor 1 lets the chart take all spare width; the caption column and the generator
    // keep their own widths.
    row->addWidget(chLAN, 1);
    // The patch buttons made here are shown or hidden by redrawTraces and positioned by
    // placePatchButtons after each draw.
    buildPatchButtons();
    row->addWidget(buildGenerator());

    // Overlay index 0 is marker 1 and index 1 is marker 2, as these object names show; the rest of
    // the page uses the same mapping.
    markerOverlay = new MarkerOverlay(static_cast<MarkerHost&>(*chLAN));
    markerOverlay->handle(0)->setObjectName(QStringLiteral("imLANMarker_1"));
    markerOverlay->handle(1)->setObjectName(QStringLiteral("imLANMarker_2"));
    markerOverlay->line(0)->setObjectName(QStringLiteral("imLANMarkerLine_1"));
    markerOverlay->line(1)->setObjectName(QStringLiteral("imLANMarkerLine_2"));
    // Slots run in connection order. After each chart draw the overlay refreshes first, then the
    // scroll bar and readouts update, then the channel captions and patch buttons are placed
    // against the new drawing.
    connect(chLAN, &LaneChart::afterDraw, markerOverlay, &MarkerOverlay::refresh);
    connectGuarded(chLAN, &LaneChart::afterDraw, this, &LanPage::chLANAfterDraw);
    connectGuarded(chLAN, &LaneChart::afterDraw, this, &LanPage::placeChannelLabels);
    connectGuarded(chLAN, &LaneChart::afterDraw, this, &LanPage::placePatchButtons);
    connectGuarded(markerOverlay, &MarkerOverlay::markersUpdated, this, &LanPage::UpdateLogicMarkerReadouts);
    // Dragging marker 1 forgets the last search hit.
    connectGuarded(markerOverlay, &MarkerOverlay::markersUpdated, this, [this] {
        if (markerOverlay->isDragging(0))
            state.LastFoundIndex = -1;
    });

    // Parented to the page, not to the chart area, because the constructor hands it to layOutPage
    // as a separate piece.
    scbrLAN = new QScrollBar(Qt::Horizontal, this);
    scbrLAN->setObjectName(QStringLiteral("scbrLAN"));
    scbrLAN->setFocusPolicy(Qt::NoFocus);
    // actionTriggered fires only for user actions on the bar. At that moment sliderPosition
    // already holds the new place while value does not yet, so the handler reads sliderPosition.
    // Updates made from code in chLANAfterDraw never loop back here.
    connectGuarded(scbrLAN, &QScrollBar::actionTriggered, this,
                   [this](int) { scbrLANScroll(scbrLAN->sliderPosition()); });
    return area;
}

// Builds the marker readout grid and the search group side by side, 3:2 in width. It reads
// markerOverlay colours, so buildChartArea must run first.
QWidget* LanPage::buildReadouts() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* markers = new QGroupBox(QStringLiteral("Параметры сигнала под маркерами"), row);
    markers->setObjectName(QStringLiteral("grboxLANParamMarker"));
    auto* mg = new QGridLayout(markers);
    mg->setHorizontalSpacing(10);
    mg->setVerticalSpacing(1);
    const QColor purple = markerOverlay->color(0);
    const QColor green = markerOverlay->color(1);
    lbLANMarker1Time = makeValueLabel(markers, QStringLiteral("lbLANMarker1Time"), 11);
    lbLANMarker2Time = makeValueLabel(markers, QStringLiteral("lbLANMarker2Time"), 11);
    lbLANMarker2Sub1Time = makeValueLabel(markers, QStringLiteral("lbLANMarker2Sub1Time"), 11);
    mg->addWidget(makeCaption(markers, QStringLiteral("Шина А")), 0, 2, 1, 2, Qt::AlignCenter);
    mg->addWidget(makeCaption(markers, QStringLiteral("Шина B")), 0, 4, 1, 2, Qt::AlignCenter);
    // The T1 and T2 captions take their marker's colour, which ties each row to its marker line.
    mg->addWidget(makeCaption(markers, QStringLiteral("T1 ="), purple), 1, 0);
    mg->addWidget(lbLANMarker1Time, 1, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("T2 ="), green), 2, 0);
    mg->addWidget(lbLANMarker2Time, 2, 1);
    mg->addWidget(makeCaption(markers, QStringLiteral("T2 - T1 =")), 3, 0);
    mg->addWidget(lbLANMarker2Sub1Time, 3, 1);
    const char* names[] = {"lbLANMarker1BusABin", "lbLANMarker1BusAHex", "lbLANMarker1BusBBin", "lbLANMarker1BusBHex",
                           "lbLANMarker2BusABin", "lbLANMarker2BusAHex", "lbLANMarker2BusBBin", "lbLANMarker2BusBHex"};
    // The bus labels follow the order of names. Even indices are binary (9 characters, e.g.
    // 0000.0000) and odd ones are hex (4). Index i lands in row 1 + i/4, column 2 + i%4. For
    // example, i = 6 (marker 2, bus B binary) goes to row 2, column 4, under the bus B caption.
    for (std::size_t i = 0; i < busLabels.size(); ++i) {
        const bool hex = i % 2 == 1;
        busLabels[i] = makeValueLabel(markers, QString::fromLatin1(names[i]), hex ? 4 : 9);
        busLabels[i]->setText(hex ? QStringLiteral("0x00") : QStringLiteral("0000.0000"));
        mg->addWidget(busLabels[i], 1 + static_cast<int>(i / 4), 2 + static_cast<int>(i % 4));
    }
    // Stretch on the empty column 6 keeps the value columns at their natural width and pushes the
    // slack to the right.
    mg->setColumnStretch(6, 1);
    layout->addWidget(markers, 3);

    auto* find = new QGroupBox(QStringLiteral("Поиск логической комбинации"), row);
    find->setObjectName(QStringLiteral("grboxLANFind"));
    auto* fg = new QGridLayout(find);
    fg->setHorizontalSpacing(6);
    fg->setVerticalSpacing(2);
    // The three edits show one 8-bit value in three bases. Their maximum lengths of 8, 2 and 3
    // characters fit 11111111, FF and 255.
    edLANFindBIN = makeEdit(find, QStringLiteral("edLANFindBIN"), QStringLiteral("00000000"), 8,
                            QStringLiteral("Задайте логическую комбинацию (8 бит) в двоичной системе исчисления"));
    edLANFindHEX =
        makeEdit(find, QStringLiteral("edLANFindHEX"), QStringLiteral("00"), 2,
                 QStringLiteral("Задайте логическую комбинацию (8 бит) в шестнадцатеричной системе исчисления"));
    edLANFindDEC = makeEdit(find, QStringLiteral("edLANFindDEC"), QStringLiteral("0"), 3,
                            QStringLiteral("Задайте логическую комбинацию (8 бит) в десятичной системе исчисления"));
    fg->addWidget(makeCaption(find, QStringLiteral("BIN:")), 0, 0);
    fg->addWidget(edLANFindBIN, 0, 1);
    fg->addWidget(makeCaption(find, QStringLiteral("HEX:")), 0, 2);
    fg->addWidget(edLANFindHEX, 0, 3);
    fg->addWidget(makeCaption(find, QStringLiteral("DEC:")), 0, 4);
    fg->addWidget(edLANFindDEC, 0, 5);
    // Each takes only its digits, pasted text included (the key filter sees no pasted characters).
    const std::pair<QLineEdit*, const char*> digits[] = {
        {edLANFindBIN, "[01]*"}, {edLANFindHEX, "[0-9A-Fa-f]*"}, {edLANFindDEC, "[0-9]*"}};
    // The event filter records which field was edited and handles Enter; the validator guards the
    // text that key presses never bring.
    for (const auto& [e, pattern] : digits) {
        e->installEventFilter(this);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), e));
    }
    // Bus A is the default search source; searchSource checks only whether bus B is checked.
    rbLANFindSourceBusA = new QRadioButton(QStringLiteral("Шина А"), find);
    rbLANFindSourceBusA->setObjectName(QStringLiteral("rbLANFindSourceBusA"));
    rbLANFindSourceBusA->setChecked(true);
    setHint(rbLANFindSourceBusA, QStringLiteral("Искать логическую комбинацию среди данных шины A"));
    rbLANFindSourceBusB = new QRadioButton(QStringLiteral("Шина B"), find);
    rbLANFindSourceBusB->setObjectName(QStringLiteral("rbLANFindSourceBusB"));
    setHint(rbLANFindSourceBusB, QStringLiteral("Искать логическую комбинацию среди данных шины B"));
    fg->addWidget(rbLANFindSourceBusA, 1, 0, 1, 2);
    fg->addWidget(rbLANFindSourceBusB, 1, 2, 1, 2);
    // Both buttons run search, which puts marker 1 on the hit.
    spbtOpenLANFindBack = makeButton(find, QStringLiteral("spbtOpenLANFindBack"), QStringLiteral("<< Назад"));
    setHint(spbtOpenLANFindBack, QStringLiteral("Искать заданную комбинацию в направлении убывания времени (если есть "
                                                "будет под маркером 1)"));
    spbtOpenLANFindForward = makeButton(find, QStringLiteral("spbtOpenLANFindForward"), QStringLiteral("Вперед >>"));
    setHint(spbtOpenLANFindForward, QStringLiteral("Искать заданную комбинацию в направлении возрастания времени "
                                                   "(если есть будет под маркером 1)"));
    fg->addWidget(spbtOpenLANFindBack, 2, 0, 1, 3);
    fg->addWidget(spbtOpenLANFindForward, 2, 3, 1, 3);
    connectGuarded(spbtOpenLANFindForward, &QToolButton::clicked, this, &LanPage::spbtOpenLANFindForwardClick);
    connectGuarded(spbtOpenLANFindBack, &QToolButton::clicked, this, &LanPage::spbtOpenLANFindBackClick);
    layout->addWidget(find, 2);
    return row;
}

// Builds the right-hand column from top to bottom: run button, bus B role, period and scale,
// trigger, channel-name files. A final stretch keeps the groups packed at the top. The panel has
// no parent here; the constructor hands it to layOutPage together with the scroll area name.
QWidget* LanPage::buildControls() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnLANControls"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(4);

    auto* control = new QGroupBox(QStringLiteral("Управление"), panel);
    control->setObjectName(QStringLiteral("grboxLANControl"));
    auto* cl = new QVBoxLayout(control);
    // spbtLANRun is also handed to CaptureCycle in the constructor, so it must exist before the
    // cycle is made.
    spbtLANRun = makeButton(control, QStringLiteral("spbtLANRun"), QStringLiteral(" Запуск "));
    spbtLANRun->setCheckable(true);
    spbtLANRun->setMinimumHeight(30);
    QFont bold = spbtLANRun->font();
    bold.setBold(true);
    spbtLANRun->setFont(bold);
    connectGuarded(spbtLANRun, &QToolButton::clicked, this, &LanPage::spbtLANRunClick);
    cl->addWidget(spbtLANRun);
    column->addWidget(control);

    // Bus B role: at most one of the two buttons down.
    auto* modes = new QHBoxLayout;
    // Both buttons carry the same caption, and the caption row below tells them apart. Both clicks
    // go to spbtLANModeBusGClick, which derives the role from which button is down.
    spbtLANModeBusG = makeButton(panel, QStringLiteral("spbtLANModeBusG"), QStringLiteral("Шина B"));
    setHint(spbtLANModeBusG, QStringLiteral("Использовать шину B в качестве 8-ми канального генератора"));
    spbtLANModeBusA = makeButton(panel, QStringLiteral("spbtLANModeBusA"), QStringLiteral("Шина B"));
    setHint(spbtLANModeBusA, QStringLiteral("Использовать шину B в качестве дополнительного 8-ми канального "
                                            "анализатора"));
    makeAllowAllUpGroup(this, {spbtLANModeBusG, spbtLANModeBusA});
    // Generator is the starting role; the constructor's call to spbtLANModeBusGClick applies it.
    spbtLANModeBusG->setDown(true);
    for (SpeedButton* b : {spbtLANModeBusG, spbtLANModeBusA}) {
        connectGuarded(b, &QToolButton::clicked, this, &LanPage::spbtLANModeBusGClick);
        modes->addWidget(b);
    }
    auto* modeCaptions = new QHBoxLayout;
    modeCaptions->addWidget(makeCaption(panel, QStringLiteral("генератор")), 1, Qt::AlignCenter);
    modeCaptions->addWidget(makeCaption(panel, QStringLiteral("анализатор")), 1, Qt::AlignCenter);
    column->addLayout(modes);
    column->addLayout(modeCaptions);

    buildTimeControls(panel, column);
    buildTriggerControls(panel, column);

    auto* setup = new QHBoxLayout;
    spbtOpenLANSetup = makeButton(panel, QStringLiteral("spbtOpenLANSetup"), QStringLiteral("Открыть"));
    setHint(spbtOpenLANSetup, QStringLiteral("Открыть файл с названиями каналов"));
    spbtSaveLANSetup = makeButton(panel, QStringLiteral("spbtSaveLANSetup"), QStringLiteral("Сохранить"));
    setHint(spbtSaveLANSetup, QStringLiteral("Сохранить названия каналов в файл"));
    connectGuarded(spbtOpenLANSetup, &QToolButton::clicked, this, &LanPage::spbtOpenLANSetupClick);
    connectGuarded(spbtSaveLANSetup, &QToolButton::clicked, this, &LanPage::spbtSaveLANSetupClick);
    setup->addWidget(spbtOpenLANSetup);
    setup->addWidget(spbtSaveLANSetup);
    column->addWidget(makeCaption(panel, QStringLiteral("Названия каналов:")));
    column->addLayout(setup);
    column->addStretch(1);
    return panel;
}

// Builds the period grid and the scale row. Each is an exclusive QButtonGroup whose checked button
// spbtLANTimeDiv05usClick and spbtLANTimeScale1Click fall back on when called without a button.
void LanPage::buildTimeControls(QWidget* panel, QVBoxLayout* column) {
    auto* timeBox = new QGroupBox(QStringLiteral("Время/дел."), panel);
    timeBox->setObjectName(QStringLiteral("grboxLANTimeDiv"));
    auto* grid = new QGridLayout(timeBox);
    grid->setSpacing(2);
    timeGroup = new QButtonGroup(this);
    timeGroup->setExclusive(true);
    int i = 0;
    // The twelve entries fill three rows of four; entry i = 5 (50мкс) sits at row 1, column 1.
    // Each button's object name is built from its tag, which is how applyTagDivSetting finds it
    // again.
    for (const PeriodButton& p : kPeriodButtons) {
        SpeedButton* b = makeButton(timeBox, QString::fromStdString(logic::LogicTimeDivButtonName(p.tag)),
                                    QString::fromUtf8(p.caption), p.tag);
        b->setCheckable(true);
        setHint(b, QString::fromUtf8(p.hint));
        timeGroup->addButton(b);
        grid->addWidget(b, i / 4, i % 4);
        timeButtons.push_back(b);
        // Each click passes its own button, so the handler need not ask the group.
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtLANTimeDiv05usClick(b); });
        ++i;
    }
    // The last, fastest period starts down and starts as the remembered button that the LANTagDiv
    // setting saves.
    spbtLANTimeDiv05us = timeButtons.back();
    spbtLANTimeDiv05us->setDown(true);
    LastLANTimeButton = spbtLANTimeDiv05us;
    column->addWidget(timeBox);

    auto* scaleBox = new QGroupBox(QStringLiteral("Масштаб"), panel);
    scaleBox->setObjectName(QStringLiteral("grboxLANTimeScale"));
    auto* sl = new QHBoxLayout(scaleBox);
    sl->setSpacing(2);
    scaleGroup = new QButtonGroup(this);
    scaleGroup->setExclusive(true);
    const struct {
        const char* name;
        const char* caption;
        int tag;
        const char* hint;
    } scales[] = {{"spbtLANTimeScale1", "1:1", 1, "Отменить увеличение ширины диаграммы"},
                  {"spbtLANTimeScale2", "2:1", 2, "Увеличить ширину диаграммы в 2 раза"},
                  {"spbtLANTimeScale4", "4:1", 4, "Увеличить ширину диаграммы в 4 раза"}};
    // The tag is the magnification factor passed to SelectLogicTimeScale, and 1:1 starts down.
    for (const auto& s : scales) {
        SpeedButton* b = makeButton(scaleBox, QString::fromLatin1(s.name), QString::fromLatin1(s.caption), s.tag);
        b->setCheckable(true);
        setHint(b, QString::fromUtf8(s.hint));
        scaleGroup->addButton(b);
        sl->addWidget(b);
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { spbtLANTimeScale1Click(b); });
        if (s.tag == 1)
            b->setDown(true);
    }
    column->addWidget(scaleBox);
}

// Builds the trigger group: on/off, the choice of edge or mask with its channel, the mask and its
// bus, and the pulse-skipping setup.
void LanPage::buildTriggerControls(QWidget* panel, QVBoxLayout* column) {
    auto* box = new QGroupBox(QStringLiteral("Синхронизация"), panel);
    box->setObjectName(QStringLiteral("grboxLANTrigger"));
    auto* grid = new QGridLayout(box);
    grid->setSpacing(2);

    spbtLANTriggerOn = makeButton(box, QStringLiteral("spbtLANTriggerOn"), QStringLiteral("Выключена"));
    spbtLANTriggerOn->setCheckable(true);
    setHint(spbtLANTriggerOn, QStringLiteral("Включить / выключить синхронизацию"));
    connectGuarded(spbtLANTriggerOn, &QToolButton::clicked, this, &LanPage::spbtLANTriggerOnClick);
    grid->addWidget(spbtLANTriggerOn, 0, 0, 1, 3);

    spbtLANTriggerEdgeRising = makeButton(box, QStringLiteral("spbtLANTriggerEdgeRising"), QStringLiteral("_/"));
    setHint(spbtLANTriggerEdgeRising, QStringLiteral("Синхронизация по фронту"));
    spbtLANTriggerEdgeFailling = makeButton(box, QStringLiteral("spbtLANTriggerEdgeFailling"), QStringLiteral("\\_"));
    setHint(spbtLANTriggerEdgeFailling, QStringLiteral("Синхронизация по спаду"));
    spbtLANTriggerMask = makeButton(box, QStringLiteral("spbtLANTriggerMask"), QStringLiteral("Маска"));
    setHint(spbtLANTriggerMask, QStringLiteral("Синхронизация по маске"));
    // Mask is the starting trigger kind.
    makeExclusiveGroup(this, {spbtLANTriggerEdgeRising, spbtLANTriggerEdgeFailling, spbtLANTriggerMask},
                       spbtLANTriggerMask);
    grid->addWidget(spbtLANTriggerEdgeRising, 1, 0);
    grid->addWidget(spbtLANTriggerEdgeFailling, 1, 1);
    grid->addWidget(spbtLANTriggerMask, 1, 2);

    grid->addWidget(makeCaption(box, QStringLiteral("Канал:")), 2, 0);
    cbLANTriggerEdgeCh = makeChannelList(box, QStringLiteral("cbLANTriggerEdgeCh"));
    grid->addWidget(cbLANTriggerEdgeCh, 2, 1, 1, 2);

    grid->addWidget(makeCaption(box, QStringLiteral("Маска:")), 3, 0);
    edLANTriggerMask = makeEdit(box, QStringLiteral("edLANTriggerMask"), QStringLiteral("00000000"), 8,
                                QStringLiteral("Задайте маску с использованием символов 0, 1, x (безразлично)"));
    // The mask edit drops makeEdit's width cap so it fills its two grid columns. Its keys are
    // filtered in eventFilter by logic::TriggerMaskKeyAllowed.
    edLANTriggerMask->setMaximumWidth(QWIDGETSIZE_MAX);
    edLANTriggerMask->installEventFilter(this);
    grid->addWidget(edLANTriggerMask, 3, 1, 1, 2);

    spbtLANTriggerMaskOnBusA = makeButton(box, QStringLiteral("spbtLANTriggerMaskOnBusA"), QStringLiteral("А"));
    spbtLANTriggerMaskOnBusB = makeButton(box, QStringLiteral("spbtLANTriggerMaskOnBusB"), QStringLiteral("B"));
    // Bus A is the default; spbtLANModeBusGClick enables B only while bus B is an input.
    makeExclusiveGroup(this, {spbtLANTriggerMaskOnBusA, spbtLANTriggerMaskOnBusB}, spbtLANTriggerMaskOnBusA);
    grid->addWidget(makeCaption(box, QStringLiteral("Шина:")), 4, 0);
    grid->addWidget(spbtLANTriggerMaskOnBusA, 4, 1);
    grid->addWidget(spbtLANTriggerMaskOnBusB, 4, 2);

    grid->addWidget(makeCaption(box, QStringLiteral("Пропуск импульсов:")), 5, 0, 1, 3);
    spbtLANPassImpulsRising = makeButton(box, QStringLiteral("spbtLANPassImpulsRising"), QStringLiteral("_/\\_"));
    setHint(spbtLANPassImpulsRising, QStringLiteral("Пропускать импульсы, начинающиеся с фронта"));
    spbtLANPassImpulsFailling = makeButton(box, QStringLiteral("spbtLANPassImpulsFailling"), QStringLiteral("\\_/"));
    setHint(spbtLANPassImpulsFailling, QStringLiteral("Пропускать импульсы, начинающиеся со спада"));
    // Unlike the edge and mask buttons, both skip buttons may be up at once.
    makeAllowAllUpGroup(this, {spbtLANPassImpulsRising, spbtLANPassImpulsFailling});
    udLANPassImpuls = new QSpinBox(box);
    udLANPassImpuls->setObjectName(QStringLiteral("udLANPassImpuls"));
    // The range matches the 0-32767 given in the hint.
    udLANPassImpuls->setRange(0, 32767);
    udLANPassImpuls->setValue(0);
    udLANPassImpuls->findChild<QLineEdit*>()->setObjectName(QStringLiteral("edLANPassImpuls"));
    setHint(udLANPassImpuls, QStringLiteral("Задайте количество пропускаемых импульсов (0-32767)"));
    grid->addWidget(spbtLANPassImpulsRising, 6, 0);
    grid->addWidget(spbtLANPassImpulsFailling, 6, 1);
    grid->addWidget(udLANPassImpuls, 6, 2);
    grid->addWidget(makeCaption(box, QStringLiteral("Канал:")), 7, 0);
    cbLANPassImpulsCh = makeChannelList(box, QStringLiteral("cbLANPassImpulsCh"));
    grid->addWidget(cbLANPassImpulsCh, 7, 1, 1, 2);
    column->addWidget(box);
}

} // namespace tralvex
