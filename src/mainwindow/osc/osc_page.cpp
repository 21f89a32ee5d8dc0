/*
 * Builds the oscilloscope page, implements its MainPage hooks and carries its settings to and from
 * the settings table. The constructor creates the chart, readouts and controls, lays them out, and
 * then hands the run buttons to a CaptureCycle. The cycle's sendConfig calls SendOscConfig, and
 * its processFrame copies each frame into RawFrame before ProcessOscFrame(true). Each settings row
 * pairs an apply function with a reader. The apply functions go through the same click handlers as
 * the buttons and menu items, so page state follows a single path. Menu actions looked up by name
 * may be null, so every use checks them first.
 */
#include "osc/osc_page.h"
#include "common/page_layout.h"
#include "error_reporter.h"

#include "chart.h"
#include "chart_series.h"
#include "common/analog_settings_rows.h"
#include "common/capture_cycle.h"
#include "marker_overlay.h"
#include "shell/settings_table.h"
#include "speed_button.h"
#include "trigger_level_handle.h"

#include <QAction>
#include <QButtonGroup>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace tralvex {

OscPage::OscPage(PageContext& context, QWidget* parent) : QWidget(parent), ctx(context) {
    setObjectName(QStringLiteral("tsOsc"));
    // The handlers give the page the focus so that a track bar or button does not keep the keys.
    setFocusPolicy(Qt::ClickFocus);

    timerResetOscTrigger = new QTimer(this);
    timerResetOscTrigger->setObjectName(QStringLiteral("timerResetOscTrigger"));
    timerResetOscTrigger->setInterval(300);
    timerResetOscTrigger->setSingleShot(true);
    // Never early: the delayed restart relies on the full 300 ms since the send.
    timerResetOscTrigger->setTimerType(Qt::PreciseTimer);
    connectGuarded(timerResetOscTrigger, &QTimer::timeout, this, &OscPage::timerResetOscTriggerTimer);

    // These calls come before layOutPage and the CaptureCycle below, which take chOsc, scbrOsc and
    // the run buttons; those members are declared null.
    buildChart();
    QWidget* readouts = buildReadouts();
    QWidget* controls = buildControls();

    layOutPage(this, chOsc, scbrOsc, readouts, controls, QStringLiteral("scrollOscControls"));

    cycle = new CaptureCycle(ctx, this, spbtOscRun, spbtOscRunSingle,
                             {.sendConfig = [this] { SendOscConfig(); },
                              .processFrame =
                                  [this](const Frame& frame) {
                                      // The frame is stored first because ProcessOscFrame(true)
                                      // converts from the last frame kept in RawFrame.
                                      RawFrame = frame;
                                      ProcessOscFrame(true);
                                  }});

    UpdateOscTimeCaptions();
}

OscPage::~OscPage() = default;

Chart* OscPage::chart() {
    return chOsc;
}

PictureSource* OscPage::pictureSource() {
    return chOsc;
}

QString OscPage::caption() const {
    return QStringLiteral("Осциллограф");
}

PageMenuHints OscPage::menuHints() const {
    return {
        .fileOpen = QStringLiteral("Открыть файл с данными осциллографа"),
        .fileSaveData = QStringLiteral("Сохранить осциллограммы в файле"),
        .fileSaveVector = QStringLiteral("Сохранить осциллограммы в виде векторного рисунка (*.svg, *.pdf)"),
        .fileSaveBitmap = QStringLiteral("Сохранить осциллограммы в виде растрового рисунка (*.png, *.bmp)"),
        .filePrint = QStringLiteral("Распечатать осциллограммы"),
        .copyVector = QStringLiteral("Скопировать буфер обмена осциллограммы в виде векторного рисунка"),
        .copyBitmap = QStringLiteral("Скопировать буфер обмена осциллограммы в виде растрового рисунка"),
        .clear = QStringLiteral("Очистить окно осциллографа"),
    };
}

void OscPage::addSettingsRows(SettingsTable& table) {
    // The default is ten-bit. The reader uses the menu check mark once the item exists; before
    // connectMenu it falls back to the inverse of ctx.acq.Adc8Bit.
    table.add(boolRow(
        "miAnalog10bit", true, [this](bool tenBit) { applyAdcWidthSetting(tenBit); },
        [this] { return miAnalog10bit ? miAnalog10bit->isChecked() : !ctx.acq.Adc8Bit; }));
    // Adds one row per channel, keyed EvenningCh1 and EvenningCh2, each defaulting to 0. The
    // stored 64-bit value is narrowed to int, and applySmoothingSetting maps anything outside 0..2
    // to 3.
    for (int channel : {1, 2}) {
        table.add(integerRow(
            "EvenningCh" + std::to_string(channel), 0,
            [this, channel](long long v) { applySmoothingSetting(channel, static_cast<int>(v)); },
            [this, channel] { return static_cast<long long>(smoothingSetting(channel)); }));
    }
    table.add(boolRow(
        "miAnalogGetParamBefore", true, [this](bool before) { applyParamBeforeSetting(before); },
        [this] { return paramBeforeSetting(); }));
    addAnalogPageRows(table, "Osc", 100, this);
}

void OscPage::connectMenu() {
    auto find = [this](const char* name) { return ctx.shell.menuAction(QString::fromLatin1(name)); };
    miAnalog8bit = find("miAnalog8bit");
    miAnalog10bit = find("miAnalog10bit");
    if (miAnalog8bit)
        connectGuarded(miAnalog8bit, &QAction::triggered, this, &OscPage::miAnalog8bitClick);
    if (miAnalog10bit)
        connectGuarded(miAnalog10bit, &QAction::triggered, this, &OscPage::miAnalog10bitClick);

    // Rows are channels and columns are smoothing levels 0..3. miEvenning mirrors this layout and
    // keeps null for names the frame's menu lacks.
    static const char* const kItems[2][4] = {
        {"miEvenningCh1No", "miEvenningCh1Min", "miEvenningCh1Middle", "miEvenningCh1Max"},
        {"miEvenningCh2No", "miEvenningCh2Min", "miEvenningCh2Middle", "miEvenningCh2Max"},
    };
    for (int ch = 0; ch < 2; ++ch) {
        for (int level = 0; level < 4; ++level) {
            QAction* item = find(kItems[ch][level]);
            miEvenning[ch][level] = item;
            if (!item)
                continue;
            // ch and level are captured by value, so each action calls its own channel's handler
            // with its own level.
            connectGuarded(item, &QAction::triggered, this, [this, ch, level] {
                if (ch == 0)
                    miEvenningCh1Click(level);
                else
                    miEvenningCh2Click(level);
            });
        }
    }
    // No handlers: the processing reads their check marks.
    miAnalogGetParamBefore = find("miAnalogGetParamBefore");
    miAnalogGetParamAfter = find("miAnalogGetParamAfter");
    // Re-applies the stored choices now that the items exist, so their check marks match
    // paramBefore and smoothingItem, which settings may have set earlier.
    applyParamBeforeSetting(paramBefore);
    applySmoothingSetting(1, smoothingItem[0]);
    applySmoothingSetting(2, smoothingItem[1]);
}

void OscPage::pageActivated() {
    // A disabled page re-applies nothing and does not take focus.
    if (!isEnabled())
        return;
    setFocus();
    sbOscOnCh1Click();
    sbOscOnCh2Click();
    // LastOscTimeButton is null until a time/div button has been handled; the handler then uses
    // the group's down button.
    spbtOscTimeDiv10msClick(LastOscTimeButton);
}

bool OscPage::isMeasuring() const {
    return cycle->isMeasuring();
}

void OscPage::stopForClose() {
    timerResetOscTrigger->stop();
    cycle->stopForClose();
}

// --- settings ---------------------------------------------------------------------------------

void OscPage::applyVoltDivSetting(int channel, int value) {
    auto* button = findChild<SpeedButton*>(VoltDivButtonName(QStringLiteral("spbtOscVoltDiv"), value, channel));
    // The lookup can fail for an unknown value, or the button may belong to another group. In
    // either case nothing changes; otherwise the button is pressed and handled as if clicked.
    if (!button || button->group() != voltDivGroups[channel == 1 ? 0 : 1])
        return;
    button->setDown(true);
    voltDivClick(channel, button);
}

int OscPage::voltDivSetting(int channel) const {
    // Converts mV back to 100 mV units with rounding, so the default 20000 mV is stored as 200.
    return static_cast<int>(std::lround(rangeMv(channel) / 100.0));
}

void OscPage::applyOnChSetting(int value) {
    bool a = (value & 1) != 0;
    bool b = (value & 2) != 0;
    // Example: value 2 shows only channel B, while value 0 shows both, so at least one channel
    // stays on.
    if (!a && !b)
        a = b = true;
    sbOscOnCh1->setDown(a);
    sbOscOnCh2->setDown(b);
    sbOscOnCh1Click();
    sbOscOnCh2Click();
}

int OscPage::onChSetting() const {
    // Inverse of applyOnChSetting, so both channels down gives 3.
    return (sbOscOnCh1->isDown() ? 1 : 0) + (sbOscOnCh2->isDown() ? 2 : 0);
}

void OscPage::applyTagDivSetting(int tag) {
    auto* button = findChild<SpeedButton*>(OscTimeDivButtonName(tag));
    if (!button || button->group() != timeDivGroup)
        return;
    button->setDown(true);
    spbtOscTimeDiv10msClick(button);
}

int OscPage::tagDivSetting() const {
    // Falls back to 100, the default of TimeDivTag, when no time/div button has been handled yet.
    return LastOscTimeButton ? LastOscTimeButton->tag() : 100;
}

void OscPage::applyAdcWidthSetting(bool tenBit) {
    // Checks the matching item only if it exists; the handler below runs either way.
    if (QAction* item = tenBit ? miAnalog10bit : miAnalog8bit)
        item->setChecked(true);
    if (tenBit)
        miAnalog10bitClick();
    else
        miAnalog8bitClick();
}

void OscPage::applySmoothingSetting(int channel, int value) {
    // Example: 1 stays 1, while 5 or -1 becomes 3, the maximal level.
    const int level = value >= 0 && value <= 2 ? value : 3;
    if (channel == 1)
        miEvenningCh1Click(level);
    else
        miEvenningCh2Click(level);
}

int OscPage::smoothingSetting(int channel) const {
    return smoothingItem[channel == 1 ? 0 : 1];
}

void OscPage::applyParamBeforeSetting(bool before) {
    // The flag keeps the choice while the items are null. paramBeforeSetting prefers the check
    // mark once the item exists.
    paramBefore = before;
    if (miAnalogGetParamBefore)
        miAnalogGetParamBefore->setChecked(before);
    if (miAnalogGetParamAfter)
        miAnalogGetParamAfter->setChecked(!before);
}

bool OscPage::paramBeforeSetting() const {
    return miAnalogGetParamBefore ? miAnalogGetParamBefore->isChecked() : paramBefore;
}

void OscPage::clear() {
    chOsc->clearAllSeries();
}

// --- helpers ----------------------------------------------------------------------------------

qint64 OscPage::tickMs() const {
    // The session's clock: instrument time, so the restart throttle keeps its 300 ms on a
    // simulated instrument's fast clock too.
    using namespace std::chrono;
    return duration_cast<milliseconds>(ctx.usb.clock().now()).count();
}

void OscPage::focusIfActive() {
    // Handlers that run while another page is shown do not take the focus from it.
    if (ctx.shell.isActivePage(this))
        setFocus();
}

} // namespace tralvex
