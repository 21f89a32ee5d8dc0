#pragma once
// The SPI analyser: decodes MISO and MOSI clocked by SCK from marker 1 into the byte table, and
// turns the bytes typed into the MOSI column into MOSI and SCK waveforms of the generator pattern.

#include "analyzer_window.h"
#include "spi.h"

#include <vector>

class QComboBox;
class QLineEdit;

namespace tralvex {

class TfmLAN_SPI : public AnalyzerWindow {
    Q_OBJECT

public:
    explicit TfmLAN_SPI(LogicPageAccess& page, QWidget* parent = nullptr);

    void spbtDeCodeClick();
    void spbtCodeClick();

    std::size_t MisoByteCount() const { return misoTimes_.size(); }
    std::size_t MosiByteCount() const { return mosiTimes_.size(); }

protected:
    void cellDoubleClicked(int row, int column) override;

private:
    SpiOptions options() const;
    void showPictures();

    QComboBox* cbChSCK = nullptr;
    QComboBox* cbChMISO = nullptr;
    QComboBox* cbChMOSI = nullptr;
    QLineEdit* edBaud = nullptr;
    QComboBox* cbPolarity = nullptr;
    QComboBox* cbPhase = nullptr;
    QComboBox* cbOrder = nullptr;
    TimingPicture* imInfoSCK = nullptr;
    TimingPicture* imInfoData = nullptr;
    std::vector<double> misoTimes_;
    std::vector<double> mosiTimes_;
};

} // namespace tralvex
