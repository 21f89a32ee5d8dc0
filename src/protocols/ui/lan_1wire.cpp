/*
 * Sets up the 1-Wire analyser window and fills its table from OneWireDecode. The DQ trace and
 * marker 1's sample go in; each decoded row gives a code cell and a description cell and keeps its
 * time, so that a double click moves marker 1 there. When sampling is slow enough to be refused,
 * the previous table is left as it was; any other decode error first clears it.
 */
#include "lan_1wire.h"

#include "error_reporter.h"
#include "timing_picture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>

namespace tralvex {

namespace {
// The most rows one decode may produce.
constexpr std::size_t kOneWireRowLimit = 1025;
// Slower sampling cannot tell a 1 slot (under 15 µs low) from a 0 slot; the decoder refuses it
// before the table is touched.
constexpr double kSlowestPeriodUs = 5.0;
} // namespace

TfmLAN_1Wire::TfmLAN_1Wire(LogicPageAccess& page, QWidget* parent)
    : AnalyzerWindow(page, QStringLiteral("1-Wire"),
                     {QStringLiteral("  №"), QStringLiteral(" Код"),
                      QStringLiteral("                                     Описание")},
                     parent) {
    setObjectName("fmLAN_1Wire");
    infoBox()->setTitle(QStringLiteral("Временные диаграммы 1-Wire"));
    // Reset, presence, a 1 slot and a 0 slot.
    addPicture("imInfo", {{QStringLiteral("DQ"), {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1}, {}}});
    cbChDQ = addChannelList("cbChDQ", QStringLiteral("Канал данных (DQ)"), QStringLiteral("DQ"));
    cbDevice = new QComboBox(paramBox());
    cbDevice->setObjectName("cbDevice");
    cbDevice->addItems({QStringLiteral("Не определено"), QStringLiteral("DS18x20/DS1822 - термометр")});
    cbDevice->setToolTip(
        QStringLiteral("Для более детального декодирования и описания выберете используемое устройство (микросхему)"));
    addParameter(QStringLiteral("Устройство"), cbDevice);
    addCommandButtons(QStringLiteral("Декодировать временную диаграмму (DQ) и заполнить таблицу, где маркер 1 должен "
                                     "указывать на импульс сброса"),
                      &TfmLAN_1Wire::spbtDeCodeClick);

    table()->setReadOnly();
    // Widths of the number, code and description columns.
    table()->setColumnWidths({28, 28, 281});
    table()->setToolTip(QStringLiteral("Результаты декодирования, двойной щелчок по ячейке переведет маркер 1 на "
                                       "соответствующий элемент (бит) последовательности"));
}

void TfmLAN_1Wire::spbtDeCodeClick() {
    const LogicTrace dq = trace(channel(cbChDQ));
    // Only the second entry selects the thermometer; any other index decodes with no device.
    const auto device = cbDevice->currentIndex() == 1 ? OneWireDevice::Thermometer : OneWireDevice::Unknown;
    std::vector<OneWireRow> rows;
    try {
        rows = OneWireDecode(dq, markerSample(1, dq.period), device, kOneWireRowLimit);
    } catch (const std::exception&) {
        // At a fast enough period the failure is not the sampling refusal, so the old codes and
        // times are dropped together before the error goes on and a double click cannot reach a
        // stale time.
        if (dq.period <= kSlowestPeriodUs) {
            times_.clear();
            results()->clearColumns({1, 2});
        }
        throw;
    }
    // times_ is rebuilt from this decode, one entry per row, in the same order as the table.
    times_.clear();
    for (const OneWireRow& row : rows)
        times_.push_back(row.time);
    // Resizing, clearing and filling happen in one update, so codes of a longer earlier decode do
    // not remain below the new rows.
    results()->update([&] {
        results()->resize(ResultTableRows(rows.size()) - 1);
        results()->clearColumns({1, 2});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            results()->setCell(static_cast<int>(i), 1, QString::fromStdString(OneWireCodeText(rows[i])));
            results()->setCell(static_cast<int>(i), 2, QString::fromStdString(rows[i].description));
        }
    });
}

void TfmLAN_1Wire::cellDoubleClicked(int row, int /*column*/) {
    const auto r = static_cast<std::size_t>(row);
    // Rows past the decoded ones are ignored, and every column of a row leads to the same time.
    if (r < times_.size())
        page_.MoveLANMarkerToTime(channel(cbChDQ), 1, times_[r]);
}

} // namespace tralvex
