/*
 * Builds the widgets and the frame that the measuring pages share. The makers give buttons,
 * readouts and captions one look, each owned by its parent. layOutPage puts the chart column and a
 * fixed-width, vertically scrolling control column side by side on the page.
 */
#include "common/page_layout.h"

#include "speed_button.h"

#include "chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
    // The label is as wide as minChars zeros in its own font: 6 reserves the width of "000000".
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(minChars, QLatin1Char('0'))));
    return label;
}

QLabel* makeCaption(QWidget* parent, const QString& text, const QColor& color) {
    auto* label = new QLabel(text, parent);
    // An invalid colour (the default) keeps the palette's own text colour.
    if (color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
    return label;
}

void layOutPage(QWidget* page, QWidget* chart, QScrollBar* scrollBar, QWidget* readouts, QWidget* controls,
                const QString& scrollName) {
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    // Stretch 1 gives the chart all the height that the scroll bar and the readouts leave.
    left->addWidget(chart, 1);
    left->addWidget(scrollBar);
    left->addSpacing(4);
    left->addWidget(readouts);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setWidget(controls);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the column and the scroll bar a low screen needs, so no button goes under it.
    scroll->setMinimumWidth(controls->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 2);
    // The column keeps its width, and with stretch 1 on the left column all extra width goes to
    // the chart.
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    row->addLayout(left, 1);
    row->addWidget(scroll);
}

} // namespace tralvex
