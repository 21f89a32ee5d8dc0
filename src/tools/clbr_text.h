#pragma once
// Numbers of the calibration window as the user reads and types them: the locale's decimal
// separator, no group separators, no exponent.

#include <QString>

class QLineEdit;

namespace tralvex::clbr {

// The mark of the fitted values in the error labels: "dUиз`".
inline const QString kGraveAccent = QStringLiteral("\u0060");

// Up to 12 significant digits in plain decimal notation, trailing zeros dropped: "22,8748891964",
// "0,0000746321147176". The fit's steps leave noise in the last of a double's digits that would
// otherwise show as "0,000699999999999964" for 0,0007.
QString numberText(double value);

// A coefficient shown in an edit: numberText, with the exact value kept behind the shortened text,
// so an edit the user has not touched reads back the value itself rather than its rounding (the
// fit's grid would otherwise move by a step).
void showCoefficient(QLineEdit* edit, double value);
// The edit's text and the value behind it into another edit.
void copyCoefficient(const QLineEdit* from, QLineEdit* to);
// The number in a coefficient edit: the kept value while the shown text is unchanged, else the
// typed number; ok false when the text is not a number.
double coefficientValue(const QLineEdit* edit, bool* ok);

// The value rounded to the given number of decimals (half to even), as numberText shows it.
QString roundedText(double value, int decimals);

} // namespace tralvex::clbr
