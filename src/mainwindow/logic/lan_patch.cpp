// Patch mode: with "Режим склейки" on, a capture after the first one waits as a dotted patch
// after the main diagram; the buttons on the chart slide it one main period at a time (held
// down: once, again after a second, then every 50 ms) and splice it into the main diagram.

#include "common/page_layout.h"
#include "error_reporter.h"
#include "lane_chart.h"
#include "logic/lan_page.h"
#include "logic_capture.h"
#include "patch_splice.h"
#include "speed_button.h"

#include <QAction>
#include <QTimer>

namespace tralvex {

namespace {

constexpr int kFirstRepeatMs = 1000;
constexpr int kRepeatMs = 50;

} // namespace

void LanPage::buildPatchButtons() {
    spbtPatch = makeButton(chLAN, QStringLiteral("spbtPatch"), QStringLiteral("Склеить"));
    setHint(spbtPatch, QStringLiteral("Склеить (соединить только что считанные данные (пунктирная диаграмма) с ранее "
                                      "считанными данными)"));
    spbtPatchShiftLeft = makeButton(chLAN, QStringLiteral("spbtPatchShiftLeft"), QStringLiteral("◄"));
    setHint(spbtPatchShiftLeft, QStringLiteral("Сместить вклейку влево"));
    spbtPatchShiftRight = makeButton(chLAN, QStringLiteral("spbtPatchShiftRight"), QStringLiteral("►"));
    setHint(spbtPatchShiftRight, QStringLiteral("Сместить вклейку вправо"));
    for (SpeedButton* b : {spbtPatch, spbtPatchShiftLeft, spbtPatchShiftRight}) {
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->adjustSize();
        b->hide();
    }
    connectGuarded(spbtPatch, &QToolButton::clicked, this, &LanPage::spbtPatchClick);
    connectGuarded(spbtPatchShiftLeft, &QToolButton::pressed, this, &LanPage::spbtPatchShiftLeftMouseDown);
    connectGuarded(spbtPatchShiftRight, &QToolButton::pressed, this, &LanPage::spbtPatchShiftRightMouseDown);
    connectGuarded(spbtPatchShiftLeft, &QToolButton::released, this, &LanPage::spbtPatchShiftLeftMouseUp);
    connectGuarded(spbtPatchShiftRight, &QToolButton::released, this, &LanPage::spbtPatchShiftLeftMouseUp);

    timerRepeatPatchShift = new QTimer(this);
    timerRepeatPatchShift->setObjectName(QStringLiteral("timerRepeatPatchShift"));
    timerRepeatPatchShift->setInterval(kFirstRepeatMs);
    connectGuarded(timerRepeatPatchShift, &QTimer::timeout, this, &LanPage::timerRepeatPatchShiftTimer);
}

void LanPage::placePatchButtons() {
    // Top right of the plot, clear of the marker handles' strip.
    const QRect plot = chLAN->plotArea();
    int x = plot.right() - 4;
    for (SpeedButton* b : {spbtPatchShiftRight, spbtPatch, spbtPatchShiftLeft}) {
        x -= b->width();
        b->move(x, plot.top() + 4);
        x -= 2;
    }
}

void LanPage::HidePatch() {
    logic::HidePatch(state);
    repeatDirection = 0;
    redrawTraces();
}

void LanPage::miLANPatchClick() {
    QAction* patch = ctx.shell.menuAction(QStringLiteral("miLANPatch"));
    if (patch && !patch->isChecked() && spbtPatch->isVisible())
        HidePatch();
}

void LanPage::spbtPatchShiftLeftMouseDown() {
    shiftPatch(false);
}

void LanPage::spbtPatchShiftRightMouseDown() {
    shiftPatch(true);
}

void LanPage::shiftPatch(bool right) {
    if (!logic::ShiftPatch(state, right))
        return;
    chLAN->setStartUs(LaneChart::PatchA, state.patchStartUs);
    chLAN->setStartUs(LaneChart::PatchB, state.patchStartUs);
    repeatDirection = right ? 2 : 1;
    timerRepeatPatchShift->start();
}

void LanPage::spbtPatchShiftLeftMouseUp() {
    repeatDirection = 0;
}

void LanPage::timerRepeatPatchShiftTimer() {
    if (repeatDirection == 0) {
        timerRepeatPatchShift->stop();
        timerRepeatPatchShift->setInterval(kFirstRepeatMs);
        return;
    }
    timerRepeatPatchShift->setInterval(kRepeatMs);
    if (repeatDirection == 1)
        spbtPatchShiftLeftMouseDown();
    else
        spbtPatchShiftRightMouseDown();
}

void LanPage::spbtPatchClick() {
    if (state.patchCount == 0) {
        HidePatch();
        return;
    }
    // Refusals (periods too far apart, a main diagram past its 102 400 samples) change nothing.
    if (logic::CheckPatchSplice(state) == logic::SpliceCheck::AskFirst &&
        !ask(QString::fromUtf8(logic::kSpliceWarningText)))
        return;
    logic::SplicePatch(state);
    redrawTraces();
}

} // namespace tralvex
