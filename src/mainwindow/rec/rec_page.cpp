#include "rec/rec_page.h"
#include "common/page_layout.h"
#include "error_reporter.h"

#include "chart.h"
#include "chart_series.h"
#include "common/analog_settings_rows.h"
#include "common/signal_text.h"
#include "rec/rec_rules.h"
#include "rec/rec_worker.h"
#include "recorder_journal_writer.h"
#include "shell/settings_table.h"
#include "speed_button.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace tralvex {

RecPage::RecPage(PageContext& context, QWidget* parent) : QWidget(parent), ctx(context) {
    setObjectName(QStringLiteral("tsRec"));
    setFocusPolicy(Qt::ClickFocus);

    // One-shot holds: the user's scrolling keeps the arriving frames from moving the view (10 s)
    // and the redraws from moving the scroll bar under the mouse (100 ms).
    timerRecNoSetMinMax = new QTimer(this);
    timerRecNoSetMinMax->setObjectName(QStringLiteral("timerRecNoSetMinMax"));
    timerRecNoSetMinMax->setInterval(10000);
    timerRecNoSetMinMax->setSingleShot(true);
    connectGuarded(timerRecNoSetMinMax, &QTimer::timeout, this, &RecPage::timerRecNoSetMinMaxTimer);
    timerNoSetScrBar = new QTimer(this);
    timerNoSetScrBar->setObjectName(QStringLiteral("timerNoSetScrBar"));
    timerNoSetScrBar->setInterval(100);
    timerNoSetScrBar->setSingleShot(true);
    connectGuarded(timerNoSetScrBar, &QTimer::timeout, this, &RecPage::timerNoSetScrBarTimer);

    buildChart();
    QWidget* readouts = buildReadouts();
    QWidget* controls = buildControls();

    layOutPage(this, chRec, scbrRec, readouts, controls, QStringLiteral("scrollRecControls"));
}

RecPage::~RecPage() {
    // The owner should have called stopForClose(); never leave the worker running.
    if (RecordWorker) {
        closing = true;
        RecordWorker->stopAndJoin();
        delete RecordWorker;
        RecordWorker = nullptr;
    }
}

QString RecPage::caption() const {
    return QStringLiteral("Самописец");
}

PageMenuHints RecPage::menuHints() const {
    return {
        .fileOpen = QStringLiteral("Открыть файл с данными самописца"),
        .fileSaveData = QStringLiteral("Сохранить временные зависимости самописца в файле"),
        .fileSaveVector =
            QStringLiteral("Сохранить временные зависимости самописца в виде векторного рисунка (*.svg, *.pdf)"),
        .fileSaveBitmap =
            QStringLiteral("Сохранить временные зависимости самописца в виде растрового рисунка (*.png, *.bmp)"),
        .filePrint = QStringLiteral("Распечатать временные зависимости самописца"),
        .copyVector =
            QStringLiteral("Скопировать буфер обмена временные зависимости самописца в виде векторного рисунка"),
        .copyBitmap =
            QStringLiteral("Скопировать буфер обмена временные зависимости самописца в виде растрового рисунка"),
        .clear = QStringLiteral("Очистить окно самописца"),
    };
}

void RecPage::addSettingsRows(SettingsTable& table) {
    addAnalogPageRows(table, "Rec", 1, this);
}

PictureSource* RecPage::pictureSource() {
    return chRec;
}

void RecPage::pageActivated() {
    if (!isEnabled())
        return;
    setFocus();
    sbRecOnCh1Click();
    sbRecOnCh2Click();
    spbtRecTimeDiv50sClick(LastRecTimeButton);
}

void RecPage::clear() {
    recordA.clear(RecordPeriod);
    recordB.clear(RecordPeriod);
    srRec_Ch1->clear();
    srRec_Ch2->clear();
    if (journal)
        startJournal();
    sbRecOnCh1Click();
}

bool RecPage::isRecording() const {
    return spbtRecRun->textColor() == SpeedButton::TextColor::Red;
}

void RecPage::stopForClose() {
    timerRecNoSetMinMax->stop();
    timerNoSetScrBar->stop();
    if (!RecordWorker)
        return;
    // Frames still handed over are dropped; the worker leaves its hand-over and ends. The stop is
    // asked for before the reset cuts the read in flight, so the worker does not take the cut for
    // the instrument falling silent, and nothing is reported while the window closes.
    closing = true;
    RecordWorker->requestStop();
    ctx.usb.UsbReset(ctx.acq.Adc8Bit);
    RecordWorker->stopAndJoin();
    // Its queued end notification finds the worker joined and ends the recording now.
    RecorderRunFinished();
    closing = false;
}

bool RecPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edRecAvtoStopTime && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without a character (arrows, Home...) are no input: they pass.
        if (!text.isEmpty() && !RecAutoStopKeyAccepted(text.at(0).unicode()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- settings ---------------------------------------------------------------------------------

void RecPage::applyOnChSetting(int value) {
    bool a = (value & 1) != 0;
    bool b = (value & 2) != 0;
    if (!a && !b)
        a = b = true;
    sbRecOnCh1->setDown(a);
    sbRecOnCh2->setDown(b);
    sbRecOnCh1Click();
    sbRecOnCh2Click();
}

int RecPage::onChSetting() const {
    return (sbRecOnCh1->isDown() ? 1 : 0) + (sbRecOnCh2->isDown() ? 2 : 0);
}

void RecPage::applyTagDivSetting(int tag) {
    const QString name = QString::fromStdString(timeDivButtonName(TimeDivPage::Recorder, tag));
    auto* button = findChild<SpeedButton*>(name);
    if (!button || button->group() != timeDivGroup)
        return;
    button->setDown(true);
    spbtRecTimeDiv50sClick(button);
}

int RecPage::tagDivSetting() const {
    return LastRecTimeButton ? LastRecTimeButton->tag() : 1;
}

void RecPage::applyVoltDivSetting(int channel, int value) {
    auto* button = findChild<SpeedButton*>(VoltDivButtonName(QStringLiteral("spbtRecVoltDiv"), value, channel));
    if (!button || button->group() != voltDivGroups[channel == 1 ? 0 : 1])
        return;
    button->setDown(true);
    voltDivClick(channel, button);
}

int RecPage::voltDivSetting(int channel) const {
    return static_cast<int>(std::lround((channel == 1 ? RecordRangeMvA : RecordRangeMvB) / 100.0));
}

} // namespace tralvex
