/*
 * Drives the UART analyser window and holds the byte-table helpers that the UART and SPI windows
 * share. The constructor builds the channel, baud, data, stop and parity controls and wires the
 * buttons and the table, and options() turns the combo indices into UartOptions for both
 * directions. Decoding reads the RxD trace from marker 1 and the TxD trace from marker 2, fills
 * the BIN/HEX columns and keeps each byte's start time, which a later double click uses to move
 * marker 1. Generating reads the TxD HEX column and hands the resulting pattern to the page.
 */
#include "lan_uart.h"

#include "error_reporter.h"
#include "usb_math.h"
#include "user_error.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tralvex {

namespace {
// A decode keeps at most this many bytes per line and a generation takes at most this many.
constexpr std::size_t kUartByteLimit = 1024;

// Gives two uppercase hex digits, zero padded, so 0x5 shows as "05" and 0xab as "AB".
QString hexText(std::uint8_t v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}
QString binText(std::uint8_t v) {
    return QString::fromStdString(ByteToBin(v, false));
}
} // namespace

void SetByteTableRules(ResultTableView* view) {
    // Odd columns take up to eight binary digits and even ones up to two hex digits. An empty cell
    // opens its editor with all zeros, so the user overtypes a full value instead of starting from
    // nothing.
    const CellRule bin{QRegularExpression(QStringLiteral("[01]{0,8}")), 8, QStringLiteral("00000000")};
    const CellRule hex{QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), 2, QStringLiteral("00")};
    view->setCellRules({{1, bin}, {2, hex}, {3, bin}, {4, hex}});
    // Sets one width per column, number column first; the view scales them to its font.
    view->setColumnWidths({28, 55, 22, 55, 22});
}

void SyncByteRow(ResultTableModel* model, int row, int column) {
    // Odd columns are BIN and each HEX column sits right of its BIN. An edit in column 4 gives
    // binColumn 3, so cells 3 and 4 are both rewritten from the one parsed value.
    const bool bin = column % 2 == 1;
    const int binColumn = bin ? column : column - 1;
    const std::string text = model->cell(row, column).toStdString();
    const auto value = static_cast<std::uint8_t>(bin ? BinToByte(text) : HexToByte(text));
    model->setCell(row, binColumn, binText(value));
    model->setCell(row, binColumn + 1, hexText(value));
}

std::vector<std::uint8_t> HexColumnBytes(const ResultTableModel* model, int column, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    // A cell holding only spaces counts as empty, since the text is trimmed before the check.
    for (int r = 0; static_cast<std::size_t>(r) < model->dataRows() && bytes.size() < limit; ++r) {
        const QString text = model->cell(r, column).trimmed();
        if (text.isEmpty())
            break;
        bytes.push_back(static_cast<std::uint8_t>(HexToByte(text.toStdString())));
    }
    return bytes;
}

TfmLAN_UART::TfmLAN_UART(LogicPageAccess& page, QWidget* parent)
    : AnalyzerWindow(page, QStringLiteral("UART"),
                     {QStringLiteral("  №"), QStringLiteral(" BIN (RxD)"), QStringLiteral("HEX"),
                      QStringLiteral(" BIN (TxD)"), QStringLiteral("HEX")},
                     parent) {
    setObjectName("fmLAN_UART");
    infoBox()->setTitle(QStringLiteral("Временные диаграммы UART"));
    // One frame, a step per bit under its name: start, data 0x59 least significant bit first, parity, stop.
    addPicture("imInfo", {{QStringLiteral("RxD"), {0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1}, {}},
                          {QString(), {}, {"St", "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "P", "Sp"}}});
    cbChRxD = addChannelList("cbChRxD", QStringLiteral("Канал  приема  данных  (RxD)"), QStringLiteral("RXD"));
    cbChTxD = addChannelList("cbChTxD", QStringLiteral("Канал передачи данных (TxD)"), QStringLiteral("TXD"));

    QStringList bauds;
    for (int baud : kUartStandardBauds)
        bauds << QString::number(baud);
    cbBaud = addRateList("cbBaud", bauds, QStringLiteral("9600"), 6,
                         QStringLiteral("Выберите одну из стандартных скоростей обмена или задайте свое значение "
                                        "скорости (300-115200), бод"));
    spbtCalcBaud = new QToolButton(paramBox());
    spbtCalcBaud->setObjectName("spbtCalcBaud");
    spbtCalcBaud->setAutoRaise(true);
    spbtCalcBaud->setText(QStringLiteral("≈"));
    spbtCalcBaud->setToolTip(QStringLiteral("Нажмите для приблизительного расчета скорости обмена на основании "
                                            "данных по каналу RxD"));
    // The estimate button shares one parameter row with the baud box, with zero margins so the row
    // lines up with the other parameters.
    auto* baudRow = new QWidget(paramBox());
    auto* baudLayout = new QHBoxLayout(baudRow);
    baudLayout->setContentsMargins(0, 0, 0, 0);
    baudLayout->addWidget(cbBaud, 1);
    baudLayout->addWidget(spbtCalcBaud);
    addParameter(QStringLiteral("Скорость"), baudRow, QStringLiteral("бод"));

    auto list = [this](const char* name, QStringList items, int index) {
        auto* box = new QComboBox(paramBox());
        box->setObjectName(name);
        box->addItems(items);
        box->setCurrentIndex(index);
        return box;
    };
    // The value for each index is set in options(): index 3 of the data bits gives 8 because the
    // index is offset by 5.
    cbDataBit = list("cbDataBit", {"5", "6", "7", "8"}, 3);
    cbStopBit = list("cbStopBit", {"1", "2"}, 0);
    cbCRCBit = list("cbCRCBit", {QStringLiteral("Нет"), QStringLiteral("Чет"), QStringLiteral("Нечет")}, 0);
    addParameter(QStringLiteral("Бит данных"), cbDataBit);
    addParameter(QStringLiteral("Стоп биты"), cbStopBit);
    addParameter(QStringLiteral("Четность"), cbCRCBit);
    // Two stop bits and a parity bit exclude each other, so a frame holds at most 11 bits.
    connect(cbStopBit, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i == 1)
            cbCRCBit->setCurrentIndex(0);
    });
    // Each handler only resets the other box to index 0, and a change to index 0 makes neither
    // handler act, so the pair cannot bounce back and forth.
    connect(cbCRCBit, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i != 0)
            cbStopBit->setCurrentIndex(0);
    });

    addCommandButtons(
        QStringLiteral("Декодировать временные диаграммы (RxD и TxD) и заполнить таблицу, где маркер 1 должен "
                       "указывать на начало стартового бита RxD, а маркер 2 - на начало стартового бита TxD"),
        &TfmLAN_UART::spbtDeCodeClick,
        QStringLiteral("Преобразовать данные (TxD) из таблицы в соответствующую временную диаграмму, маркер 1 "
                       "определяет начало диаграммы"),
        &TfmLAN_UART::spbtCodeClick);
    connectGuarded(spbtCalcBaud, &QToolButton::clicked, this, &TfmLAN_UART::spbtCalcBaudClick);

    results()->setEditableColumns({1, 2, 3, 4});
    SetByteTableRules(table());
    table()->setToolTip(QStringLiteral("Результаты декодирования, двойной щелчок по ячейке RxD (TxD) переведет "
                                       "маркер 1 в начало соответствующего байта"));
    // Enter in an edited cell normalises its row, rewriting the partner BIN or HEX cell from the
    // typed value.
    connectGuarded(table(), &ResultTableView::enterPressed, this, &TfmLAN_UART::SyncResultRow);
}

UartOptions TfmLAN_UART::options() const {
    UartOptions o;
    o.dataBits = cbDataBit->currentIndex() + 5;
    o.stopBits = cbStopBit->currentIndex() + 1;
    // The parity is cast straight from the list index, so the items' order Нет, Чет, Нечет is
    // taken as the values 0, 1 and 2.
    o.parity = static_cast<UartParity>(cbCRCBit->currentIndex());
    return o;
}

void TfmLAN_UART::writeLine(int binColumn, const std::vector<UartByte>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        results()->setCell(static_cast<int>(i), binColumn, binText(bytes[i].value));
        results()->setCell(static_cast<int>(i), binColumn + 1, hexText(bytes[i].value));
    }
}

void TfmLAN_UART::spbtDeCodeClick() {
    const std::string baudText = cbBaud->currentText().toStdString();
    int baud = 0;
    focusOnRateError(
        cbBaud, [&] { baud = ParseUartBaud(baudText); }, [&] { ParseUartBaud(baudText); });
    commitTable();
    // The old times are dropped before decoding, so a double click never lands on a byte from an
    // earlier decode.
    rxTimes_.clear();
    txTimes_.clear();

    const UartOptions o = options();
    const int rxChannel = channel(cbChRxD);
    const int txChannel = channel(cbChTxD);
    const LogicTrace rx = trace(rxChannel);
    const LogicTrace tx = trace(txChannel);
    // Each line starts at its own marker, RxD at marker 1 and TxD at marker 2, and keeps at most
    // 1024 bytes.
    const UartLine rxLine = UartDecodeLine(rx, baud, markerSample(1, rx.period), o, "RxD", kUartByteLimit);
    const UartLine txLine = UartDecodeLine(tx, baud, markerSample(2, tx.period), o, "TxD", kUartByteLimit);
    for (const UartByte& b : rxLine.bytes)
        rxTimes_.push_back(b.time);
    for (const UartByte& b : txLine.bytes)
        txTimes_.push_back(b.time);

    // The table is filled in one batch, so the views reset once. All four byte columns are emptied
    // first, and the row count is set from the longer line's byte count.
    results()->update([&] {
        results()->clearColumns({1, 2, 3, 4});
        results()->resize(ResultTableRows(std::max(rxLine.bytes.size(), txLine.bytes.size())) - 1);
        writeLine(1, rxLine.bytes);
        writeLine(3, txLine.bytes);
    });

    // Decode errors are raised only after the table and the times are filled, so whatever was
    // decoded before a failure stays visible and clickable. When both lines fail, the two messages
    // are joined by a line break.
    std::string errors = rxLine.error;
    if (!txLine.error.empty())
        errors += (errors.empty() ? "" : "\r\n") + txLine.error;
    if (!errors.empty())
        throw UserError(errors);
}

void TfmLAN_UART::spbtCodeClick() {
    commitTable();
    // Only the TxD HEX column feeds the generator, read from row 0 down to the first blank cell.
    const std::vector<std::uint8_t> bytes = HexColumnBytes(results(), 4, kUartByteLimit);
    const std::string baudText = cbBaud->currentText().toStdString();
    const LogicBuffers buffers = page_.buffers();
    UartEncoded encoded;
    focusOnRateError(
        cbBaud,
        [&] {
            encoded = UartEncode({buffers.busBIsGenerator, channel(cbChTxD), baudText, bytes, options(),
                                  buffers.generatorPeriod, page_.markerTime(1)});
        },
        [&] { ParseUartBaud(baudText); });
    // The generated byte times replace the decoded TxD times, so a double click on a TxD row then
    // goes to the generated byte. This assignment happens only after UartEncode has returned.
    txTimes_ = encoded.byteTimes;
    applyPattern(encoded.pattern);
}

void TfmLAN_UART::spbtCalcBaudClick() {
    // The estimate is written as the combo's text, so the next decode or generation parses it like
    // a typed rate.
    const int baud = UartEstimateBaud(trace(channel(cbChRxD)), cbChRxD->currentText().toStdString());
    cbBaud->setCurrentText(QString::number(baud));
}

void TfmLAN_UART::cellDoubleClicked(int row, int column) {
    const auto r = static_cast<std::size_t>(row);
    // Columns 0 to 2 pick the RxD byte and columns 3 to 4 pick the TxD byte; rows past the last
    // decoded byte do nothing. In both cases marker 1 is the marker that moves.
    if (column <= 2 && r < rxTimes_.size())
        page_.MoveLANMarkerToTime(channel(cbChRxD), 1, rxTimes_[r]);
    else if (column >= 3 && r < txTimes_.size())
        page_.MoveLANMarkerToTime(channel(cbChTxD), 1, txTimes_[r]);
}

void TfmLAN_UART::SyncResultRow(int row, int column) {
    SyncByteRow(results(), row, column);
}

} // namespace tralvex
