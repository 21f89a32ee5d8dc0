/*
 * Builds the dialog for a channel's name and colour, and converts colours to and from their stored
 * 32-bit form. The combo box holds named swatches, unnamed colours added on demand, and a last
 * entry that opens a colour picker. Every path ends in selectColour, which stores current_,
 * selects the matching entry and refreshes the preview label and waveform through
 * TfmLANSetup_FormShow. edit loads the values, centres the dialog on the parent window, runs it
 * modally and writes back only on OK.
 */
#include "lan_setup.h"
#include "error_reporter.h"

#include "speed_button.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tralvex {

namespace {

struct NamedColour {
    const char* name;
    QRgb rgb;
};
// The standard and extended colours the box offers by name.
constexpr NamedColour kColours[] = {
    {"Черный", 0x000000},      {"Темно-красный", 0x800000}, {"Зеленый", 0x008000},      {"Оливковый", 0x808000},
    {"Темно-синий", 0x000080}, {"Пурпурный", 0x800080},     {"Сине-зеленый", 0x008080}, {"Серый", 0x808080},
    {"Серебристый", 0xC0C0C0}, {"Красный", 0xFF0000},       {"Лайм", 0x00FF00},         {"Желтый", 0xFFFF00},
    {"Синий", 0x0000FF},       {"Фуксия", 0xFF00FF},        {"Голубой", 0x00FFFF},      {"Белый", 0xFFFFFF},
    {"Мятный", 0xC0DCC0},      {"Небесный", 0xA6CAF0},      {"Кремовый", 0xFFFBF0},     {"Средне-серый", 0xA0A0A4},
};
const QString kOtherColour = QStringLiteral("Другой…");

// The sample waveform: low with high pulses, in the 130 x 20 box.
class WaveformPreview : public QWidget {
public:
    // The fixed size matches the 130 x 20 coordinates of the polyline drawn in paintEvent.
    WaveformPreview(QWidget* parent, const QColor& colour) : QWidget(parent), colour_(colour) { setFixedSize(130, 20); }
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        static constexpr QPoint kLine[] = {{5, 18},  {10, 18},  {10, 2},  {20, 2},  {20, 18},  {60, 18},
                                           {60, 2},  {65, 2},   {65, 18}, {70, 18}, {70, 2},   {80, 2},
                                           {80, 18}, {100, 18}, {100, 2}, {120, 2}, {120, 18}, {125, 18}};
        QPainter painter(this);
        painter.setPen(colour_);
        painter.drawPolyline(kLine, static_cast<int>(std::size(kLine)));
    }

private:
    QColor colour_;
};

} // namespace

QColor colourFromSetting(std::int32_t value) {
    if (value < 0)
        return QPalette().color(QPalette::WindowText);
    const auto v = static_cast<std::uint32_t>(value);
    // The low byte is red, then green, then blue, so a setting of 0x0000FF gives pure red. This is
    // the reverse of the QRgb order used in kColours.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF));
}

std::int32_t settingFromColour(const QColor& colour) {
    // The inverse of colourFromSetting, with alpha dropped. The top bit is never set, so a stored
    // colour never reads back as a system colour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(colour.red()) |
                                     static_cast<std::uint32_t>(colour.green()) << 8 |
                                     static_cast<std::uint32_t>(colour.blue()) << 16);
}

TfmLANSetup::TfmLANSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmLANSetup"));
    setWindowTitle(QStringLiteral("Задание параметров канала"));

    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    setHint(edName, QStringLiteral("Введите название канала"));
    clboxColor = new QComboBox(this);
    clboxColor->setObjectName(QStringLiteral("clboxColor"));
    setHint(clboxColor, QStringLiteral("Выберите цвет канала"));
    for (const NamedColour& c : kColours) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor(c.rgb));
        // Each named entry carries its QColor as item data, which findData in selectColour matches
        // against.
        clboxColor->addItem(QIcon(swatch), QString::fromUtf8(c.name), QColor(c.rgb));
    }
    // The picker entry has no data and is recognised by its text in colourChosen.
    clboxColor->addItem(kOtherColour);

    auto* preview = new QGroupBox(QStringLiteral("Просмотр"), this);
    lbName = new QLabel(preview);
    lbName->setObjectName(QStringLiteral("lbName"));
    // current_ still holds its default value here; setValues or a later choice repaints the
    // preview through setColour.
    auto* line = new WaveformPreview(preview, current_);
    line->setObjectName(QStringLiteral("pnboxLine"));
    pnboxLine = line;
    auto* pl = new QHBoxLayout(preview);
    pl->addWidget(lbName, 1);
    pl->addWidget(pnboxLine);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connectGuarded(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Название канала:"), this), 0, 0);
    grid->addWidget(edName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Цвет канала:"), this), 1, 0);
    grid->addWidget(clboxColor, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(preview);
    column->addLayout(buttons);
    // The fixed-size constraint holds the dialog at its layout's size hint, so it cannot be
    // resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Every edit of the name refreshes the preview label.
    connectGuarded(edName, &QLineEdit::textChanged, this, &TfmLANSetup::TfmLANSetup_FormShow);
    // activated fires only on a user choice, including re-picking the current entry, so 'Другой…'
    // opens the picker each time. The setCurrentIndex call in selectColour does not emit it.
    connectGuarded(clboxColor, &QComboBox::activated, this, &TfmLANSetup::colourChosen);
}

void TfmLANSetup::setValues(const QString& name, std::int32_t colour) {
    edName->setText(name);
    selectColour(colourFromSetting(colour));
}

QString TfmLANSetup::name() const {
    return edName->text();
}

std::int32_t TfmLANSetup::colour() const {
    return settingFromColour(current_);
}

bool TfmLANSetup::edit(QString& name, std::int32_t& colour) {
    setValues(name, colour);
    // Centres the dialog on the parent's top-level window, using the dialog's current rect.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    if (exec() != QDialog::Accepted)
        return false;
    name = this->name();
    colour = this->colour();
    return true;
}

void TfmLANSetup::selectColour(const QColor& colour) {
    current_ = colour;
    // A colour equal to a named one reuses that named entry.
    int index = clboxColor->findData(colour);
    if (index < 0) {
        // A colour of no name gets its own entry before "Другой…".
        index = clboxColor->count() - 1;
        QPixmap swatch(12, 12);
        swatch.fill(colour);
        clboxColor->insertItem(index, QIcon(swatch), colour.name(), colour);
    }
    clboxColor->setCurrentIndex(index);
    TfmLANSetup_FormShow();
}

void TfmLANSetup::colourChosen(int index) {
    if (clboxColor->itemText(index) == kOtherColour) {
        const QColor chosen = QColorDialog::getColor(current_, this, QStringLiteral("Цвет канала"));
        // A cancelled picker returns an invalid colour. Reselecting current_ then also moves the
        // selection off 'Другой…' and back to the current colour.
        selectColour(chosen.isValid() ? chosen : current_);
        return;
    }
    selectColour(clboxColor->itemData(index).value<QColor>());
}

void TfmLANSetup::TfmLANSetup_FormShow() {
    lbName->setText(edName->text());
    QPalette p = lbName->palette();
    p.setColor(QPalette::WindowText, current_);
    lbName->setPalette(p);
    // pnboxLine is the WaveformPreview created in the constructor, so the cast holds.
    static_cast<WaveformPreview*>(pnboxLine)->setColour(current_);
}

} // namespace tralvex
