#pragma once
// Texts of the spectrum page that tests reach without the window: the captions and hints of the
// frequency buttons for one and two channels, the button names the settings file refers to, the
// window descriptors and the marker readouts.

#include <QString>

#include <array>

namespace tralvex {

// Tags of the eleven frequency buttons (the requested single-channel rate in Hz), in order.
inline constexpr std::array<int, 11> kSpectrumRateTags = {100,   200,   500,   1000,   2000,  5000,
                                                          10000, 20000, 50000, 100000, 200000};

// "spbtFFT_F500" for Tags up to 500, "spbtFFT_F10K" above.
QString SpectrumFreqButtonName(int tag);
// Caption and hint of the frequency button with this Tag; empty for an unknown Tag.
QString SpectrumFreqCaption(int tag, bool twoChannels);
QString SpectrumFreqHint(int tag, bool twoChannels);

// A window descriptor as a plain number with the locale's decimal separator ("0,89", "-12").
QString FftWindowParamText(double value);

// Marker frequency with the unit (" Гц" or " кГц"): "%5.0f" above 10000, "%5.1f" above 1000,
// else "%5.2f".
QString SpectrumMarkerFreqText(double f, const QString& unit);
// A value or difference under a marker, "%5.2f " + unit ("В" or "дБ"); empty for NoValue.
QString SpectrumMarkerValueText(double value, const QString& unit);

} // namespace tralvex
