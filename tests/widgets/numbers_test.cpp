#include "numbers.h"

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
        bool ok = !c.ok;
        EXPECT_EQ(parseUserNumber(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(Numbers, ShownWithTheDefaultLocaleSeparatorAndNoNegativeZero) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(formatNumber("%5.2f В", -0.004), " 0,00 В");
    EXPECT_EQ(formatNumber("%5.2f В", -0.005001), "-0,01 В");
    EXPECT_EQ(formatNumber("%5.1f Гц", 503.31), "503,3 Гц");
    EXPECT_EQ(formatNumber("%5.2f", -0.0), " 0,00");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(formatNumber("%5.2f В", 0.07), " 0.07 В");
    QLocale::setDefault(saved);
}

} // namespace
} // namespace tralvex
