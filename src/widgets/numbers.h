#pragma once
// Numbers as the user types and reads them. The interface is Russian, so numbers are shown with the
// decimal comma of the default locale (set to Russian at start-up) whatever the system's locale;
// a number typed with a point, as on an English keyboard layout, is read the same as with a comma.

#include <QString>

namespace tralvex {

// A number typed by the user: blanks at both ends are ignored, "," and "." are both the decimal
// separator (one of them, once), an exponent is allowed, group separators are not. Empty text,
// anything else and values that are not finite give 0 with *ok false.
double parseUserNumber(const QString& text, bool* ok = nullptr);

// True for the characters a number edit takes as its decimal separator.
bool isDecimalSeparatorKey(QChar c);

// printf-style text of one double ("%5.2f В") with the default locale's decimal separator. A value
// that rounds to zero at the format's precision reads as zero without a minus sign ("0,00 В").
QString formatNumber(const char* format, double value);

} // namespace tralvex
