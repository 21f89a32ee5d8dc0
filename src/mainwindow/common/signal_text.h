#pragma once
// Texts of the analogue pages that tests and the spectrum page reach without an oscilloscope:
// numbers in the locale's decimal separator, the signal-parameter labels with their volt and
// millivolt hysteresis, and the names under which settings and data files find the buttons.

#include "usb_math.h"

#include <QString>

class QLabel;

namespace tralvex {

// printf-style format of one double (e.g. "%5.2f В") with the decimal point of the default
// QLocale, as numbers are shown throughout the application.
QString FormatNumber(const char* format, double value);

// The new text of a DC or AC level label that shows `currentText` now: volts ("%5.2f В") or
// millivolts ("%5.2f мВ"). A label in millivolts turns to volts only above 1.1 V, one in volts
// (or empty) turns to millivolts below 0.9 V, so a level near 1 V does not flicker between units.
QString SignalVoltsText(const QString& currentText, double volts);
// "%5.1f Гц", or "не опред." when no frequency was found (0).
QString SignalFrequencyText(double hz);

// The parameter labels of one page: DC level, AC level and frequency of channels A and B.
struct SignalParamLabels {
    QLabel* uc[2] = {nullptr, nullptr};
    QLabel* uv[2] = {nullptr, nullptr};
    QLabel* f[2] = {nullptr, nullptr};
};
// Fills the labels from SignalParamsA/B; the labels of a channel that is off are emptied. The
// oscilloscope and the spectrum page both show their parameters with this.
void ShowSignalParamLabels(const SignalParamLabels& labels, const AcquisitionState& acq);

// Volts button of the oscilloscope, spectrum or recorder page for a stored range in units of
// 100 mV: prefix "spbtOscVoltDiv", "spbtFFTVoltDiv" or "spbtRecVoltDiv"; 200 -> "...20Ch1",
// 5 -> "...05Ch1". channel is 1 or 2.
QString VoltDivButtonName(const QString& prefix, int value, int channel);
// The oscilloscope's time/div button for a stored Tag: 100 -> "spbtOscTimeDiv100us",
// 2000 -> "spbtOscTimeDiv2ms".
QString OscTimeDivButtonName(int tag);

} // namespace tralvex
