// The text rules of the analogue pages: parameter labels with their volt/millivolt hysteresis,
// the locale's decimal separator and the names under which stored settings find buttons.

#include "common/signal_text.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using tralvex::SignalVoltsText;

// The label passed in is the previous text, so the unit chosen depends on it. A volts label
// switches to millivolts only when |v| drops below 0.9, and a millivolts label switches back only
// when |v| rises above 1.1. For example, 0.95 after " 0,90 В" stays in volts, but 0.95 after
// "850,00 мВ" shows "950,00 мВ"; -0.899 and 0.0 count by magnitude the same way.
TEST(OscSignalText, VoltLabelSwitchesUnitsWithHysteresis) {
    // Each value is shown on the label as it stands after the previous step.
    const struct {
        // Volts passed to SignalVoltsText at this step.
        double volts;
        // Exact text expected, with the leading space, the comma as decimal separator and the
        // unit.
        const char* expected;
    } steps[] = {
        {1.0, " 1,00 В"},    {0.95, " 0,95 В"},   {0.9, " 0,90 В"},    {0.85, "850,00 мВ"},
        {0.95, "950,00 мВ"}, {1.1, "1100,00 мВ"}, {1.12, " 1,12 В"},   {-0.899, "-899,00 мВ"},
        {-1.2, "-1,20 В"},   {0.004, " 4,00 мВ"}, {12.345, "12,35 В"}, {0.0, " 0,00 мВ"},
    };
    // Starting empty makes the first step follow the volts rule, so 1.0 V shows as " 1,00 В".
    QString label; // an empty label counts as volts
    for (const auto& step : steps) {
        // Feeding each result back in carries the hysteresis from step to step; without it the
        // fifth step (0.95 after a millivolts label) would read " 0,95 В".
        label = SignalVoltsText(label, step.volts);
        EXPECT_EQ(label.toStdString(), step.expected) << "at " << step.volts;
    }
    // With no previous label the volts rule decides, so 0.9 itself is the switch point: 0.9 stays
    // in volts and 0.8999 already reads millivolts.
    EXPECT_EQ(SignalVoltsText(QString(), 0.9).toStdString(), " 0,90 В");
    EXPECT_EQ(SignalVoltsText(QString(), 0.8999).toStdString(), "899,90 мВ");
}

TEST(OscSignalText, FrequencyAndParameterLabels) {
    // One decimal in a padded field, so 1000.04 rounds to "1000,0" and 2.5 becomes "  2,5"; zero
    // gives the word "не опред." instead of a number.
    EXPECT_EQ(tralvex::SignalFrequencyText(1000.04).toStdString(), "1000,0 Гц");
    EXPECT_EQ(tralvex::SignalFrequencyText(2.5).toStdString(), "  2,5 Гц");
    EXPECT_EQ(tralvex::SignalFrequencyText(0.0).toStdString(), "не опред.");

    // Index 0 of each array receives channel A and index 1 channel B, as the checks below show.
    QLabel uc[2], uv[2], f[2];
    tralvex::SignalParamLabels labels{{&uc[0], &uc[1]}, {&uv[0], &uv[1]}, {&f[0], &f[1]}};
    tralvex::AcquisitionState acq;
    // The first field fills the uc label, the second the uv label and the fifth the frequency
    // label; 0.02 V comes out as "20,00 мВ" because the empty labels start on the volts rule and
    // 0.02 is below 0.9.
    acq.SignalParamsA = {1.5, 0.02, 0, 0, 50.0};
    acq.SignalParamsB = {-3.0, 2.12, 0, 0, 0.0};
    acq.ChannelOnB = false;
    // Setting "old" lets the emptiness checked below prove that a switched-off channel's label is
    // cleared, not just left alone.
    uc[1].setText("old");
    tralvex::ShowSignalParamLabels(labels, acq);
    EXPECT_EQ(uc[0].text().toStdString(), " 1,50 В");
    EXPECT_EQ(uv[0].text().toStdString(), "20,00 мВ");
    EXPECT_EQ(f[0].text().toStdString(), " 50,0 Гц");
    // A channel that is off shows nothing.
    EXPECT_TRUE(uc[1].text().isEmpty());
    EXPECT_TRUE(uv[1].text().isEmpty());
    EXPECT_TRUE(f[1].text().isEmpty());
}

TEST(OscSignalText, ButtonNamesFromStoredValues) {
    const QString prefix = QStringLiteral("spbtOscVoltDiv");
    const struct {
        int value;
        int channel;
        const char* name;
    } volts[] = {
        {200, 1, "spbtOscVoltDiv20Ch1"}, {50, 1, "spbtOscVoltDiv5Ch1"}, {5, 2, "spbtOscVoltDiv05Ch2"},
        {1, 1, "spbtOscVoltDiv01Ch1"},   {10, 2, "spbtOscVoltDiv1Ch2"}, {25, 1, "spbtOscVoltDiv2.5Ch1"},
    };
    for (const auto& v : volts)
        EXPECT_EQ(tralvex::VoltDivButtonName(prefix, v.value, v.channel).toStdString(), v.name);

    const struct {
        int tag;
        const char* name;
    } times[] = {{5, "spbtOscTimeDiv5us"},    {100, "spbtOscTimeDiv100us"}, {500, "spbtOscTimeDiv500us"},
                 {1000, "spbtOscTimeDiv1ms"}, {2500, "spbtOscTimeDiv2ms"},  {10000, "spbtOscTimeDiv10ms"}};
    for (const auto& t : times)
        EXPECT_EQ(tralvex::OscTimeDivButtonName(t.tag).toStdString(), t.name);
}

} // namespace
