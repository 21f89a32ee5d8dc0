// The statistics window as the logic page feeds it: the values of both buses over the whole
// diagram, recomputed by every change of the logic data while the window is visible, the bus B
// part only while bus B carries data, the channel captions and the window's stacking.

#include "lan_stat.h"
#include "logic/lan_page.h"
#include "logic_statistics.h"

#include <QAction>
#include <QLabel>

namespace tralvex {

void LanPage::RecomputeLogicStatistics() {
    if (!fmLANStat || !fmLANStat->isVisible())
        return;
    fmLANStat->showBus(
        0, logic::ComputeBusStatistics(state.BusASamples.data(), state.BusASampleCount, state.LogicSamplePeriod));
    if (fmLANStat->busBVisible())
        fmLANStat->showBus(
            1, logic::ComputeBusStatistics(state.BusBSamples.data(), state.BusBSampleCount, state.busBPeriod()));
}

void LanPage::showStatisticsCaptions() {
    for (int c = 0; c < static_cast<int>(logic::kChannels); ++c) {
        const QLabel* label = channelLabels[static_cast<std::size_t>(c)];
        fmLANStat->setChannelCaption(c, label->text(), label->palette().color(QPalette::WindowText),
                                     label->alignment());
    }
}

void LanPage::statisticsFormShow() {
    fmLANStat->setBusBVisible(state.LanRegim != logic::kBusBUnused);
    showStatisticsCaptions();
    RecomputeLogicStatistics();
    QAction* onTop = ctx.shell.menuAction(QStringLiteral("miLANStatOnTop"));
    fmLANStat->setOnTop(onTop && onTop->isChecked());
}

void LanPage::miLANStatClick() {
    QAction* onTop = ctx.shell.menuAction(QStringLiteral("miLANStatOnTop"));
    fmLANStat->setOnTop(onTop && onTop->isChecked());
    fmLANStat->centreOn(window());
    fmLANStat->show();
    fmLANStat->raise();
}

void LanPage::miLANStatOnTopClick() {
    QAction* onTop = ctx.shell.menuAction(QStringLiteral("miLANStatOnTop"));
    if (onTop && onTop->isChecked()) {
        if (fmLANStat->isVisible())
            fmLANStat->setOnTop(true);
        return;
    }
    fmLANStat->setOnTop(false);
    if (fmLANStat->isVisible())
        fmLANStat->close();
}

} // namespace tralvex
