/*
 * Builds the statistics window and fills it from BusStatistics: two group boxes, one per bus, each
 * a grid with a caption column and nine value columns for eight channels. rows_ is indexed bus * 8
 * + channel; buildBus, showBus and setChannelCaption all use this index. Each Row's values follow
 * the kColumns order. The window can be kept on top, centres itself once on another widget, and
 * emits shown on each non-spontaneous show.
 */
#include "lan_stat.h"

#include "speed_button.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// One value column: the parts of its object name, its header text and its tooltip. The pulse and
// pause columns alternate through min, max and mean.
struct Column {
    const char* prefix; // value label: prefix + bus letter + channel + suffix
    const char* suffix;
    const char* header;
    const char* hint;
};
// Order matters: showBus fills the values from a texts array in this same order, so moving a
// column means changing both. Example name: prefix lbTiCh, bus A, channel 3 and suffix min give
// lbTiChA3min.
constexpr Column kColumns[] = {
    {"lbERCh", "", "Кол-во _/", "Количество нарастающих фронтов сигнала"},
    {"lbEFCh", "", "Кол-во \\_", "Количество спадающих фронтов сигнала"},
    {"lbTiCh", "min", "Tи min", "Минимальная длительность импульса сигнала"},
    {"lbTpCh", "min", "Tп min", "Минимальная длительность паузы сигнала"},
    {"lbTiCh", "max", "Tи max", "Максимальная длительность импульса сигнала"},
    {"lbTpCh", "max", "Tп max", "Максимальная длительность паузы сигнала"},
    {"lbTiCh", "", "Tи ср", "Средняя длительность импульса сигнала"},
    {"lbTpCh", "", "Tп ср", "Средняя длительность паузы сигнала"},
    {"lbFsCh", "", "Fср", "Средняя частота сигнала"},
};

QLabel* headerLabel(QWidget* parent, const QString& text, const QString& hint) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    setHint(label, hint);
    return label;
}

} // namespace

TfmLANStat::TfmLANStat(QWidget* parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("fmLANStat"));
    setWindowTitle(QStringLiteral("Статистика"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto* column = new QVBoxLayout(this);
    groups_[0] = buildBus(0);
    groups_[1] = buildBus(1);
    column->addWidget(groups_[0]);
    column->addWidget(groups_[1]);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

QGroupBox* TfmLANStat::buildBus(int bus) {
    const QString letter = bus == 0 ? QStringLiteral("A") : QStringLiteral("B");
    auto* box = new QGroupBox(QStringLiteral("Шина ") + letter, this);
    box->setObjectName(QStringLiteral("grboxStatBus") + letter);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(1);
    grid->addWidget(headerLabel(box, QStringLiteral("Канал"), QStringLiteral("Название канала шины ") + letter), 0, 0);
    // k + 1 because column 0 holds the channel captions.
    for (int k = 0; k < 9; ++k)
        grid->addWidget(headerLabel(box, QString::fromUtf8(kColumns[k].header), QString::fromUtf8(kColumns[k].hint)), 0,
                        k + 1);
    for (int n = 0; n < 8; ++n) {
        Row& row = rows_[static_cast<std::size_t>(bus * 8 + n)];
        const QString channel = letter + QString::number(n);
        row.caption = new QLabel(QStringLiteral("Канал: ") + channel, box);
        row.caption->setObjectName(QStringLiteral("lbLANCh%1Caption").arg(channel));
        // The caption is held to the width of 'Канал: A0' plus 8, so longer names set later
        // through setChannelCaption do not widen the column.
        row.caption->setMinimumWidth(row.caption->fontMetrics().horizontalAdvance(QStringLiteral("Канал: A0")) + 8);
        row.caption->setMaximumWidth(row.caption->minimumWidth());
        grid->addWidget(row.caption, n + 1, 0);
        for (int k = 0; k < 9; ++k) {
            auto* value = new QLabel(QStringLiteral("0"), box);
            value->setObjectName(QString::fromLatin1(kColumns[k].prefix) + channel +
                                 QString::fromLatin1(kColumns[k].suffix));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Each value column is at least as wide as '0000,00 мкс'.
            value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000,00 мкс")));
            row.values[static_cast<std::size_t>(k)] = value;
            grid->addWidget(value, n + 1, k + 1);
        }
    }
    return box;
}

// Values read with the interface's decimal separator, as every number of the main window.
void TfmLANStat::showBus(int bus, const logic::BusStatistics& values) {
    for (int n = 0; n < 8; ++n) {
        const logic::ChannelStatisticsTexts t = logic::FormatChannelStatistics(values[static_cast<std::size_t>(n)]);
        // The pointers follow kColumns order: the two counts, then min, max and mean alternating
        // pulse and pause, then the frequency.
        const std::string* texts[] = {&t.rising,   &t.falling,   &t.pulseMin,  &t.pauseMin, &t.pulseMax,
                                      &t.pauseMax, &t.pulseMean, &t.pauseMean, &t.frequency};
        Row& row = rows_[static_cast<std::size_t>(bus * 8 + n)];
        for (std::size_t k = 0; k < row.values.size(); ++k)
            row.values[k]->setText(
                QString::fromStdString(*texts[k]).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    }
}

void TfmLANStat::setBusBVisible(bool visible) {
    groups_[1]->setVisible(visible);
}

bool TfmLANStat::busBVisible() const {
    // Uses isHidden rather than isVisible, so the answer holds even while the window itself is not
    // shown.
    return !groups_[1]->isHidden();
}

void TfmLANStat::setChannelCaption(int channel, const QString& text, const QColor& colour, Qt::Alignment alignment) {
    // channel is 0..15 across both buses; outside that range at throws std::out_of_range.
    QLabel* label = rows_.at(static_cast<std::size_t>(channel)).caption;
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAlignment(alignment);
}

void TfmLANStat::setOnTop(bool on) {
    // Returning early keeps an unchanged flag from hiding and reshowing the window.
    if (on == onTop())
        return;
    const bool visible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides a window: it comes back where it was, without the focus.
    if (visible) {
        // Shown without activating so the reshow does not take the focus. The attribute is cleared
        // straight after so later shows activate normally.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        move(place);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

bool TfmLANStat::onTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TfmLANStat::centreOn(const QWidget* other) {
    // Only the first call centres the window; later calls keep wherever it has been moved.
    if (centred_ || !other)
        return;
    centred_ = true;
    // adjustSize comes first so width and height are the laid-out size before centring.
    adjustSize();
    const QRect frame = other->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

void TfmLANStat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring from minimised. Only
    // shows made by the program emit shown.
    if (!event->spontaneous())
        emit shown();
}

} // namespace tralvex
