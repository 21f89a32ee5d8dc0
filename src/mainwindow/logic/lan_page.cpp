/*
 * Runs the logic analyser page. The constructor builds the chart, readouts and control column,
 * ties them to a CaptureCycle that hands each frame to completeCapture, and applies the starting
 * bus B role. The period, scale and bus B role handlers turn button choices into logic:: calls on
 * state, then push the resulting axis and traces to chLAN through applyAxis and redrawTraces. Menu
 * actions are looked up in the shell by name, and the settings rows save and restore menu checks,
 * channel names and colours, the bus B role and the period button. The scroll bar is rewritten
 * after each chart draw and read back when the user scrolls.
 */
#include "logic/lan_page.h"
#include "error_reporter.h"

#include "common/capture_cycle.h"
#include "common/page_layout.h"
#include "common/wait_data_thread.h"
#include "lan_setup.h"
#include "lan_stat.h"
#include "lane_chart.h"
#include "logic/generator_table_model.h"
#include "logic_capture.h"
#include "logic_periods.h"
#include "marker_overlay.h"
#include "shell/settings_table.h"
#include "speed_button.h"
#include "time_axis.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>

#include <cstdint>
#include <string>
#include <string_view>

namespace tralvex {

LanPage::LanPage(PageContext& context, QWidget* parent) : QWidget(parent), ctx(context) {
    setObjectName(QStringLiteral("tsLAN"));
    setFocusPolicy(Qt::ClickFocus);

    // Order matters. buildChartArea makes markerOverlay and scbrLAN, which buildReadouts and
    // layOutPage use, and buildControls makes spbtLANRun before the cycle takes it.
    QWidget* chartArea = buildChartArea();
    QWidget* readouts = buildReadouts();
    QWidget* controls = buildControls();
    layOutPage(this, chartArea, scbrLAN, readouts, controls, QStringLiteral("scrollLANControls"));

    // The cycle drives spbtLANRun; each frame it receives goes to completeCapture, and its worker
    // sends what SendLogicConfig gives.
    cycle = new CaptureCycle(ctx, this, nullptr, spbtLANRun,
                             {.processFrame = [this](const Frame& frame) { completeCapture(frame); },
                              .workerSends = [this] { return SendLogicConfig(); }},
                             CaptureTexts{.singleCaption = QStringLiteral(" Запуск "),
                                          .singleHint = QStringLiteral("Запустить однократное измерение"),
                                          .resetCaption = QStringLiteral("  Сброс  ")});

    setupDialog = new TfmLANSetup(this);
    fmLANStat = new TfmLANStat(this);
    connectGuarded(fmLANStat, &TfmLANStat::shown, this, &LanPage::statisticsFormShow);
    // A Yes/No warning with No as the default; it returns true only on Yes.
    question = [this](const QString& text) {
        return QMessageBox::warning(this, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    // Window keys of the generator table while this page is the visible one.
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connectGuarded(selectAll, &QShortcut::activated, this, &LanPage::selectAllGeneratorRows);
    auto* switchMode = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    // Ctrl+D switches the generator edit mode only while the page and the generator group are
    // enabled, and the group is enabled only in the generator role.
    connectGuarded(switchMode, &QShortcut::activated, this, [this] {
        if (isEnabled() && grboxLANGenerator->isEnabled())
            toggleGeneratorEditMode();
    });
    createProtocolWindows();
    // spbtLANModeBusGClick needs grboxLANGenerator and fmLANStat, so it runs after both exist. It
    // applies the starting bus B role, and redrawTraces then draws the first traces.
    for (int c = 0; c < static_cast<int>(logic::kChannels); ++c)
        showChannel(c);
    spbtLANModeBusGClick();
    redrawTraces();
}

LanPage::~LanPage() = default;

QString LanPage::caption() const {
    return QStringLiteral("Логический анализатор");
}

PageMenuHints LanPage::menuHints() const {
    return {
        .fileOpen = QStringLiteral("Открыть файл с данными логического анализатора"),
        .fileSaveData = QStringLiteral("Сохранить временные диаграммы в файле"),
        .fileSaveVector = QStringLiteral("Сохранить временные диаграммы в виде векторного рисунка (*.svg, *.pdf)"),
        .fileSaveBitmap = QStringLiteral("Сохранить временные диаграммы в виде растрового рисунка (*.png, *.bmp)"),
        .filePrint = QStringLiteral("Распечатать временные диаграммы"),
        .copyVector = QStringLiteral("Скопировать буфер обмена временные диаграммы в виде векторного рисунка"),
        .copyBitmap = QStringLiteral("Скопировать буфер обмена временные диаграммы в виде растрового рисунка"),
        .clear = QStringLiteral("Очистить окно логического анализатора"),
    };
}

// Actions the shell lacks are skipped; the ones found are enabled, given hints and connected.
void LanPage::connectMenu() {
    connectProtocolMenu();
    if (QAction* keep = ctx.shell.menuAction(QStringLiteral("miLANKeepOUT"))) {
        keep->setEnabled(true);
        setHint(keep, QStringLiteral("Включение / выключение режима удержания выходов в последнем состоянии после "
                                     "выдачи сигнала генератора"));
        connectGuarded(keep, &QAction::triggered, this, &LanPage::miLANKeepOUTClick);
    }
    const struct {
        const char* name;
        const char* hint;
        void (LanPage::*handler)();
    } items[] = {
        {"miLANPatch", "Включить / выключить режим склейки", &LanPage::miLANPatchClick},
        {"miLANSelectByMarker", "Выделить в таблице участок данных задаваемый положением маркеров на графике",
         &LanPage::miLANSelectByMarkerClick},
        {"miLANStat", "Открыть окно статистики", &LanPage::miLANStatClick},
        {"miLANStatOnTop", "Разрешение / запрещение размещения окна статистики поверх остальных окон",
         &LanPage::miLANStatOnTopClick},
    };
    for (const auto& item : items) {
        QAction* action = ctx.shell.menuAction(QString::fromLatin1(item.name));
        if (!action)
            continue;
        action->setEnabled(true);
        setHint(action, QString::fromUtf8(item.hint));
        connectGuarded(action, &QAction::triggered, this, item.handler);
    }
}

QWidget* LanPage::statisticsWindow() const {
    return fmLANStat;
}

void LanPage::addSettingsRows(SettingsTable& table) {
    // Both default to off, and both read as off when the action is missing.
    for (const char* key : {"miLANPatch", "miLANStat"}) {
        // "miLANStat" keeps the statistics window's "on top" item.
        const QString item = QString::fromLatin1(std::string_view(key) == "miLANStat" ? "miLANStatOnTop" : key);
        table.add(boolRow(
            key, false,
            [this, item](bool on) {
                if (QAction* action = ctx.shell.menuAction(item))
                    action->setChecked(on);
            },
            [this, item] {
                QAction* action = ctx.shell.menuAction(item);
                return action != nullptr && action->isChecked();
            }));
    }
    // KeepOUT defaults to on and reads as on when the action is missing.
    table.add(boolRow(
        "miLANKeepOUT", true,
        [this](bool on) {
            if (QAction* keep = ctx.shell.menuAction(QStringLiteral("miLANKeepOUT")))
                keep->setChecked(on);
        },
        [this] {
            QAction* keep = ctx.shell.menuAction(QStringLiteral("miLANKeepOUT"));
            return keep == nullptr || keep->isChecked();
        }));
    // Names a0..b7, then colours ca0..cb7.
    for (int c = 0; c < static_cast<int>(logic::kChannels); ++c) {
        // Channel 10, for example, gives key b2 and colour key cb2.
        const std::string key = (c < 8 ? "a" : "b") + std::to_string(c % 8);
        const auto i = static_cast<std::size_t>(c);
        table.add(textRow(
            key, QString::fromStdString(channels.LANChannelNames[i]),
            [this, c, i](const QString& name) {
                channels.LANChannelNames[i] = name.toStdString();
                showChannel(c);
            },
            [this, i] { return QString::fromStdString(channels.LANChannelNames[i]); }));
        table.add(integerRow(
            "c" + key, channels.colours[i],
            [this, c, i](long long colour) {
                // A value that is no 32-bit colour keeps the built-in one.
                if (colour >= INT32_MIN && colour <= INT32_MAX)
                    channels.colours[i] = static_cast<std::int32_t>(colour);
                showChannel(c);
            },
            [this, i] { return static_cast<long long>(channels.colours[i]); }));
    }
    // The role defaults to generator, and tag 0 selects the fastest-period button. The getter
    // saves 0 when no button is remembered.
    table.add(integerRow(
        "LanRegim", logic::kBusBGenerator, [this](long long v) { applyRegimSetting(static_cast<int>(v)); },
        [this] { return static_cast<long long>(state.LanRegim); }));
    table.add(integerRow(
        "LANTagDiv", 0, [this](long long tag) { applyTagDivSetting(static_cast<int>(tag)); },
        [this] { return static_cast<long long>(LastLANTimeButton ? LastLANTimeButton->tag() : 0); }));
}

void LanPage::applyRegimSetting(int value) {
    // A value equal to neither constant unchecks both buttons; the click handler then reads the
    // role back from the buttons.
    spbtLANModeBusG->setChecked(value == logic::kBusBGenerator);
    spbtLANModeBusA->setChecked(value == logic::kBusBInput);
    spbtLANModeBusGClick();
}

void LanPage::applyTagDivSetting(int tag) {
    auto* button = findChild<SpeedButton*>(QString::fromStdString(timeDivButtonName(TimeDivPage::Logic, tag)));
    // A tag with no matching button, or a button outside the time group, is ignored, so a stale
    // setting changes nothing.
    if (!button || button->group() != timeGroup)
        return;
    button->setDown(true);
    spbtLANTimeDiv05usClick(button);
}

void LanPage::pageActivated() {
    if (isEnabled())
        setFocus();
}

PictureSource* LanPage::pictureSource() {
    return chLAN;
}

bool LanPage::isMeasuring() const {
    return cycle->isMeasuring();
}

void LanPage::stopForClose() {
    cycle->stopForClose();
}

void LanPage::clear() {
    logic::ClearLogicData(state);
    redrawTraces();
}

bool LanPage::patchMode() const {
    QAction* patch = ctx.shell.menuAction(QStringLiteral("miLANPatch"));
    return patch && patch->isChecked();
}

// --- periods, magnification, bus B role -------------------------------------------------------------

void LanPage::spbtLANTimeDiv05usClick(SpeedButton* button) {
    // Called with null, the group's checked button is used; if none is checked, nothing changes.
    if (!button)
        button = qobject_cast<SpeedButton*>(timeGroup->checkedButton());
    if (!button)
        return;
    logic::SelectLogicPeriod(state, button->tag());
    // Remembered for the LANTagDiv setting.
    LastLANTimeButton = button;
    applyAxis();
    // The generator's statistics are taken at the selected period.
    if (state.LanRegim == logic::kBusBGenerator)
        RecomputeLogicStatistics();
}

void LanPage::spbtLANTimeScale1Click(SpeedButton* button) {
    if (!button)
        button = qobject_cast<SpeedButton*>(scaleGroup->checkedButton());
    if (!button)
        return;
    logic::SelectLogicTimeScale(state, button->tag());
    applyAxis();
}

void LanPage::spbtLANModeBusGClick() {
    // Generator wins if both buttons report down; with neither down, bus B is unused.
    std::uint8_t regim = spbtLANModeBusG->isDown()   ? logic::kBusBGenerator
                         : spbtLANModeBusA->isDown() ? logic::kBusBInput
                                                     : logic::kBusBUnused;
    const logic::FastestPeriodTexts texts = logic::FastestPeriodButtonTexts(regim);
    spbtLANTimeDiv05us->setText(QString::fromUtf8(texts.caption));
    setHint(spbtLANTimeDiv05us, QString::fromUtf8(texts.hint));
    chLAN->setToolTip(regim == logic::kBusBGenerator
                          ? QStringLiteral("Данные генератора можно редактировать прямо на графике, щелкая мышкой или "
                                           "перемещая ее, удерживая левую-\"1\", правую-\"0\" кнопку")
                          : QString());
    // When ApplyBusBRole returns true, the device is sent the release-outputs command.
    if (logic::ApplyBusBRole(state, regim))
        ctx.usb.UsbWrite(CodeOnlyFrame(cmdReleaseOutputs));
    spbtLANTriggerMaskOnBusB->setEnabled(regim == logic::kBusBInput);
    grboxLANGenerator->setEnabled(regim == logic::kBusBGenerator);
    // Paste is enabled only with the selection edit mode off and something in the generator
    // clipboard.
    spbtPasteGeneratorData->setEnabled(!spbtLANGeneratorSelectEdit->isDown() && state.GeneratorClipboardLength > 0);
    if (fmLANStat && fmLANStat->isVisible())
        fmLANStat->setBusBVisible(regim != logic::kBusBUnused);
    UpdateLANChannelLists();
    // ApplyBusBRole re-applied the period of the last button: the axis follows.
    applyAxis();
    redrawTraces();
}

void LanPage::applyAxis() {
    const bool wasMs = chLAN->unitMs();
    chLAN->setUnitMs(state.axis.inMs);
    // Markers keep their place on the traces when the unit changes.
    if (wasMs != state.axis.inMs)
        markerOverlay->scaleValues(state.axis.inMs ? 0.001 : 1000.0);
    // The generator pattern is drawn at the selected period.
    if (state.LanRegim == logic::kBusBGenerator)
        chLAN->setTrace(LaneChart::MainB, state.BusBSamples.data(), state.busBTrace());
    chLAN->setWindow(state.axis.lo, state.axis.hi);
}

void LanPage::redrawTraces(bool patternKept) {
    // Hands all four traces to the chart, reapplies unit and window, and redraws. patternKept
    // skips the generator table refresh, and statistics are recomputed last.
    chLAN->setTrace(LaneChart::MainA, state.BusASamples.data(), state.busATrace());
    chLAN->setTrace(LaneChart::MainB, state.BusBSamples.data(), state.busBTrace());
    const logic::LogicTrace patch = state.patchTrace();
    chLAN->setTrace(LaneChart::PatchA, state.BusASamples.data(), patch);
    logic::LogicTrace patchB = patch;
    // A patch without bus B data gets a bus B trace of count 0, so only bus A's patch is drawn.
    if (!state.patchHasBusB)
        patchB.count = 0;
    chLAN->setTrace(LaneChart::PatchB, state.BusBSamples.data(), patchB);
    chLAN->setUnitMs(state.axis.inMs);
    chLAN->setWindow(state.axis.lo, state.axis.hi);
    chLAN->redraw();
    if (!patternKept)
        generatorModel->refresh(0, static_cast<int>(logic::kPatternSteps) - 1);
    // The patch buttons show exactly while a patch is pending.
    for (SpeedButton* b : {spbtPatch, spbtPatchShiftLeft, spbtPatchShiftRight})
        b->setVisible(state.patchCount > 0);
    RecomputeLogicStatistics();
}

// --- scrolling --------------------------------------------------------------------------------------

void LanPage::scbrLANScroll(int position) {
    // Scrolling takes the focus only while this is the shell's active page.
    focusIfActive();
    logic::ScrollLogicWindow(state, position);
    chLAN->setWindow(state.axis.lo, state.axis.hi);
    chLAN->redraw();
}

void LanPage::chLANAfterDraw() {
    const logic::LogicScrollBar bar = logic::LogicScrollBarFor(state);
    // Keeps the rewrite below from emitting the bar's signals.
    const QSignalBlocker block(scbrLAN);
    const int maximum = static_cast<int>(bar.maximum);
    const int page = static_cast<int>(bar.pageSize);
    // The page step is at least 1, even when the computed page is 0.
    scbrLAN->setPageStep(std::max(page, 1));
    // The full thumb (all data in view, or none): nothing to scroll.
    scbrLAN->setRange(0, bar.pageSize == bar.maximum ? 0 : (page > 0 ? maximum - page + 1 : maximum));
    scbrLAN->setValue(static_cast<int>(bar.position));
    // The readouts follow every draw, so they track both scrolling and marker moves.
    UpdateLogicMarkerReadouts();
}

void LanPage::focusIfActive() {
    if (ctx.shell.isActivePage(this))
        setFocus();
}

} // namespace tralvex
