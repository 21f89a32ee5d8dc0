/*
 * Looks up a frequency button's Tag in a fixed table to get its object name, caption and hint, and
 * formats window descriptors and marker readouts as text. The caption and hint functions search
 * the table linearly and return an empty string for a Tag that is not in it. Marker frequencies
 * take their format from markerNumberFormat. A marker value that hasValue rejects gives an empty
 * string.
 */
#include "fft/fft_texts.h"

#include "common/signal_text.h"
#include "marker_math.h"

#include <QLocale>

namespace tralvex {

namespace {

// Highest frequency, its number in the hint's "2*x" and the sampling rate, one channel and two.
// The two-channel captions round 1,25 and 12,5 kHz down to fit the buttons; the hints do not.
struct FreqTexts {
    // Key matched against the button's Tag. The rows hold the same eleven Tags as
    // kSpectrumRateTags, in the same order.
    int tag;
    const char* captionOne;
    const char* captionTwo;
    const char* maxOne;
    const char* factorOne;
    const char* rateOne;
    const char* maxTwo;
    const char* factorTwo;
    const char* rateTwo;
};
constexpr FreqTexts kFreqTexts[] = {
    {100, "50Гц", "25Гц", "50 Гц", "50", "100 Гц", "25 Гц", "25", "50 Гц"},
    {200, "100Гц", "50Гц", "100 Гц", "100", "200 Гц", "50 Гц", "50", "100 Гц"},
    {500, "250Гц", "125Гц", "250 Гц", "250", "500 Гц", "125 Гц", "125", "250 Гц"},
    {1000, "500Гц", "250Гц", "500 Гц", "500", "1 кГц", "250 Гц", "250", "500 Гц"},
    {2000, "1кГц", "500Гц", "1 кГц", "1", "2 кГц", "500 Гц", "500", "1 кГц"},
    {5000, "2,5кГц", "1,2кГц", "2,5 кГц", "2,5", "5 кГц", "1,2 кГц", "1,2", "2,5 кГц"},
    {10000, "5кГц", "2,5кГц", "5 кГц", "5", "10 кГц", "2,5 кГц", "2,5", "5 кГц"},
    {20000, "10кГц", "5кГц", "10 кГц", "10", "20 кГц", "5 кГц", "5", "10 кГц"},
    {50000, "25кГц", "12кГц", "25 кГц", "25", "50 кГц", "12,5 кГц", "12,5", "25 кГц"},
    {100000, "50кГц", "25кГц", "50 кГц", "50", "100 кГц", "25 кГц", "25", "50 кГц"},
    {200000, "100кГц", "50кГц", "100 кГц", "100", "200 кГц", "50 кГц", "50", "100 кГц"},
};

// Linear search over eleven rows. It returns nullptr for an unlisted Tag, which the callers below
// turn into an empty string.
const FreqTexts* freqTexts(int tag) {
    for (const FreqTexts& t : kFreqTexts)
        if (t.tag == tag)
            return &t;
    return nullptr;
}

} // namespace

QString SpectrumFreqButtonName(int tag) {
    // Example: 500 stays "spbtFFT_F500", while 10000 becomes "spbtFFT_F10K" through integer
    // division. Every listed Tag above 500 is a whole multiple of 1000.
    if (tag <= 500)
        return QStringLiteral("spbtFFT_F%1").arg(tag);
    return QStringLiteral("spbtFFT_F%1K").arg(tag / 1000);
}

QString SpectrumFreqCaption(int tag, bool twoChannels) {
    const FreqTexts* t = freqTexts(tag);
    if (!t)
        return {};
    return QString::fromUtf8(twoChannels ? t->captionTwo : t->captionOne);
}

QString SpectrumFreqHint(int tag, bool twoChannels) {
    const FreqTexts* t = freqTexts(tag);
    if (!t)
        return {};
    // The three placeholders take the highest frequency, the factor and the rate from the same
    // row. Example: Tag 50000 with two channels fills them with "12,5 кГц", "12,5" and "25 кГц",
    // unrounded, unlike the button caption "12кГц".
    return QStringLiteral("Задание максимальной частоты сигнала %1 (Fд = 2*%2 = %3)")
        .arg(QString::fromUtf8(twoChannels ? t->maxTwo : t->maxOne),
             QString::fromUtf8(twoChannels ? t->factorTwo : t->factorOne),
             QString::fromUtf8(twoChannels ? t->rateTwo : t->rateOne));
}

QString FftWindowParamText(double value) {
    // The default QLocale sets the decimal separator. 'g' with six significant digits drops
    // trailing zeros, so 0.89 prints as "0,89" in a comma locale.
    return QLocale().toString(value, 'g', 6);
}

QString SpectrumMarkerFreqText(double f, const QString& unit) {
    return FormatNumber(markerNumberFormat(f), f) + unit;
}

QString SpectrumMarkerValueText(double value, const QString& unit) {
    // A marker with no value yields an empty readout, not a number.
    if (!hasValue(value))
        return {};
    return FormatNumber("%5.2f ", value) + unit;
}

} // namespace tralvex
