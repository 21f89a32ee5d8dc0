#include "speed_button.h"

#include <QCoreApplication>
#include <QStatusTipEvent>

#include <QAction>

namespace tralvex {

namespace {

const QColor kRunningRed(0xFF, 0x00, 0x00);
const QColor kIdleGreen(0x00, 0x80, 0x00);

} // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {}

SpeedButton::SpeedButton(const QString& text, int tag, QWidget* parent) : QToolButton(parent), tag_(tag) {
    setText(text);
}

void SpeedButton::setDown(bool down) {
    if (down && !isCheckable()) {
        setCheckable(true);
    }
    setChecked(down);
}

void SpeedButton::setTextColor(TextColor color) {
    textColor_ = color;
    QPalette p = palette();
    switch (color) {
    case TextColor::Normal:
        // Back to the inherited palette.
        setPalette(QPalette());
        return;
    case TextColor::Red:
    case TextColor::Green: {
        // Only the enabled looks take the colour: a disabled button keeps the greyed text of its
        // style and shows its colour again once it is enabled.
        const QColor& c = color == TextColor::Red ? kRunningRed : kIdleGreen;
        p.setColor(QPalette::Active, QPalette::ButtonText, c);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, c);
        break;
    }
    }
    setPalette(p);
}

QButtonGroup* makeExclusiveGroup(QObject* parent, std::initializer_list<SpeedButton*> buttons, SpeedButton* down) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (SpeedButton* b : buttons) {
        b->setCheckable(true);
        group->addButton(b);
    }
    if (down == nullptr && buttons.size() > 0) {
        down = *buttons.begin();
    }
    if (down != nullptr) {
        down->setChecked(true);
    }
    return group;
}

QButtonGroup* makeAllowAllUpGroup(QObject* parent, std::initializer_list<SpeedButton*> buttons) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(false);
    for (SpeedButton* b : buttons) {
        b->setCheckable(true);
        group->addButton(b);
    }
    // Connected before any page handler, so the other button is up when clicked() arrives.
    QObject::connect(group, &QButtonGroup::buttonToggled, group, [group](QAbstractButton* button, bool checked) {
        if (!checked) {
            return;
        }
        for (QAbstractButton* other : group->buttons()) {
            if (other != button && other->isChecked()) {
                other->setChecked(false);
            }
        }
    });
    return group;
}

void setHint(QWidget* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setStatusTip(text);
    // A hint showing in the status bar follows at once; Qt would wait for the next mouse move.
    if (widget->underMouse()) {
        QStatusTipEvent tip(text);
        QCoreApplication::sendEvent(widget, &tip);
    }
}

void setHint(QAction* action, const QString& text) {
    action->setToolTip(text);
    action->setStatusTip(text);
}

} // namespace tralvex
