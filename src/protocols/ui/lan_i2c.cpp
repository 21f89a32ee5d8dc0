/*
 * Sets up the I2C analyser window, fills its table from I2cDecode and turns the table back into a
 * waveform with I2cEncode. Both commands commit the cell being typed first, then keep rows_ with
 * the times of every cell and rowCount_ for the rows shown, which cellDoubleClicked uses to move
 * marker 1. Encoding reads messages from the table, writes the encoder's rows back through
 * writeRows and applies its pattern to the generator; a rate error focuses the rate list. Pressing
 * Enter in a cell rewrites it in a standard form.
 */
#include "lan_i2c.h"

#include "error_reporter.h"
#include "usb_math.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tralvex {

namespace {
// The most rows one decode or encode handles.
constexpr std::size_t kI2cRowLimit = 1025;
// Table columns for the address, R/W and data cells; column 1 is the start, 4 and 6 the
// acknowledges and 7 the stop.
constexpr int kAddress = 2, kDirection = 3, kData = 5;
} // namespace

TfmLAN_I2C::TfmLAN_I2C(LogicPageAccess& page, QWidget* parent)
    : AnalyzerWindow(page, QStringLiteral("I2C"),
                     {QStringLiteral("  №"), QStringLiteral("    Старт"), QStringLiteral("    Адрес"),
                      QStringLiteral("R/W"), QStringLiteral(" ACK"), QStringLiteral("  Данные"), QStringLiteral(" ACK"),
                      QStringLiteral("    Стоп")},
                     parent) {
    setObjectName("fmLAN_I2C");
    infoBox()->setTitle(QStringLiteral("Временные диаграммы I2C"));
    // A start, two bits and a stop.
    addPicture("imInfo", {{QStringLiteral("SCL"), {1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1}, {}},
                          {QStringLiteral("SDA"), {1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1}, {}}});
    cbChSCL = addChannelList("cbChSCL", QStringLiteral("Канал синхронизации (SCL)"), QStringLiteral("SCL"));
    cbChSDA = addChannelList("cbChSDA", QStringLiteral("Канал данных (SDA)"), QStringLiteral("SDA"));
    cbBaud = addRateList("cbBaud", {QStringLiteral("100"), QStringLiteral("400")}, QStringLiteral("100"), 3,
                         QStringLiteral("Выберите скорость обмена 100 кбит/с, 400 кбит/с (быстрый режим) или задайте "
                                        "свое значение скорости (10-400 кбит/с)"));
    addParameter(QStringLiteral("Скорость передачи"), cbBaud, QStringLiteral("кбит/с"));

    addCommandButtons(QStringLiteral("Декодировать временные диаграммы (SCL и SDA) и заполнить таблицу, где маркер 1 "
                                     "должен указывать на сигнал старта"),
                      &TfmLAN_I2C::spbtDeCodeClick,
                      QStringLiteral("Преобразовать данные из таблицы (адрес, R/W, данные) во временную диаграмму, "
                                     "маркер 1 определяет начало диаграммы"),
                      &TfmLAN_I2C::spbtCodeClick);

    results()->setEditableColumns({1, 2, 3, 4, 5, 6, 7});
    // The address takes up to 7 binary digits, the direction one R or W in either case, and the
    // data up to 8 binary digits.
    table()->setCellRules({{kAddress, {QRegularExpression(QStringLiteral("[01]{0,7}")), 7, QStringLiteral("0000000")}},
                           {kDirection, {QRegularExpression(QStringLiteral("[RWrw]?")), 1, QStringLiteral("W")}},
                           {kData, {QRegularExpression(QStringLiteral("[01]{0,8}")), 8, QStringLiteral("00000000")}}});
    table()->setColumnWidths({28, 55, 55, 28, 28, 55, 28, 55});
    table()->setToolTip(QStringLiteral("Результаты декодирования, двойной щелчок по ячейке переведет маркер 1 на "
                                       "соответствующий элемент (бит) последовательности"));
    // Enter rewrites the cell just edited into its standard form.
    connectGuarded(table(), &ResultTableView::enterPressed, this, &TfmLAN_I2C::normaliseCell);
}

void TfmLAN_I2C::writeRows(const std::vector<I2cRow>& rows) {
    // Every one of columns 1 to 7 is written, so cells with no content in a row are overwritten
    // too.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 1; c <= 7; ++c)
            results()->setCell(static_cast<int>(r), c, QString::fromStdString(I2cCellText(rows[r], c)));
}

void TfmLAN_I2C::spbtDeCodeClick() {
    commitTable();
    // Clearing before the decode means that if I2cDecode throws, no old rows or cell texts remain
    // for a double click to act on.
    rows_.clear();
    rowCount_ = 0;
    results()->clearColumns({1, 2, 3, 4, 5, 6, 7});
    const LogicTrace scl = trace(channel(cbChSCL));
    LogicTrace sda = trace(channel(cbChSDA));
    // Both lines are read at the clock's sample index.
    sda.period = scl.period;
    I2cDecoded decoded = I2cDecode(scl, sda, markerSample(1, scl.period), kI2cRowLimit);
    rows_ = std::move(decoded.rows);
    rowCount_ = decoded.rowCount;
    results()->update([&] {
        // The table is sized from the decoder's row count, which can differ from the number of
        // rows with cell times.
        results()->resize(ResultTableRows(rowCount_) - 1);
        writeRows(rows_);
    });
}

std::vector<I2cMessage> TfmLAN_I2C::messages() {
    std::vector<I2cMessage> out;
    QString address = QStringLiteral("0000000");
    QString direction = QStringLiteral("W");
    // Reading stops at the first row whose data cell is blank or once the row limit is reached.
    for (int r = 0; static_cast<std::size_t>(r) < results()->dataRows() && out.size() < kI2cRowLimit; ++r) {
        const QString data = results()->cell(r, kData).trimmed();
        if (data.isEmpty())
            break;
        // A blank address or direction keeps the value of the row above.
        if (!results()->cell(r, kAddress).trimmed().isEmpty())
            address = results()->cell(r, kAddress);
        if (!results()->cell(r, kDirection).trimmed().isEmpty())
            direction = results()->cell(r, kDirection);
        I2cMessage m;
        // Only the low 7 bits form the address: "1010000" gives 0x50.
        m.address = static_cast<std::uint8_t>(BinToByte(address.toStdString()) & 0x7F);
        // Any text other than W after trimming and upper-casing means a read, so "r" reads and "w"
        // writes.
        m.read = direction.trimmed().toUpper() != QStringLiteral("W");
        m.data = static_cast<std::uint8_t>(BinToByte(data.toStdString()));
        out.push_back(m);
    }
    return out;
}

void TfmLAN_I2C::spbtCodeClick() {
    commitTable();
    const std::vector<I2cMessage> list = messages();
    const std::string rate = cbBaud->currentText().toStdString();
    const LogicBuffers buffers = page_.buffers();
    I2cEncoded encoded;
    // Both calls throw or return; the error always reaches the user, and cbBaud is focused only
    // when the two texts match.
    focusOnRateError(
        cbBaud,
        [&] {
            encoded = I2cEncode({buffers.busBIsGenerator, channel(cbChSDA), channel(cbChSCL), rate, list,
                                 buffers.generatorPeriod, page_.markerTime(1)});
        },
        [&] {
            // The check uses fixed bus, channels, period and marker with no messages, so its error
            // comes from the rate text and not from the chosen channels.
            I2cEncode({true, 8, 9, rate, {}, 1.0, 0.0});
        });
    rows_ = std::move(encoded.rows);
    // After encoding, every produced row counts as shown.
    rowCount_ = rows_.size();
    results()->update([&] { writeRows(rows_); });
    applyPattern(encoded.pattern);
}

void TfmLAN_I2C::cellDoubleClicked(int row, int column) {
    const auto r = static_cast<std::size_t>(row);
    // Rows past either count and columns outside 1 to 7 have no time.
    if (r >= rowCount_ || r >= rows_.size() || column < 1 || column > 7)
        return;
    // Column 1 is times[0], so a column maps to times[column - 1].
    const double t = rows_[r].times[static_cast<std::size_t>(column - 1)];
    // A negative time marks a cell with nothing in it.
    if (t >= 0)
        page_.MoveLANMarkerToTime(channel(cbChSDA), 1, t);
}

void TfmLAN_I2C::normaliseCell(int row, int column) {
    const std::string text = results()->cell(row, column).toStdString();
    // The typed digits are parsed and printed again in binary, so any shorter entry comes back
    // padded; the address keeps the rightmost 7 digits and the direction is only upper-cased, "w"
    // becoming "W".
    const auto bits = QString::fromStdString(ByteToBin(static_cast<std::uint8_t>(BinToByte(text)), false));
    if (column == kAddress)
        results()->setCell(row, column, bits.right(7));
    else if (column == kDirection)
        results()->setCell(row, column, results()->cell(row, column).toUpper());
    else if (column == kData)
        results()->setCell(row, column, bits);
}

} // namespace tralvex
