#pragma once
// Numbers as the user types and reads them. The interface is Russian, so numbers are shown with the
// decimal comma of the default locale (set to Russian at start-up) whatever the system's locale;
// a number typed with a point, as on an English keyboard layout, is read the same as with a comma.

#include <QString>

#include <limits>
#include <optional>

class QLineEdit;

namespace tralvex {

// A number typed by the user: blanks at both ends are ignored, "," and "." are both the decimal
// separator (one of them, once), an exponent is allowed, group separators are not. Empty text,
// anything else and values that are not finite give 0 with *ok false.
double parseUserNumber(const QString& text, bool* ok = nullptr);

// A number field of a window as the user sees it: its caption, the values it takes (both ends
// included; infinite ends mean no limit on that side), whole numbers only or not, and the unit
// shown after the range in the message.
struct NumberField {
    QString caption{};
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool integer = false;
    QString unit{};
};

// The number typed into the field (read as parseUserNumber does) when the field takes it;
// otherwise nothing, and *why (when given) gets the message that names the field and says what
// it takes: an empty field, a text that is no number (or no whole number), and a number out of
// range each have their first line, the second line gives the range.
std::optional<double> readNumberField(const QString& text, const NumberField& field, QString* why = nullptr);

// For a handler that must not run on a bad value: the number, or a UserError with the message
// above. The edit's form gets the focus on the field with its text selected, for the correction.
double requireNumberField(const QString& text, const NumberField& field);
double requireNumberField(QLineEdit* edit, const NumberField& field);

// A refused field gets the focus with its text selected, for the correction.
void selectForCorrection(QLineEdit* edit);

// True for the characters a number edit takes as its decimal separator.
bool isDecimalSeparatorKey(QChar c);

// printf-style text of one double ("%5.2f В") with the default locale's decimal separator. A value
// that rounds to zero at the format's precision reads as zero without a minus sign ("0,00 В").
QString formatNumber(const char* format, double value);

} // namespace tralvex
