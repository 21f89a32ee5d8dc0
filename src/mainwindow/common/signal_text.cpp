/*
 * Formats the analogue pages' numbers and parameter labels, and builds the button names that
 * settings and data files look up. A volts label reads its own current text to choose the next
 * unit, so no other state is kept.
 */
#include "common/signal_text.h"

#include "numbers.h"

#include <QLabel>
#include <QLocale>

#include <cmath>

namespace tralvex {

QString FormatNumber(const char* format, double value) {
    return formatNumber(format, value);
}

QString SignalVoltsText(const QString& currentText, double volts) {
    const double magnitude = std::abs(volts);
    const bool inMillivolts = currentText.contains(QStringLiteral("мВ"));
    // For example, 1.0 V on a label reading "950.00 мВ" stays in millivolts as "1000.00 мВ", and
    // on a label reading "1.05 В" it stays in volts.
    const bool showVolts = inMillivolts ? magnitude > 1.1 : magnitude >= 0.9;
    if (showVolts)
        return FormatNumber("%5.2f В", volts);
    return FormatNumber("%5.2f мВ", volts * 1000.0);
}

QString SignalFrequencyText(double hz) {
    // Only exactly 0 means no frequency; any other value is printed.
    if (hz != 0.0)
        return FormatNumber("%5.1f Гц", hz);
    return QStringLiteral("не опред.");
}

void ShowSignalParamLabels(const SignalParamLabels& labels, const AcquisitionState& acq) {
    const bool on[2] = {acq.ChannelOnA, acq.ChannelOnB};
    const TSignalParams* params[2] = {&acq.SignalParamsA, &acq.SignalParamsB};
    for (int ch = 0; ch < 2; ++ch) {
        QLabel* uc = labels.uc[ch];
        QLabel* uv = labels.uv[ch];
        QLabel* f = labels.f[ch];
        // A channel missing any of its three labels is skipped.
        if (!uc || !uv || !f)
            continue;
        if (on[ch]) {
            uc->setText(SignalVoltsText(uc->text(), params[ch]->Uc));
            uv->setText(SignalVoltsText(uv->text(), params[ch]->Uv));
            f->setText(SignalFrequencyText(params[ch]->F));
        } else {
            uc->clear();
            uv->clear();
            f->clear();
        }
    }
}

QString VoltDivButtonName(const QString& prefix, int value, int channel) {
    const QString suffix = QStringLiteral("Ch%1").arg(channel);
    if (value < 10)
        return prefix + QStringLiteral("0") + QString::number(value) + suffix;
    // Shortest decimal form of value / 10: 200 -> "20", 25 -> "2.5" (which names no button).
    return prefix + QString::number(value / 10.0, 'g', 15) + suffix;
}

QString OscTimeDivButtonName(int tag) {
    if (tag <= 500)
        return QStringLiteral("spbtOscTimeDiv%1us").arg(tag);
    // Integer division drops any remainder, so 2500 also gives "2ms".
    return QStringLiteral("spbtOscTimeDiv%1ms").arg(tag / 1000);
}

} // namespace tralvex
