#pragma once
// A small timing diagram for the analyser windows' info boxes: named lines drawn either as
// levels (equal steps, 1 high) or as a row of labelled bit cells.

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace tralvex {

struct TimingLine {
    QString name;
    std::vector<std::uint8_t> levels; // one step each
    QStringList cells;                // or one labelled cell each
};

class TimingPicture : public QWidget {
public:
    explicit TimingPicture(QWidget* parent = nullptr);
    void setTraces(std::vector<TimingLine> lines);
    const std::vector<TimingLine>& traces() const { return lines_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TimingLine> lines_;
};

} // namespace tralvex
