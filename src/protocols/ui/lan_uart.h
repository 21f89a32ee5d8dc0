#pragma once
// The UART analyser: decodes the RxD and TxD lines under markers 1 and 2 into the table, estimates
// the RxD baud rate, and turns the bytes typed into the TxD column into a waveform of the
// generator pattern starting at marker 1.

#include "analyzer_window.h"
#include "uart.h"

#include <vector>

class QComboBox;
class QPushButton;
class QToolButton;

namespace tralvex {

class TfmLAN_UART : public AnalyzerWindow {
    Q_OBJECT

public:
    explicit TfmLAN_UART(LogicPageAccess& page, QWidget* parent = nullptr);

    void spbtDeCodeClick();
    void spbtCodeClick();
    void spbtCalcBaudClick();

    std::size_t RxByteCount() const { return rxTimes_.size(); }
    std::size_t TxByteCount() const { return txTimes_.size(); }

protected:
    void cellDoubleClicked(int row, int column) override;

private:
    UartOptions options() const;
    // Writes a line's bytes into its BIN and HEX columns, emptying them first.
    void writeLine(int binColumn, const std::vector<UartByte>& bytes);
    void SyncResultRow(int row, int column);

    QComboBox* cbChRxD = nullptr;
    QComboBox* cbChTxD = nullptr;
    QComboBox* cbBaud = nullptr;
    QToolButton* spbtCalcBaud = nullptr;
    QComboBox* cbDataBit = nullptr;
    QComboBox* cbStopBit = nullptr;
    QComboBox* cbCRCBit = nullptr;
    std::vector<double> rxTimes_; // µs, one per row of the RxD columns
    std::vector<double> txTimes_; // µs, one per row of the TxD columns (decoded or generated)
};

// Typing rules and normalising of the byte tables (BIN in odd columns, HEX to their right) that
// the UART and SPI windows share.
void SetByteTableRules(ResultTableView* view);
void SyncByteRow(ResultTableModel* model, int row, int column);
// The bytes of a HEX column from row 0 down to the first empty cell, at most limit.
std::vector<std::uint8_t> HexColumnBytes(const ResultTableModel* model, int column, std::size_t limit);

} // namespace tralvex
