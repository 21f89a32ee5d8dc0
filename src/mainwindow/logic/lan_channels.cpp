// The logic page's channel names and colours: the labels beside the chart, the channel lists
// they feed, the edit dialog and the channel-setup files in the "la" folder.

#include "lan_setup.h"
#include "lan_stat.h"
#include "lane_chart.h"
#include "logic/lan_page.h"
#include "speed_button.h"
#include "user_error.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>

namespace tralvex {

namespace {

// Filter for both setup dialogs: .txt in either case, or any file.
const QString kSetupFilter = QStringLiteral("Текстовые файлы (*.txt *.TXT);;Все файлы (*)");

} // namespace

void LanPage::showChannel(int channel) {
    // The channel indexes the label, name and colour arrays unchecked, so it must lie in
    // 0..kChannels-1.
    const auto c = static_cast<std::size_t>(channel);
    QLabel* label = channelLabels[c];
    const QString name = QString::fromStdString(channels.LANChannelNames[c]);
    // The same colour goes to the label and to the chart lane, keeping the two matched.
    const QColor colour = colourFromSetting(channels.colours[c]);
    label->setText(name);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    // A name wider than the label shows its beginning.
    const bool fits = label->fontMetrics().horizontalAdvance(name) <= label->width();
    // Names that fit are right-aligned against the chart. A wider name is left-aligned so its
    // start stays visible.
    label->setAlignment((fits ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    chLAN->setChannelColor(channel, colour);
}

void LanPage::placeChannelLabels() {
    for (int c = 0; c < static_cast<int>(logic::kChannels); ++c) {
        QLabel* label = channelLabels[static_cast<std::size_t>(c)];
        // The chart and the label box lie side by side in one parent.
        const QPoint centre = grboxLANChannels->mapFromParent(chLAN->mapToParent(QPoint(0, chLAN->laneCentre(c))));
        label->move(5, centre.y() - label->height() / 2);
    }
}

void LanPage::setChannel(int channel, const QString& name, std::int32_t colour) {
    const auto c = static_cast<std::size_t>(channel);
    // Stored first, because showChannel and the list rebuild read these arrays.
    channels.LANChannelNames[c] = name.toStdString();
    channels.colours[c] = colour;
    showChannel(channel);
    UpdateLANChannelLists();
}

void LanPage::lbLANChA0CaptionClick(int channel) {
    // Without a setup dialog, clicks on a caption do nothing.
    if (!setupDialog)
        return;
    const auto c = static_cast<std::size_t>(channel);
    QString name = QString::fromStdString(channels.LANChannelNames[c]);
    std::int32_t colour = channels.colours[c];
    // Nothing changes unless the dialog accepts.
    if (setupDialog->edit(name, colour))
        setChannel(channel, name, colour);
}

void LanPage::UpdateLANChannelLists() {
    // Sixteen channels when bus A mode is down, otherwise eight.
    const int n = spbtLANModeBusA->isDown() ? 16 : 8;
    QComboBox* lists[] = {cbLANTriggerEdgeCh, cbLANPassImpulsCh};
    int selected[2] = {cbLANTriggerEdgeCh->currentIndex(), cbLANPassImpulsCh->currentIndex()};
    // Judged on the edge list, which is filled alongside the pulse list. At equal length the items
    // are renamed in place; otherwise both lists are rebuilt.
    const bool sameLength = cbLANTriggerEdgeCh->count() == n;
    for (std::size_t k = 0; k < 2; ++k) {
        QComboBox* list = lists[k];
        if (!sameLength)
            list->clear();
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromStdString(channels.LANChannelNames[static_cast<std::size_t>(i)]);
            if (sameLength)
                list->setItemText(i, name);
            else
                list->addItem(name);
        }
        // The old selection is kept while it is in range. Example: index 12 after a switch from 16
        // to 8 channels falls back to 0.
        list->setCurrentIndex(selected[k] >= 0 && selected[k] < n ? selected[k] : 0);
    }
    // Statistics captions are redrawn only while that window is shown.
    if (fmLANStat && fmLANStat->isVisible())
        showStatisticsCaptions();
    emit channelListsChanged();
}

void LanPage::saveChannelSetup(const std::filesystem::path& file) {
    logic::SaveChannelSetup(file, channels);
}

void LanPage::openChannelSetup(const std::filesystem::path& file) {
    // After loading, every label is redrawn and the lists rebuilt, so new names and colours appear
    // everywhere.
    logic::LoadChannelSetup(file, channels);
    for (int c = 0; c < static_cast<int>(logic::kChannels); ++c)
        showChannel(c);
    UpdateLANChannelLists();
}

void LanPage::spbtSaveLANSetupClick() {
    const QString folder = ctx.shell.dialogFolder(QStringLiteral("sdSaveLANSetup"));
    // Creates the remembered folder so the dialog can open in it.
    QDir().mkpath(folder);
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить названия каналов"), folder,
                                                kSetupFilter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty()) {
        // Example: "names" becomes "names.txt". Any ".txt" in the name, in either case, counts as
        // having one.
        if (!name.toUpper().contains(QStringLiteral(".TXT")))
            name += QStringLiteral(".txt");
        if (QFileInfo::exists(name) &&
            QMessageBox::question(this, QApplication::applicationName(),
                                  QStringLiteral("Файл ") + name + QStringLiteral(" уже существует.\nЗаменить?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        // The folder is remembered, with a trailing slash, only once the file is going to be
        // written.
        ctx.shell.setDialogFolder(QStringLiteral("sdSaveLANSetup"), QFileInfo(name).absolutePath() + "/");
        saveChannelSetup(std::filesystem::path(name.toStdString()));
    }
    // Runs after save and after cancel alike.
    focusIfActive();
}

void LanPage::spbtOpenLANSetupClick() {
    const QString folder = ctx.shell.dialogFolder(QStringLiteral("odOpenLANSetup"));
    QDir().mkpath(folder);
    const QString name =
        QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл с названиями каналов"), folder, kSetupFilter);
    if (!name.isEmpty()) {
        ctx.shell.setDialogFolder(QStringLiteral("odOpenLANSetup"), QFileInfo(name).absolutePath() + "/");
        openChannelSetup(std::filesystem::path(name.toStdString()));
    }
    // Runs whether a file was opened or the dialog was cancelled.
    focusIfActive();
}

} // namespace tralvex
