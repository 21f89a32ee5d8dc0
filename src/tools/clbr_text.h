#pragma once
// Numbers of the calibration window as the user reads and types them: the locale's decimal
// separator, no group separators, no exponent.

#include <QString>

#include <optional>

namespace tralvex::clbr {

// The mark of the fitted values in the error labels: "dUиз`".
inline const QString kGraveAccent = QStringLiteral("\u0060");

// A number typed with the locale's separator (or a point); nullopt for anything else.
std::optional<double> parseNumber(const QString& text);

// Up to 15 significant digits in plain decimal notation, trailing zeros dropped: "22,8748891964313",
// "0,0000746321147175893".
QString numberText(double value);

// The value rounded to the given number of decimals (half to even), as numberText shows it.
QString roundedText(double value, int decimals);

// The conversion error shown when a cell or edit does not hold a number.
QString notANumberText(const QString& text);

} // namespace tralvex::clbr
