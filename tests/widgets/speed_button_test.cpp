/*
 * Tests SpeedButton, a button with an integer tag that can be grouped so that exactly one is down
 * (makeExclusiveGroup) or at most one (makeAllowAllUpGroup). On its own it toggles once set down,
 * and it can draw its caption red or green. The fixture shows three buttons in a window so clicks
 * pass through Qt's event handling. recordClicks logs which buttons are down each time a clicked
 * handler runs, showing the group has settled first. setHint is checked to give buttons and
 * actions matching tool and status tips.
 */
#include "speed_button.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using tralvex::SpeedButton;

namespace {

// Three buttons in a shown window, so clicks go through Qt's event handling.
class SpeedButtonTest : public ::testing::Test {
protected:
    SpeedButtonTest() {
        for (SpeedButton* button : {&a, &b, &c}) {
            button->setParent(&window);
        }
        b.move(60, 0);
        c.move(120, 0);
        window.resize(200, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Which buttons are down when each clicked() handler runs.
    void recordClicks() {
        for (SpeedButton* button : {&a, &b, &c}) {
            QObject::connect(button, &SpeedButton::clicked, button, [this] {
                // Each entry holds the down states in the order a, b, c.
                seen.push_back({a.isDown(), b.isDown(), c.isDown()});
            });
        }
    }
    QWidget window;
    SpeedButton a{QStringLiteral("1:1"), 1};
    SpeedButton b{QStringLiteral("2:1"), 2};
    SpeedButton c{QStringLiteral("4:1"), 4};
    std::vector<std::vector<bool>> seen;
};

TEST_F(SpeedButtonTest, ExclusiveGroupKeepsExactlyOneDown) {
    // b starts down and the others up.
    tralvex::makeExclusiveGroup(&window, {&a, &b, &c}, &b);
    recordClicks();
    EXPECT_EQ(b.tag(), 2);
    EXPECT_TRUE(b.isDown());
    EXPECT_FALSE(a.isDown());

    QTest::mouseClick(&c, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<bool>{false, false, true})); // new state before the handler
    QTest::mouseClick(&c, Qt::LeftButton);                       // clicking the down one keeps it down
    EXPECT_TRUE(c.isDown());

    c.setDown(false); // refused: one button stays down
    EXPECT_TRUE(c.isDown());
    // Pressing another button releases c instead.
    a.setDown(true);
    EXPECT_TRUE(a.isDown());
    EXPECT_FALSE(c.isDown());
}

TEST_F(SpeedButtonTest, AllowAllUpGroupKeepsAtMostOneDown) {
    tralvex::makeAllowAllUpGroup(&window, {&a, &b, &c});
    recordClicks();
    EXPECT_FALSE(a.isDown() || b.isDown() || c.isDown());

    QTest::mouseClick(&a, Qt::LeftButton);
    QTest::mouseClick(&b, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<bool>{true, false, false}));
    EXPECT_EQ(seen[1], (std::vector<bool>{false, true, false})); // a released before b's handler
    // Clicking the down button again releases it, leaving all up.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(a.isDown() || b.isDown() || c.isDown());

    // Setting c and then b down leaves only b down.
    c.setDown(true);
    b.setDown(true);
    EXPECT_FALSE(c.isDown());
    EXPECT_TRUE(b.isDown());
}

TEST_F(SpeedButtonTest, StandaloneDownAndHint) {
    // A standalone button is not checkable until setDown(true) makes it so, after which a click
    // toggles it up.
    EXPECT_FALSE(a.isCheckable());
    a.setDown(true);
    EXPECT_TRUE(a.isCheckable());
    EXPECT_TRUE(a.isDown());
    QTest::mouseClick(&a, Qt::LeftButton); // a toggle
    EXPECT_FALSE(a.isDown());

    // tag() reads the widget's tag property, as set here.
    a.setProperty("tag", 1000);
    EXPECT_EQ(a.tag(), 1000);

    tralvex::setHint(&a, QStringLiteral("Начать записывать сигнал"));
    EXPECT_EQ(a.toolTip(), QStringLiteral("Начать записывать сигнал"));
    EXPECT_EQ(a.statusTip(), a.toolTip());
    QAction action;
    tralvex::setHint(&action, QStringLiteral("Открыть окно предварительного просмотра"));
    EXPECT_EQ(action.statusTip(), action.toolTip());
}

// Pixels of the button's picture close to a colour.
int pixelsLike(QWidget& w, QColor color) {
    const QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Close means the summed channel differences are under 90. Against red, (230, 20, 20)
            // gives 25 + 20 + 20 = 65 and counts, while (200, 40, 30) gives 125 and does not.
            n += std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                             std::abs(p.blue() - color.blue()) <
                         90
                     ? 1
                     : 0;
        }
    }
    return n;
}

TEST_F(SpeedButtonTest, RedAndGreenCaptionsShow) {
    a.setText(QStringLiteral("   Сброс    "));
    a.resize(100, 24);
    // The default caption has no red pixels.
    EXPECT_EQ(pixelsLike(a, Qt::red), 0);

    a.setTextColor(SpeedButton::TextColor::Red);
    EXPECT_EQ(a.textColor(), SpeedButton::TextColor::Red);
    EXPECT_GT(pixelsLike(a, Qt::red), 5);

    a.setTextColor(SpeedButton::TextColor::Green);
    // Switching to green leaves no red pixels, so the colour is replaced rather than added.
    EXPECT_EQ(pixelsLike(a, Qt::red), 0);
    EXPECT_GT(pixelsLike(a, QColor(0, 128, 0)), 5);

    a.setTextColor(SpeedButton::TextColor::Normal);
    EXPECT_EQ(pixelsLike(a, QColor(0, 128, 0)), 0);
}

// Disabled, a red or green button must grab pixel for pixel like the plain one. Enabling it again
// brings the red back, so the colour is kept while disabled.
TEST_F(SpeedButtonTest, ADisabledColouredButtonLooksDisabledAndKeepsItsColour) {
    // A plain disabled button with the same caption is what the coloured ones must look like.
    for (SpeedButton* button : {&a, &b}) {
        button->setText(QStringLiteral("   Сброс    "));
        button->resize(100, 24);
        button->setEnabled(false);
    }
    b.setTextColor(SpeedButton::TextColor::Normal);
    const QImage plain = b.grab().toImage();
    for (auto color : {SpeedButton::TextColor::Red, SpeedButton::TextColor::Green}) {
        a.setTextColor(color);
        EXPECT_EQ(a.grab().toImage(), plain) << int(color);
    }
    a.setTextColor(SpeedButton::TextColor::Red);
    a.setEnabled(true);
    EXPECT_EQ(a.textColor(), SpeedButton::TextColor::Red);
    EXPECT_GT(pixelsLike(a, Qt::red), 5);
}

} // namespace
