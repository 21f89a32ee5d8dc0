#pragma once

#include "logic_statistics.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;

namespace tralvex {

// The statistics window (TfmLANStat, "Статистика"): per channel of both buses the rising and
// falling edge counts, the shortest, longest and mean pulse and pause, and the mean frequency.
// It only shows what it is given; the logic page computes the values and refreshes them while
// the window is visible, and reacts to `shown` (the window's FormShow).
class TfmLANStat : public QWidget {
    Q_OBJECT

public:
    explicit TfmLANStat(QWidget* parent = nullptr);

    // Bus 0 = A, 1 = B.
    void showBus(int bus, const logic::BusStatistics& values);
    void setBusBVisible(bool visible);
    bool busBVisible() const;
    // Channel c (0..15 = A0..B7) as the logic page's label shows it.
    void setChannelCaption(int channel, const QString& text, const QColor& colour, Qt::Alignment alignment);
    // Top-most or ordinary stacking; a visible window keeps its place and is not activated.
    void setOnTop(bool onTop);
    bool onTop() const;
    // Puts the window in the middle of another one (the main window) before its first showing.
    void centreOn(const QWidget* other);

signals:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* buildBus(int bus);

    struct Row {
        QLabel* caption = nullptr;
        std::array<QLabel*, 9> values{}; // rising, falling, pulse/pause min, max, mean, frequency
    };
    std::array<QGroupBox*, 2> groups_{};
    std::array<Row, 16> rows_{};
    bool centred_ = false;
};

} // namespace tralvex
