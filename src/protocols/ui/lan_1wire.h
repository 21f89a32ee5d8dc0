#pragma once
// The 1-Wire analyser: decodes the DQ line from marker 1 into a read-only table of reset pulses,
// presence pulses and bytes, naming the commands of the chosen device family.

#include "analyzer_window.h"
#include "one_wire.h"

#include <vector>

class QComboBox;

namespace tralvex {

class TfmLAN_1Wire : public AnalyzerWindow {
    Q_OBJECT

public:
    explicit TfmLAN_1Wire(LogicPageAccess& page, QWidget* parent = nullptr);

    void spbtDeCodeClick();

    std::size_t OneWireRowCount() const { return times_.size(); }

protected:
    void cellDoubleClicked(int row, int column) override;

private:
    QComboBox* cbChDQ = nullptr;
    QComboBox* cbDevice = nullptr;
    std::vector<double> times_; // µs, one per table row
};

} // namespace tralvex
