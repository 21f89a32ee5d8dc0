/*
 * Converts between doubles and the text the calibration window shows. Coefficient edits carry two
 * dynamic properties, the shown text and the exact value, which coefficientValue prefers while the
 * edit's text is unchanged.
 */
#include "clbr_text.h"

#include "numbers.h"
#include "usb_cmd.h"

#include <QLineEdit>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tralvex::clbr {

QString numberText(double value) {
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    constexpr int kDigits = 12;
    // For example, 0.000699999999999964 has exponent -4, which gives 15 decimals,
    // "0.000700000000000", and then "0.0007" once trailing zeros are dropped. Values of 1e12 and
    // above get 0 decimals.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(kDigits - 1 - exponent, 0, 330);
    QString s = QString::number(value, 'f', decimals);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    // A tiny negative value can round to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s.replace('.', QLocale().decimalPoint());
}

namespace {

constexpr const char* kShownText = "tralvexShownText";
constexpr const char* kExactValue = "tralvexExactValue";

} // namespace

void showCoefficient(QLineEdit* edit, double value) {
    edit->setText(numberText(value));
    edit->setProperty(kShownText, edit->text());
    edit->setProperty(kExactValue, value);
}

void copyCoefficient(const QLineEdit* from, QLineEdit* to) {
    to->setText(from->text());
    to->setProperty(kShownText, from->property(kShownText));
    to->setProperty(kExactValue, from->property(kExactValue));
}

double coefficientValue(const QLineEdit* edit, bool* ok) {
    const QVariant shown = edit->property(kShownText);
    // Any edit of the text breaks the match, so the typed number is parsed instead.
    if (shown.isValid() && shown.toString() == edit->text()) {
        *ok = true;
        return edit->property(kExactValue).toDouble();
    }
    return parseUserNumber(edit->text(), ok);
}

QString roundedText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // For example, 0.125 at 2 decimals scales to 12.5, which rounds to 12 and shows as 0.12.
    return numberText(RoundHalfEven(value * scale) / scale);
}

} // namespace tralvex::clbr
