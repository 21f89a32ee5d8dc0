#include "numbers.h"

#include <QLocale>

#include <cmath>

namespace tralvex {

double parseUserNumber(const QString& text, bool* ok) {
    QString t = text.trimmed();
    const qsizetype separators = t.count(QLatin1Char(',')) + t.count(QLatin1Char('.'));
    bool good = separators <= 1;
    double value = 0.0;
    if (good) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(t, &good);
        good = good && std::isfinite(value);
    }
    if (ok)
        *ok = good;
    return good ? value : 0.0;
}

bool isDecimalSeparatorKey(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString formatNumber(const char* format, double value) {
    // A tiny negative value would print as "-0,00": the reader sees a sign that means nothing.
    if (value < 0.0 && QString::asprintf(format, -value) == QString::asprintf(format, 0.0))
        value = 0.0;
    QString text = QString::asprintf(format, value); // always a point, whatever the locale
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace tralvex
