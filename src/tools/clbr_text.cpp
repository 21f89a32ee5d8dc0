#include "clbr_text.h"

#include "usb_cmd.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tralvex::clbr {

std::optional<double> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale local;
    local.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = local.toDouble(t, &ok);
    if (!ok) {
        // A point typed on a keyboard of another layout.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString numberText(double value) {
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    constexpr int kDigits = 15;
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(kDigits - 1 - exponent, 0, 330);
    QString s = QString::number(value, 'f', decimals);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s.replace('.', QLocale().decimalPoint());
}

QString roundedText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return numberText(RoundHalfEven(value * scale) / scale);
}

QString notANumberText(const QString& text) {
    return QStringLiteral("\"%1\" не является числом.").arg(text);
}

} // namespace tralvex::clbr
