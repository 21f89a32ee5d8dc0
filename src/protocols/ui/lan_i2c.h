#pragma once
// The I2C analyser: decodes SCL and SDA from marker 1 into one table row per data byte with the
// start, address, direction, acknowledges and stop where they occur, and turns rows of address,
// direction and data back into SCL and SDA waveforms of the generator pattern.

#include "analyzer_window.h"
#include "i2c.h"

#include <vector>

class QComboBox;

namespace tralvex {

class TfmLAN_I2C : public AnalyzerWindow {
    Q_OBJECT

public:
    explicit TfmLAN_I2C(LogicPageAccess& page, QWidget* parent = nullptr);

    void spbtDeCodeClick();
    void spbtCodeClick();

    std::size_t I2CRowCount() const { return rowCount_; }

protected:
    void cellDoubleClicked(int row, int column) override;

private:
    // The rows to generate, from row 0 while the data cell is filled; an empty address or
    // direction repeats the row above ("0000000" and "W" on the first row).
    std::vector<I2cMessage> messages();
    void writeRows(const std::vector<I2cRow>& rows);
    void normaliseCell(int row, int column);

    QComboBox* cbChSCL = nullptr;
    QComboBox* cbChSDA = nullptr;
    QComboBox* cbBaud = nullptr;
    std::vector<I2cRow> rows_; // the times of the cells, −1 where a cell has none
    std::size_t rowCount_ = 0;
};

} // namespace tralvex
