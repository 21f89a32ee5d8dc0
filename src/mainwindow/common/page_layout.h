#pragma once
// Small widget makers shared by the page layouts, so the pages' buttons, readouts and captions
// look and behave alike.

#include <QColor>
#include <QString>

class QLabel;
class QScrollBar;
class QWidget;

namespace tralvex {

class Chart;
class SpeedButton;

inline const QColor kChannelAColor{Qt::red};
inline const QColor kChannelBColor{Qt::blue};

// A text-only speed button that fills its cell and never takes the keyboard focus.
SpeedButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag = 0);
// A right-aligned readout wide enough for `minChars` digits, so values do not make it jump.
QLabel* makeValueLabel(QWidget* parent, const QString& name, int minChars);
// A caption, optionally in a channel's colour.
QLabel* makeCaption(QWidget* parent, const QString& text, const QColor& color = QColor());

// The frame every measuring page shares: the chart with its scroll bar and readouts on the left,
// taking all the room left over, and the control column on the right, which scrolls on a screen
// too low for it. `scrollName` is the objectName of the controls' scroll area.
void layOutPage(QWidget* page, QWidget* chart, QScrollBar* scrollBar, QWidget* readouts, QWidget* controls,
                const QString& scrollName);

} // namespace tralvex
