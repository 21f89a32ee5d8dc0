#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tralvex {

// Channel colours as settings and setup files keep them: 0x00BBGGRR for plain colours; values
// with the top bit set name system colours, shown as the palette's text colour.
QColor colourFromSetting(std::int32_t value);
std::int32_t settingFromColour(const QColor& colour);

// The dialog that edits one logic channel's name and colour (TfmLANSetup, "Задание параметров
// канала"): a name field, a colour box of named colours with "Другой…" for any other, and a
// preview of the name and a sample waveform in the chosen colour.
class TfmLANSetup : public QDialog {
    Q_OBJECT

public:
    explicit TfmLANSetup(QWidget* parent = nullptr);

    // Shows the dialog modally with a channel's name and colour; on OK they hold the new values.
    bool edit(QString& name, std::int32_t& colour);

    // The values the dialog shows now (tests set them before accepting).
    void setValues(const QString& name, std::int32_t colour);
    QString name() const;
    std::int32_t colour() const;

public slots:
    // The preview follows the name and the colour.
    void TfmLANSetup_FormShow();

private:
    void selectColour(const QColor& colour);
    void colourChosen(int index);

    QLineEdit* edName;
    QComboBox* clboxColor;
    QLabel* lbName;
    QWidget* pnboxLine;
    QPushButton* btOK;
    QPushButton* btCancel;
    QColor current_;
};

} // namespace tralvex
