/*
 * Sets up the SPI analyser window, whose table holds one byte pair per row, MISO and MOSI, each in
 * binary and in hex. The polarity, phase and order lists feed options(), which decoding, encoding
 * and the example pictures share; any change to them redraws the pictures. Decoding reads the SCK,
 * MISO and MOSI traces from marker 1, and encoding turns the MOSI hex column into SCK and MOSI
 * levels of the generator pattern. Start times are kept per column, so a double click moves marker
 * 1 to the start of the byte on that line.
 */
#include "lan_spi.h"

#include "error_reporter.h"
#include "lan_uart.h"
#include "timing_picture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tralvex {

namespace {
// The most bytes one decode or encode handles.
constexpr std::size_t kSpiByteLimit = 1025;
}

TfmLAN_SPI::TfmLAN_SPI(LogicPageAccess& page, QWidget* parent)
    : AnalyzerWindow(page, QStringLiteral("SPI"),
                     {QStringLiteral("  №"), QStringLiteral("BIN(MISO)"), QStringLiteral("HEX"),
                      QStringLiteral("BIN(MOSI)"), QStringLiteral("HEX")},
                     parent) {
    setObjectName("fmLAN_SPI");
    infoBox()->setTitle(QStringLiteral("Временные диаграммы SPI"));
    imInfoSCK = addPicture("imInfoSCK", {});
    imInfoData = addPicture("imInfoData", {});
    cbChSCK = addChannelList("cbChSCK", QStringLiteral("Канал синхронизации (SCK)"), QStringLiteral("SCK"));
    cbChMISO = addChannelList("cbChMISO", QStringLiteral("Канал приема (MISO)"), QStringLiteral("MISO"));
    cbChMOSI = addChannelList("cbChMOSI", QStringLiteral("Канал передачи (MOSI)"), QStringLiteral("MOSI"));
    edBaud = new QLineEdit(QStringLiteral("100"), paramBox());
    edBaud->setObjectName("edBaud");
    // Three digits of kHz are enough for the 5 to 500 kHz range named in the hint.
    edBaud->setMaxLength(3);
    edBaud->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edBaud));
    edBaud->setToolTip(
        QStringLiteral("Задайте тактовую частоту (5-500 кГц), необходимо только для генерации временных диаграмм"));
    addParameter(QStringLiteral("Тактовая частота"), edBaud, QStringLiteral("кГц"));
    auto list = [this](const char* name, QStringList items) {
        auto* box = new QComboBox(paramBox());
        box->setObjectName(name);
        box->addItems(items);
        // A change in any mode list redraws the example pictures.
        connect(box, &QComboBox::currentIndexChanged, this, &TfmLAN_SPI::showPictures);
        return box;
    };
    cbPolarity = list("cbPolarity", {QStringLiteral("низко"), QStringLiteral("высоко")});
    cbPhase = list("cbPhase", {QStringLiteral("1-й фронт SCK"), QStringLiteral("2-й фронт SCK")});
    cbOrder = list("cbOrder", {QStringLiteral("MSB"), QStringLiteral("LSB")});
    addParameter(QStringLiteral("Полярность SCK"), cbPolarity);
    addParameter(QStringLiteral("Фаза SCK"), cbPhase);
    addParameter(QStringLiteral("Порядок данных"), cbOrder);

    addCommandButtons(QStringLiteral("Декодировать временные диаграммы (MISO и MOSI) и заполнить таблицу, где "
                                     "маркер 1 должен указывать на начало байта"),
                      &TfmLAN_SPI::spbtDeCodeClick,
                      QStringLiteral("Преобразовать данные (MOSI) из таблицы в соответствующую временную диаграмму, "
                                     "маркер 1 определяет начало диаграммы"),
                      &TfmLAN_SPI::spbtCodeClick);

    results()->setEditableColumns({1, 2, 3, 4});
    SetByteTableRules(table());
    table()->setToolTip(QStringLiteral("Результаты декодирования, двойной щелчок по ячейке MISO (MOSI) переведет "
                                       "маркер 1 в начало соответствующего байта"));
    connectGuarded(table(), &ResultTableView::enterPressed, this,
                   [this](int row, int column) { SyncByteRow(results(), row, column); });
    // The pictures are drawn once here, as no index change has happened yet.
    showPictures();
}

SpiOptions TfmLAN_SPI::options() const {
    // Index 0 of the polarity list idles low and 1 high, index 0 of the phase list is the first
    // SCK edge, and index 1 of the order list is LSB first.
    return {cbPolarity->currentIndex(), cbPhase->currentIndex(), cbOrder->currentIndex() == 1};
}

void TfmLAN_SPI::showPictures() {
    const SpiOptions o = options();
    // Two bytes' worth of half steps of one byte show the clock and the bit order of the mode.
    const std::uint8_t byte = 0x96;
    const SpiSteps steps = SpiHalfSteps(std::span<const std::uint8_t>(&byte, 1), o);
    // The clock trace starts and ends at the idle level of the chosen polarity.
    const int idle = o.polarity;
    std::vector<std::uint8_t> sck{static_cast<std::uint8_t>(idle)};
    sck.insert(sck.end(), steps.sck.begin(), steps.sck.end());
    sck.push_back(static_cast<std::uint8_t>(idle));
    imInfoSCK->setTraces({{QStringLiteral("SCK"), sck, {}}});
    QStringList bits;
    for (int i = 0; i < 8; ++i)
        bits << QStringLiteral("D%1").arg(o.lsbFirst ? i : 7 - i);
    // The data trace has no levels, only the bit labels.
    imInfoData->setTraces({{QStringLiteral("DATA"), {}, bits}});
}

void TfmLAN_SPI::spbtDeCodeClick() {
    commitTable();
    const LogicTrace sck = trace(channel(cbChSCK));
    const LogicTrace miso = trace(channel(cbChMISO));
    const LogicTrace mosi = trace(channel(cbChMOSI));
    const std::vector<SpiByte> bytes =
        SpiDecode(sck, miso, mosi, markerSample(1, sck.period), options(), kSpiByteLimit);
    misoTimes_.clear();
    for (const SpiByte& b : bytes)
        misoTimes_.push_back(b.time);
    // Both bytes of a pair start at the same time, so the MOSI times are a copy of the MISO ones.
    mosiTimes_ = misoTimes_;
    results()->update([&] {
        results()->resize(ResultTableRows(bytes.size()) - 1);
        results()->clearColumns({1, 2, 3, 4});
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const int r = static_cast<int>(i);
            // Each byte is written as two upper-case hex digits, 0x0a as "0A".
            results()->setCell(r, 2, QStringLiteral("%1").arg(bytes[i].miso, 2, 16, QLatin1Char('0')).toUpper());
            results()->setCell(r, 4, QStringLiteral("%1").arg(bytes[i].mosi, 2, 16, QLatin1Char('0')).toUpper());
            // The hex cell is passed as the one just edited, as after Enter, so the row's binary
            // cell follows it.
            SyncByteRow(results(), r, 2);
            SyncByteRow(results(), r, 4);
        }
    });
}

void TfmLAN_SPI::spbtCodeClick() {
    commitTable();
    // Only the MOSI hex column is read for encoding.
    const std::vector<std::uint8_t> bytes = HexColumnBytes(results(), 4, kSpiByteLimit);
    const std::string clock = edBaud->text().toStdString();
    const LogicBuffers buffers = page_.buffers();
    SpiEncoded encoded;
    focusOnRateError(
        edBaud,
        [&] {
            encoded = SpiEncode({buffers.busBIsGenerator, channel(cbChMOSI), channel(cbChSCK), clock, bytes, options(),
                                 buffers.generatorPeriod, page_.markerTime(1)});
        },
        [&] {
            // The check uses fixed bus, channels, period and marker with no bytes, so its error
            // comes from the clock text.
            SpiEncode({true, 8, 9, clock, {}, {}, 1.0, 0.0});
        });
    // Only the MOSI times take the new byte starts; the MISO times stay from the last decode.
    mosiTimes_ = encoded.byteTimes;
    applyPattern(encoded.pattern);
}

void TfmLAN_SPI::cellDoubleClicked(int row, int column) {
    const auto r = static_cast<std::size_t>(row);
    // Columns 1 and 2 belong to MISO and columns 3 and 4 to MOSI; each moves marker 1 to its own
    // line's byte start.
    if (column <= 2 && r < misoTimes_.size())
        page_.MoveLANMarkerToTime(channel(cbChMISO), 1, misoTimes_[r]);
    else if (column >= 3 && r < mosiTimes_.size())
        page_.MoveLANMarkerToTime(channel(cbChMOSI), 1, mosiTimes_[r]);
}

} // namespace tralvex
