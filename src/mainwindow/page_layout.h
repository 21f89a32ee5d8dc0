#pragma once
// Small widget makers shared by the page layouts, so the pages' buttons, readouts and captions
// look and behave alike.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace tralvex {

class SpeedButton;

inline const QColor kChannelAColor{Qt::red};
inline const QColor kChannelBColor{Qt::blue};

// A text-only speed button that fills its cell and never takes the keyboard focus.
SpeedButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag = 0);
// A right-aligned readout wide enough for `minChars` digits, so values do not make it jump.
QLabel* makeValueLabel(QWidget* parent, const QString& name, int minChars);
// A caption, optionally in a channel's colour.
QLabel* makeCaption(QWidget* parent, const QString& text, const QColor& color = QColor());

} // namespace tralvex
