#pragma once

#include <QButtonGroup>
#include <QToolButton>

#include <initializer_list>

class QAction;

namespace tralvex {

// A tool button carrying an integer Tag (volts in mV, a sample period, a magnification...) that
// one handler reads for a whole row of buttons, and a "Down" state.
//
// Down is the checked state: setDown()/isDown() hide QAbstractButton's pressed-look functions of
// the same names (Qt calls its own internally, so nothing else changes). setDown(true) makes the
// button checkable. Within an exclusive group, setDown(false) on the down button is refused, as
// one button of such a group is always down.
//
// A button can also show its caption in red or green (the run buttons: red while running).
class SpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
    Q_PROPERTY(TextColor textColor READ textColor WRITE setTextColor)

public:
    enum class TextColor { Normal, Red, Green };
    Q_ENUM(TextColor)

    explicit SpeedButton(QWidget* parent = nullptr);
    SpeedButton(const QString& text, int tag, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    bool isDown() const { return isChecked(); }
    void setDown(bool down);

    // Sets the palette's button text colour of the enabled button, so it shows in every style; a
    // disabled button looks disabled whatever its colour.
    void setTextColor(TextColor color);
    TextColor textColor() const { return textColor_; }

private:
    int tag_ = 0;
    TextColor textColor_ = TextColor::Normal;
};

// A group in which exactly one button is down (time/div, volts, source, edge buttons). The buttons
// become checkable; down is put down (the first button when null). The group is a child of parent.
QButtonGroup* makeExclusiveGroup(QObject* parent, std::initializer_list<SpeedButton*> buttons,
                                 SpeedButton* down = nullptr);

// A group in which at most one button is down and the down one can be released (the bus B mode
// and pulse-skip buttons). Putting a button down releases the other before any clicked() handler
// runs. No button is put down here.
QButtonGroup* makeAllowAllUpGroup(QObject* parent, std::initializer_list<SpeedButton*> buttons);

// A hint shows both as the tool tip and in the status bar.
void setHint(QWidget* widget, const QString& text);
void setHint(QAction* action, const QString& text);

} // namespace tralvex
