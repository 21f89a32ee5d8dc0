// The logic page's run cycle and trigger controls: the configuration the worker sends (the
// generator pattern, then the capture command), the completion of a frame, the trigger switch
// and the outputs' hold.

#include "common/capture_cycle.h"
#include "common/wait_data_thread.h"
#include "lane_chart.h"
#include "logic/lan_page.h"
#include "logic_capture.h"
#include "logic_capture_writes.h"
#include "logic_trigger.h"
#include "speed_button.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <string>

namespace tralvex {

void LanPage::spbtLANRunClick() {
    cycle->singleClick();
}

std::vector<TimedWrite> LanPage::SendLogicConfig() {
    const std::string mask = edLANTriggerMask->text().toStdString();
    logic::LogicTriggerControls c;
    c.on = spbtLANTriggerOn->isDown();
    c.kind = spbtLANTriggerMask->isDown()         ? logic::LogicTriggerKind::Mask
             : spbtLANTriggerEdgeRising->isDown() ? logic::LogicTriggerKind::RisingEdge
                                                  : logic::LogicTriggerKind::FallingEdge;
    c.edgeChannel = std::max(0, cbLANTriggerEdgeCh->currentIndex());
    c.maskText = mask;
    c.maskOnBusB = !spbtLANTriggerMaskOnBusA->isDown();
    c.skip = spbtLANPassImpulsRising->isDown()     ? logic::PulseSkip::Rising
             : spbtLANPassImpulsFailling->isDown() ? logic::PulseSkip::Falling
                                                   : logic::PulseSkip::None;
    c.pulseCount = udLANPassImpuls->value();
    c.pulseChannel = std::max(0, cbLANPassImpulsCh->currentIndex());
    QAction* keep = ctx.shell.menuAction(QStringLiteral("miLANKeepOUT"));
    c.keepOutputs = keep == nullptr || keep->isChecked();
    return logic::LogicCaptureWrites(state, c);
}

void LanPage::completeCapture(const Frame& frame) {
    logic::CompleteLogicCapture(state, frame, patchMode());
    // In generator mode a capture fills bus A only: the pattern and its table stay as they are.
    redrawTraces(state.LanRegim == logic::kBusBGenerator);
}

void LanPage::spbtLANTriggerOnClick() {
    spbtLANTriggerOn->setText(spbtLANTriggerOn->isDown() ? QStringLiteral("Включена") : QStringLiteral("Выключена"));
}

void LanPage::miLANKeepOUTClick() {
    QAction* keep = ctx.shell.menuAction(QStringLiteral("miLANKeepOUT"));
    // Releasing the outputs while a capture runs would disturb it; the next one releases them.
    if (keep && !keep->isChecked() && !ctx.shell.anyPageMeasuring())
        ctx.usb.UsbWrite(CodeOnlyFrame(cmdReleaseOutputs));
}

} // namespace tralvex
