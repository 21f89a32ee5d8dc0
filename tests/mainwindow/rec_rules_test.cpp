// The recorder's rules without a window: elapsed-time label, auto-stop input, key filter, view
// stepping while averaging, the scroll rule and the scroll bar over the record.

#include "rec/rec_rules.h"

#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

namespace {

using namespace tralvex;

TEST(RecRules, ElapsedSecondsRoundAndSurviveTheTickWrap) {
    EXPECT_EQ(RecElapsedSeconds(1000, 1499), 0u);
    EXPECT_EQ(RecElapsedSeconds(1000, 1500), 1u);
    EXPECT_EQ(RecElapsedSeconds(0xFFFFFC18u, 9000), 10u); // start 1 s before the wrap
}

TEST(RecRules, ElapsedTextShowsDaysOnlyWhenThereAreAny) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QString format = ru.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    EXPECT_EQ(RecElapsedText(90061, ru),
              QStringLiteral("1д ") + ru.toString(QTime(1, 1, 1), format) + QStringLiteral(" (90061 сек)"));
    EXPECT_EQ(RecElapsedText(90061, ru).toStdString(), "1д 01:01:01 (90061 сек)");
    EXPECT_EQ(RecElapsedText(59, ru).toStdString(), "00:00:59 (59 сек)");
    EXPECT_EQ(RecElapsedText(86400 * 3 + 1, ru).toStdString(), "3д 00:00:01 (259201 сек)");
}

TEST(RecRules, AutoStopInput) {
    struct Case {
        const char* text;
        int unit;
        const char* newText;
        std::uint32_t seconds;
    } cases[] = {
        {"", 0, "100", 100},   {"", 2, "40", 144000}, {"99", 2, "40", 144000},  {"40", 2, "40", 144000},
        {"41", 1, "41", 2460}, {"0", 0, "0", 0},      {"999", 1, "999", 59940}, {"7", 2, "7", 25200},
    };
    for (const Case& c : cases) {
        const RecAutoStop r = RecAutoStopFromInput(QString::fromUtf8(c.text), c.unit);
        EXPECT_EQ(r.text.toStdString(), c.newText) << c.text << " unit " << c.unit;
        EXPECT_EQ(r.seconds, c.seconds) << c.text << " unit " << c.unit;
    }
}

TEST(RecRules, AutoStopKeysAreDigitsAndControlCharacters) {
    for (char16_t c : {u'0', u'5', u'9', u'\b', u'\r', char16_t(27)})
        EXPECT_TRUE(RecAutoStopKeyAccepted(c)) << int(c);
    for (char16_t c : {u'a', u'-', u' ', u',', u'.', u'٣', char16_t(0x0417)})
        EXPECT_FALSE(RecAutoStopKeyAccepted(c)) << int(c);
}

TEST(RecRules, AveragingViewStepsOneScreenAtATime) {
    struct Case {
        long long count;
        double min, max;
    } cases[] = {{0, 0, 255}, {1, 0, 255}, {256, 0, 255}, {257, 256, 511}, {512, 256, 511}, {513, 512, 767}};
    for (const Case& c : cases) {
        const RecAxisRange r = RecAveragingPageRange(c.count, 256, 1.0);
        EXPECT_DOUBLE_EQ(r.min, c.min) << c.count;
        EXPECT_DOUBLE_EQ(r.max, c.max) << c.count;
    }
    const RecAxisRange r = RecAveragingPageRange(600, 512, 0.02);
    EXPECT_DOUBLE_EQ(r.min, 512 * 0.02);
    EXPECT_DOUBLE_EQ(r.max, 1023 * 0.02);
}

TEST(RecRules, ScrollStaysInsideTheRecord) {
    // Back two seconds from the end of a 20 s record.
    auto r = RecScrollRange(17.45, 20.0, -2, 20.0);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->min, 15.45);
    EXPECT_DOUBLE_EQ(r->max, 18.0);
    // Near the start the view is pinned to 0 with its span.
    r = RecScrollRange(1.5, 4.05, -1, 20.0);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->min, 0.0);
    EXPECT_NEAR(r->max, 2.55, 1e-12);
    // Past the end it is pulled back to end at the last point.
    r = RecScrollRange(17.0, 19.55, 3, 20.0);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->min, 17.45);
    EXPECT_DOUBLE_EQ(r->max, 20.0);
    // A view wider than the record cannot move.
    EXPECT_FALSE(RecScrollRange(0.0, 2.55, 1, 1.0));
}

TEST(RecRules, ScrollBarOverTheRecord) {
    // The whole record in view: nothing to scroll.
    RecScrollBarState s = RecScrollBarFor(2.55, 0.0, 2.55, true);
    EXPECT_EQ(s.maximum, kRecScrollWhole);
    EXPECT_EQ(s.pageSize, kRecScrollWhole);
    // Recording with the view at the end: the thumb stays at the end.
    s = RecScrollBarFor(100.0, 97.45, 100.0, true);
    EXPECT_EQ(s.maximum, 100);
    EXPECT_EQ(s.pageSize, 3);
    EXPECT_EQ(s.position, 99);
    // Scrolled back, or not recording: the thumb shows the view's start.
    EXPECT_EQ(RecScrollBarFor(100.0, 40.2, 42.75, true).position, 40);
    EXPECT_EQ(RecScrollBarFor(100.0, 97.45, 100.0, false).position, 97);
}

} // namespace
