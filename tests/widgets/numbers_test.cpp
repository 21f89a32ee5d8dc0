/*
 * Tests number entry and display. parseUserNumber reads typed text with a comma or a point as the
 * decimal mark. readNumberField adds a field's range, integer rule and refusal message,
 * requireNumberField throws UserError instead, and formatNumber prints with the default locale's
 * separator. Tests that depend on the separator switch the default locale to Russian and restore
 * the saved one at the end.
 */
#include "numbers.h"
#include "user_error.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace tralvex {
namespace {

TEST(Numbers, TypedNumbersTakeACommaOrAPoint) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1,5", true, 1.5},       {"1.5", true, 1.5},    {" -2,25 ", true, -2.25}, {"1e3", true, 1000},
        {"7,5E-5", true, 7.5e-5}, {"2000", true, 2000},  {"", false, 0},           {"  ", false, 0},
        {"1,5,", false, 0},       {"1.000,5", false, 0}, {"1 000", false, 0},      {"abc", false, 0},
        {"-", false, 0},          {"inf", false, 0},     {"nan", false, 0},        {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        // ok starts opposite to the expected result, so a pass proves parseUserNumber wrote it;
        // refused text returns 0.
        bool ok = !c.ok;
        EXPECT_EQ(parseUserNumber(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

// A field takes a number in its range and otherwise says, naming itself, what is wrong and what
// it takes; every number the user can type that has no meaning there is refused.
TEST(Numbers, AFieldTakesItsRangeAndNamesItselfWhenItRefuses) {
    // The Russian default gives the comma in bounds such as -2,5; the saved default is put back at
    // the end so later tests keep theirs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const NumberField rate{
        .caption = QStringLiteral("Частота"), .low = 5, .high = 500000, .integer = true, .unit = QStringLiteral("Гц")};
    const NumberField level{.caption = QStringLiteral("Уровень"), .low = -2.5, .high = 2.5};
    // With no bounds given and no integer rule, -1e300 passes and the refusal hint names no range.
    const NumberField gain{.caption = QStringLiteral("Kmax=")};
    struct Case {
        const NumberField* field;
        const char* text;
        std::optional<double> value;
        const char* message;
    } cases[] = {
        {&rate, "5", 5, ""},
        {&rate, " 500000 ", 500000, ""},
        {&rate, "1e3", 1000, ""},
        {&level, "-2,5", -2.5, ""},
        {&level, "0.25", 0.25, ""},
        {&gain, "-1e300", -1e300, ""},
        {&rate, "", {}, "Поле «Частота» не заполнено.\r\nВведите целое число от 5 до 500000 Гц."},
        {&rate, "4", {}, "Поле «Частота»: 4 вне допустимых пределов.\r\nВведите целое число от 5 до 500000 Гц."},
        {&rate, "-7", {}, "Поле «Частота»: -7 вне допустимых пределов.\r\nВведите целое число от 5 до 500000 Гц."},
        {&rate,
         "1e300",
         {},
         "Поле «Частота»: 1e300 вне допустимых пределов.\r\nВведите целое число от 5 до 500000 Гц."},
        {&rate,
         "12,5",
         {},
         "Поле «Частота»: «12,5» не является целым числом.\r\nВведите целое число от 5 до 500000 Гц."},
        {&rate, "nan", {}, "Поле «Частота»: «nan» не является целым числом.\r\nВведите целое число от 5 до 500000 Гц."},
        {&level, "inf", {}, "Поле «Уровень»: «inf» не является числом.\r\nВведите число от -2,5 до 2,5."},
        {&level, "1e999", {}, "Поле «Уровень»: «1e999» не является числом.\r\nВведите число от -2,5 до 2,5."},
        {&level, "2,6", {}, "Поле «Уровень»: 2,6 вне допустимых пределов.\r\nВведите число от -2,5 до 2,5."},
        {&gain, "abc", {}, "Поле «Kmax=»: «abc» не является числом.\r\nВведите число."},
    };
    // On the integer field, 1e300 is refused as out of range but nan as not an integer. The level
    // field refuses inf and the overflowing 1e999 as not numbers at all.
    for (const Case& c : cases) {
        QString why;
        // Accepted text leaves why empty; refused text yields no value and the full two-line
        // message.
        EXPECT_EQ(readNumberField(QString::fromUtf8(c.text), *c.field, &why), c.value) << c.text;
        EXPECT_EQ(why, QString::fromUtf8(c.message)) << c.text;
    }
    EXPECT_THROW(requireNumberField(QStringLiteral("4"), rate), UserError);
    EXPECT_EQ(requireNumberField(QStringLiteral("400"), rate), 400);
    QLocale::setDefault(saved);
}

TEST(Numbers, ShownWithTheDefaultLocaleSeparatorAndNoNegativeZero) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // -0.004 rounds to zero and is shown without a minus sign, while -0.005001 rounds to -0.01 and
    // keeps it.
    EXPECT_EQ(formatNumber("%5.2f В", -0.004), " 0,00 В");
    EXPECT_EQ(formatNumber("%5.2f В", -0.005001), "-0,01 В");
    EXPECT_EQ(formatNumber("%5.1f Гц", 503.31), "503,3 Гц");
    EXPECT_EQ(formatNumber("%5.2f", -0.0), " 0,00");
    // With the C locale the same format gives a point.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(formatNumber("%5.2f В", 0.07), " 0.07 В");
    QLocale::setDefault(saved);
}

} // namespace
} // namespace tralvex
