/*
 * Reads numbers the user types and writes numbers for display. parseUserNumber accepts either a
 * comma or a point as the one decimal separator and reads the text with the C locale.
 * readNumberField builds on it, checking for empty text, whole numbers and the field's bounds, and
 * writes a two-line message. requireNumberField turns that message into a thrown UserError, and
 * the QLineEdit overload also selects the field's text first. formatNumber works the other way: it
 * prints with asprintf and swaps the point for the default locale's separator.
 */
#include "numbers.h"

#include "user_error.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace tralvex {

double parseUserNumber(const QString& text, bool* ok) {
    QString t = text.trimmed();
    // Both kinds are counted together, so "1,5" and "1.5" pass while "1.234,5" or "1,2,3" fail
    // before any parsing.
    const qsizetype separators = t.count(QLatin1Char(',')) + t.count(QLatin1Char('.'));
    bool good = separators <= 1;
    double value = 0.0;
    if (good) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        // Once every comma has become a point, the C locale reads "1.5e3" the same way whatever
        // the system locale is.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(t, &good);
        // Text that parses to infinity or NaN is refused as well.
        good = good && std::isfinite(value);
    }
    if (ok)
        *ok = good;
    // A refused text gives 0, so a caller that passes no ok pointer still gets a defined value.
    return good ? value : 0.0;
}

namespace {

// Up to 15 significant digits, in the default locale, so a bound appears in the message as the
// user would type it.
QString boundText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The minus the user types, not the locale's typographic one.
    return locale.toString(value, 'g', 15).replace(QChar(0x2212), QLatin1Char('-'));
}

QString rangeText(const NumberField& field) {
    QString text = field.integer ? QStringLiteral("Введите целое число") : QStringLiteral("Введите число");
    const bool low = std::isfinite(field.low);
    const bool high = std::isfinite(field.high);
    if (low && high)
        text += QStringLiteral(" от %1 до %2").arg(boundText(field.low), boundText(field.high));
    else if (low)
        text += QStringLiteral(" не меньше %1").arg(boundText(field.low));
    else if (high)
        text += QStringLiteral(" не больше %1").arg(boundText(field.high));
    // The unit is added only when a range was written before it.
    if ((low || high) && !field.unit.isEmpty())
        text += QLatin1Char(' ') + field.unit;
    return text + QLatin1Char('.');
}

} // namespace

std::optional<double> readNumberField(const QString& text, const NumberField& field, QString* why) {
    const QString typed = text.trimmed();
    const QString name = QStringLiteral("Поле «%1»").arg(field.caption);
    QString problem;
    bool ok = false;
    const double value = parseUserNumber(typed, &ok);
    if (typed.isEmpty())
        problem = name + QStringLiteral(" не заполнено.");
    else if (!ok || (field.integer && value != std::trunc(value)))
        problem = name + QStringLiteral(": «%1» не является %2.")
                             .arg(typed, field.integer ? QStringLiteral("целым числом") : QStringLiteral("числом"));
    else if (value < field.low || value > field.high)
        problem = name + QStringLiteral(": %1 вне допустимых пределов.").arg(typed);
    else
        return value;
    if (why)
        *why = problem + QStringLiteral("\r\n") + rangeText(field);
    return std::nullopt;
}

double requireNumberField(const QString& text, const NumberField& field) {
    QString why;
    const std::optional<double> value = readNumberField(text, field, &why);
    if (!value)
        throw UserError(why.toStdString());
    return *value;
}

double requireNumberField(QLineEdit* edit, const NumberField& field) {
    try {
        return requireNumberField(edit->text(), field);
    } catch (const UserError&) {
        selectForCorrection(edit);
        // The same UserError goes on to the caller after the text has been selected for the
        // correction.
        throw;
    }
}

void selectForCorrection(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
}

bool isDecimalSeparatorKey(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString formatNumber(const char* format, double value) {
    // A tiny negative value would print as "-0,00": the reader sees a sign that means nothing.
    if (value < 0.0 && QString::asprintf(format, -value) == QString::asprintf(format, 0.0))
        value = 0.0;
    QString text = QString::asprintf(format, value); // always a point, whatever the locale
    // asprintf always writes a point, so only locales with another separator need the replacement.
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace tralvex
