/*
 * Builds the widgets the page layouts share. Buttons fill their cell at a fixed height of at least
 * 24 pixels and never take the keyboard focus. Readouts are right-aligned and kept wide enough for
 * a given count of digits. Captions are recoloured only when a valid colour is given.
 */
#include "page_layout.h"

#include "speed_button.h"

#include <QLabel>

namespace tralvex {

SpeedButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int tag) {
    auto* b = new SpeedButton(caption, tag, parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(24);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* makeValueLabel(QWidget* parent, const QString& name, int minChars) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width of minChars zero characters in the label's own font. With 10 the readout never
    // narrows below ten zeros, so changing values do not make it jump.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(minChars, QLatin1Char('0'))));
    return label;
}

QLabel* makeCaption(QWidget* parent, const QString& text, const QColor& color) {
    auto* label = new QLabel(text, parent);
    if (color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
    return label;
}

} // namespace tralvex
