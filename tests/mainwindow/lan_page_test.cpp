// The logic page against the simulated instrument: captures in each bus mode with the edge,
// mask and pulse-skip triggers, the generator pattern sent before a capture and read back
// through the loopback, the time unit, the search of a bus value, the channel names in every
// list, Clear, and the page fitting the window.

#include "lan_test_window.h"
#include "lane_chart.h"
#include "marker_overlay.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace tralvex::testing {
namespace {

// One capture configuration, with the sample counts the capture must give on each bus.
struct CaptureCase {
    const char* what;
    const char* mode; // the bus B button put down, or "" for neither
    std::size_t samplesA, samplesB;
    const char* trigger; // edge/mask button, or "" with the trigger off
    const char* skip;    // pulse-skip button, or ""
    int firstA0;         // level of A0 in the first sample
};

TEST(LanPage, CapturesInEachBusModeStartWhereTheTriggerSays) {
    const CaptureCase cases[] = {
        {"generator, free run", "spbtLANModeBusG", 1024, 1024, "", "", -1},
        {"bus A only, rising edge", "", 1024, 0, "spbtLANTriggerEdgeRising", "", 1},
        {"two buses, falling edge", "spbtLANModeBusA", 512, 512, "spbtLANTriggerEdgeFailling", "", 0},
        {"bus A only, three rising pulses skipped", "", 1024, 0, "", "spbtLANPassImpulsRising", 0},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        LanWindow w;
        // The window starts in generator mode. Clicking BusG raises it, so neither mode is on;
        // BusA adds the two-bus mode; and generator cases click nothing.
        if (std::string(c.mode).empty()) {
            w.click("spbtLANModeBusG"); // up: neither
        } else if (std::string(c.mode) == "spbtLANModeBusA") {
            w.click("spbtLANModeBusA");
        }
        w.click("spbtLANTimeDiv10us");
        // An empty string starts with '\0', so the trigger stays off.
        if (*c.trigger) {
            w.click("spbtLANTriggerOn");
            w.click(c.trigger);
        }
        if (*c.skip) {
            w.click(c.skip);
            // The skip count of 3 is set after the skip button is chosen.
            w.find<QSpinBox>("udLANPassImpuls")->setValue(3);
        }
        w.run();
        // Each run sends exactly one logic capture command.
        ASSERT_EQ(w.commands(cmdLogicCapture).size(), 1u);
        EXPECT_EQ(w.state().BusASampleCount, c.samplesA);
        EXPECT_EQ(w.state().BusBSampleCount, c.samplesB);
        EXPECT_EQ(w.lan->chart()->pointCount(0), static_cast<int>(c.samplesA));
        // The last point is at (n - 1) × 10 µs: 10230 µs for 1024 samples and 5110 µs for 512.
        EXPECT_DOUBLE_EQ(w.lan->chart()->lastX(0), (c.samplesA - 1) * 10.0);
        // A 10 kHz clock at 10 µs: runs of five samples; A1 always high.
        std::vector<int> runs = w.runs(0);
        ASSERT_GT(runs.size(), 3u);
        // The first and last runs may be cut off by the frame edges, so only the inner runs must
        // be five samples long.
        for (std::size_t i = 1; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i], 5) << "run " << i;
        EXPECT_EQ(w.runs(1).size(), 1u);
        EXPECT_TRUE(w.state().BusASamples[0] & 0x02);
        // With a trigger or pulse skip, A0's first level matches the case, and the first run is a
        // full five samples.
        if (c.firstA0 >= 0) {
            EXPECT_EQ(w.state().BusASamples[0] & 1, c.firstA0);
            EXPECT_EQ(runs.front(), 5);
        }
        // In two-bus mode bus B counts up by one per sample, wrapping modulo 256.
        if (c.samplesB == 512)
            for (std::size_t i = 1; i < 512; ++i)
                ASSERT_EQ(static_cast<std::uint8_t>(w.state().BusBSamples[i] - w.state().BusBSamples[i - 1]), 1);
    }
}

TEST(LanPage, MaskTriggerOnBusBStartsAtTheMaskedValue) {
    LanWindow w;
    w.click("spbtLANModeBusA");
    w.click("spbtLANTimeDiv10us");
    w.click("spbtLANTriggerOn");
    w.click("spbtLANTriggerMaskOnBusB");
    auto* mask = w.find<QLineEdit>("edLANTriggerMask");
    mask->clear();
    // Dropping q and a from "0q01a1x0x1" leaves "0011x0x1".
    QTest::keyClicks(mask, "0q01a1x0x1"); // letters other than 0, 1, x are dropped
    EXPECT_EQ(mask->text().toStdString(), "0011x0x1");
    w.run();
    const CommandBytes capture = w.commands(cmdLogicCapture).at(0);
    EXPECT_EQ(capture[4], 0xC0); // trigger on, mask
    EXPECT_EQ(capture[5], 8);    // mask on bus B
    // The leftmost character is bit 7. Value reads x as 0: 00110001 = 0x31. Care marks each non-x
    // bit: 11110101 = 0xF5.
    EXPECT_EQ(capture[6], 0x31); // value
    EXPECT_EQ(capture[7], 0xF5); // care
    // The first bus B sample matches the mask on every bit it cares about.
    EXPECT_EQ(w.state().BusBSamples[0] & 0xF5, 0x31);
}

TEST(LanPage, GeneratorPatternGoesOutBeforeTheCaptureAndComesBackThroughTheLoopback) {
    LanWindow w(logicScenario(0xFF));
    auto& pattern = w.state().BusBSamples;
    for (std::size_t i = 0; i < 1024; ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
    w.click("spbtLANTimeDiv1us");
    w.run();
    const std::vector<CommandBytes> log = w.sim.instrument.commandLog();
    std::vector<std::uint8_t> codes;
    for (const CommandBytes& c : log)
        if (c[0] == cmdGeneratorBlock || c[0] == cmdLogicCapture)
            codes.push_back(c[0]);
    // 1024 pattern bytes in 128-byte blocks give 8 generator blocks, plus one capture, which makes
    // 9.
    ASSERT_EQ(codes.size(), 9u);
    EXPECT_EQ(codes.back(), cmdLogicCapture);
    const std::vector<CommandBytes> blocks = w.commands(cmdGeneratorBlock);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // 130 bytes: the command code, the block index, then 128 pattern bytes taken in order.
        ASSERT_EQ(blocks[b].size(), 130u);
        EXPECT_EQ(blocks[b][1], b);
        EXPECT_TRUE(std::equal(blocks[b].begin() + 2, blocks[b].end(), pattern.begin() + 128 * b));
    }
    EXPECT_EQ(w.commands(cmdLogicCapture)[0][1] & 0x1F, 0x10); // generator mode, outputs held
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(w.state().BusASamples[i], pattern[i]) << i;
    // Bus B is drawn from the pattern at the selected period.
    EXPECT_EQ(w.lan->chart()->pointCount(8), 1024);
    // At the 1 µs period the last bus B point lies at 1023 µs.
    EXPECT_DOUBLE_EQ(w.lan->chart()->lastX(8), 1023.0);
}

TEST(LanPage, LeavingTheGeneratorReleasesTheOutputsAndTheFastestPeriodFollowsTheMode) {
    LanWindow w;
    auto* fastest = w.button("spbtLANTimeDiv05us");
    EXPECT_EQ(fastest->text().toStdString(), "0,5мкc");
    // Clearing the log lets only the commands caused by the mode change be counted.
    w.sim.instrument.clearCommandLog();
    w.click("spbtLANModeBusA");
    EXPECT_EQ(w.commands(cmdReleaseOutputs).size(), 1u);
    EXPECT_EQ(fastest->text().toStdString(), "0,6мкc");
    EXPECT_DOUBLE_EQ(w.state().GeneratorSamplePeriod, 0.625);
    EXPECT_TRUE(w.button("spbtLANTriggerMaskOnBusB")->isEnabled());
    // A second click leaves the two-bus mode; the fastest label changes again, and the mask
    // trigger on bus B is no longer offered.
    w.click("spbtLANModeBusA");
    EXPECT_EQ(fastest->text().toStdString(), "0,3мкc");
    EXPECT_FALSE(w.button("spbtLANTriggerMaskOnBusB")->isEnabled());
}

TEST(LanPage, PeriodsFromOneHundredMicrosecondsShowTheAxisInMilliseconds) {
    LanWindow w;
    w.click("spbtLANTimeDiv10us");
    w.run();
    LaneChart* chart = w.lan->chart();
    EXPECT_EQ(chart->axisTitle().toStdString(), "Время, мкс");
    // 1023 × 10 µs.
    EXPECT_DOUBLE_EQ(chart->lastX(0), 10230.0);
    w.click("spbtLANTimeDiv100us");
    EXPECT_EQ(chart->axisTitle().toStdString(), "Время, мс");
    // 10230 µs is shown as 10.23 ms.
    EXPECT_DOUBLE_EQ(chart->lastX(0), 10.23); // the data keeps its own period
    EXPECT_DOUBLE_EQ(chart->minimum(), 0.0);
    // The axis spans 127 periods: 127 × 100 µs = 12.7 ms, and at 20 µs it spans 2540 µs.
    EXPECT_DOUBLE_EQ(chart->maximum(), 12.7);
    w.click("spbtLANTimeDiv20us");
    EXPECT_EQ(chart->axisTitle().toStdString(), "Время, мкс");
    EXPECT_DOUBLE_EQ(chart->lastX(0), 10230.0);
    EXPECT_DOUBLE_EQ(chart->maximum(), 127 * 20.0);
}

TEST(LanPage, SearchFindsTheValueForwardAndBackwardOrSaysWhyNot) {
    LanWindow w;
    w.click("spbtLANModeBusA");
    w.click("spbtLANTimeDiv10us");
    w.find<QRadioButton>("rbLANFindSourceBusB")->setChecked(true);
    // Before any capture bus B is empty, so the search only shows a message.
    w.click("spbtOpenLANFindForward");
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0], "Шина B не содержит данных для поиска.");

    w.run();
    const auto& b = w.state().BusBSamples;
    // Bus B counts up by one, so b[0] + 100 comes back every 256 samples.
    const std::uint8_t target = static_cast<std::uint8_t>(b[0] + 100); // at index 100 and 356
    auto* dec = w.find<QLineEdit>("edLANFindDEC");
    dec->clear();
    QTest::keyClicks(dec, QString::number(target + 256)); // only the low 8 bits count
    // Return reduces the typed value to its low 8 bits and fills the HEX field to match.
    QTest::keyClick(dec, Qt::Key_Return);
    EXPECT_EQ(w.find<QLineEdit>("edLANFindDEC")->text().toInt(), target);
    EXPECT_EQ(w.find<QLineEdit>("edLANFindHEX")->text(), QString::asprintf("%02X", target));

    w.click("spbtOpenLANFindForward");
    EXPECT_EQ(w.state().LastFoundIndex, 100);
    EXPECT_EQ(w.text("lbLANMarker1BusBHex"), QString::asprintf("0x%02X", target));
    w.click("spbtOpenLANFindForward");
    EXPECT_EQ(w.state().LastFoundIndex, 356);
    // The marker lands at sample 356 × 10 µs = 3560 µs, within a tolerance of one 400th of the
    // axis.
    EXPECT_NEAR(w.lan->markers()->value(0), 3560.0, w.lan->chart()->maximum() / 400);
    // Searching back from 356 finds 100.
    w.click("spbtOpenLANFindBack");
    EXPECT_EQ(w.state().LastFoundIndex, 100);

    // Bus A holds only A0 and A1: 0x55 never occurs; the last hit stays.
    w.find<QRadioButton>("rbLANFindSourceBusA")->setChecked(true);
    auto* hex = w.find<QLineEdit>("edLANFindHEX");
    hex->clear();
    // "g" is dropped, leaving 0x55.
    QTest::keyClicks(hex, "5g5");
    w.click("spbtOpenLANFindForward");
    ASSERT_EQ(w.messages.size(), 2u);
    EXPECT_EQ(w.messages[1], "Комбинация: 01010101 (0x55) не найдена.");
    EXPECT_EQ(w.state().LastFoundIndex, 100);
}

// A search field that holds no value of its kind refuses the search, naming the field; the value
// searched for and the fields stay as they were, and the field stays marked as edited.
TEST(LanPage, SearchFieldsRefuseWhatIsNoValueOfTheirKind) {
    LanWindow w;
    w.click("spbtLANModeBusA");
    w.run();
    w.find<QRadioButton>("rbLANFindSourceBusB")->setChecked(true);
    const struct {
        const char* edit;
        const char* text;
        const char* message;
    } cases[] = {
        {"edLANFindDEC", "", "Поле «DEC:» не заполнено."},
        {"edLANFindDEC", "-5", "Поле «DEC:»: -5 вне допустимых пределов."},
        {"edLANFindDEC", "1e3", "Поле «DEC:»: 1e3 вне допустимых пределов."},
        {"edLANFindHEX", "G1", "Поле «HEX:»: «G1» не является шестнадцатеричным числом."},
        {"edLANFindBIN", "12", "Поле «BIN:»: «12» не является двоичным числом."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        auto* field = w.find<QLineEdit>(QString::fromLatin1(c.edit));
        QTest::keyClick(field, Qt::Key_End); // marks the field as edited
        field->setText(QString::fromLatin1(c.text));
        w.errors.clear();
        w.click("spbtOpenLANFindForward");
        ASSERT_EQ(w.errors.size(), 1u);
        EXPECT_EQ(w.errors[0].rfind(c.message, 0), 0u) << w.errors[0];
        // A refused search leaves SearchValue at 0 and records no hit (-1).
        EXPECT_EQ(w.state().SearchValue, 0);
        EXPECT_EQ(w.state().LastFoundIndex, -1);
        // The BIN field shows the refused text only when it was the field edited; otherwise it
        // keeps 00000000, because a refused value is not carried into the other fields.
        EXPECT_EQ(w.find<QLineEdit>("edLANFindBIN")->text(),
                  c.edit == std::string("edLANFindBIN") ? c.text : "00000000");
        // Still marked: the next search is refused the same way.
        w.click("spbtOpenLANFindForward");
        EXPECT_EQ(w.errors.size(), 2u);
        // A valid value goes back in so the next case starts from a field that holds a value.
        field->setText(c.edit == std::string("edLANFindBIN") ? "00000000" : "0");
    }
}

TEST(LanPage, MarkerReadoutsShowBothBusesUnderEachMarker) {
    LanWindow w;
    w.click("spbtLANModeBusA");
    w.click("spbtLANTimeDiv10us");
    w.run();
    w.lan->MoveLANMarkerToTime(8, 2, 2000.0); // sample 200 of bus B, in the middle of the plot
    const std::uint8_t a = w.state().BusASamples[200];
    const std::uint8_t b = w.state().BusBSamples[200];
    EXPECT_EQ(w.text("lbLANMarker2BusAHex"), QString::asprintf("0x%02X", a));
    EXPECT_EQ(w.text("lbLANMarker2BusBHex"), QString::asprintf("0x%02X", b));
    EXPECT_EQ(w.text("lbLANMarker2BusABin").size(), 9);
    // The time is written with a comma as the decimal separator.
    EXPECT_NE(w.text("lbLANMarker2Time").indexOf(QStringLiteral("2000,0 мкс")), -1);

    const QByteArray dir = qgetenv("TRALVEX_SCREENSHOT_DIR");
    // A screenshot at the default window size is saved only when the environment variable names a
    // folder.
    if (!dir.isEmpty()) {
        w.window->resize(1200, 820);
        QTest::qWait(50);
        w.window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lan_page.png"));
    }
}

TEST(LanPage, ChannelNamesFeedEveryListAndTheSettings) {
    LanWindow w;
    QComboBox* trigger = w.list("cbLANTriggerEdgeCh");
    QComboBox* pulses = w.list("cbLANPassImpulsCh");
    // The single-bus lists hold eight channels.
    ASSERT_EQ(trigger->count(), 8);
    EXPECT_EQ(trigger->itemText(0).toStdString(), "Канал A0");
    trigger->setCurrentIndex(3);

    // The middle byte is green: 0x8000 gives (0, 128, 0) and is stored later as 32768.
    w.lan->setChannel(3, QStringLiteral("CLK"), 0x00008000);
    w.lan->setChannel(12, QStringLiteral("Очень длинное название"), 0x00FF00FF);
    EXPECT_EQ(trigger->itemText(3).toStdString(), "CLK");
    EXPECT_EQ(pulses->itemText(3).toStdString(), "CLK");
    EXPECT_EQ(trigger->currentIndex(), 3);
    auto* label = w.find<QLabel>("lbLANChA3Caption");
    EXPECT_EQ(label->text().toStdString(), "CLK");
    // Bus A captions are right-aligned, bus B captions left-aligned.
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_TRUE(w.find<QLabel>("lbLANChB4Caption")->alignment() & Qt::AlignLeft);
    EXPECT_EQ(w.lan->chart()->channelColor(3), QColor(0, 0x80, 0));

    // Sixteen channels in the two-bus mode, the selection kept; back to eight, an index of 8 or
    // more falls back to 0.
    w.click("spbtLANModeBusA");
    ASSERT_EQ(trigger->count(), 16);
    EXPECT_EQ(pulses->itemText(12).toStdString(), "Очень длинное название");
    EXPECT_EQ(trigger->currentIndex(), 3);
    pulses->setCurrentIndex(12);
    w.click("spbtLANModeBusA");
    EXPECT_EQ(pulses->count(), 8);
    EXPECT_EQ(pulses->currentIndex(), 0);

    // Closing writes the settings, which then hold the name, the colour in decimal and the mode.
    w.close();
    const std::string ini = w.readSettings();
    EXPECT_NE(ini.find("a3=CLK"), std::string::npos);
    EXPECT_NE(ini.find("ca3=32768"), std::string::npos);
    EXPECT_NE(ini.find("LanRegim=1"), std::string::npos);
}

TEST(LanPage, SettingsRestoreModePeriodNamesAndHold) {
    TestWindow t(TestWindowSetup().withScenario(logicScenario()));
    // The settings are written before start() so the page reads them as it starts. LanRegim=2
    // restores the BusA mode, LANTagDiv=20 the 20 µs period, and ca0 = 65280 = 0xFF00 the colour
    // (0, 255, 0).
    t.writeSettings("[main]\nmiLANKeepOUT=0\na0=DATA\nca0=65280\nLanRegim=2\nLANTagDiv=20\n");
    t.start();
    auto* lan = t.window->page<LanPage>();
    EXPECT_TRUE(t.find<SpeedButton>("spbtLANModeBusA")->isDown());
    EXPECT_TRUE(t.find<SpeedButton>("spbtLANTimeDiv20us")->isDown());
    EXPECT_DOUBLE_EQ(lan->logic().GeneratorSamplePeriod, 20.0);
    EXPECT_EQ(t.find<QComboBox>("cbLANTriggerEdgeCh")->itemText(0).toStdString(), "DATA");
    EXPECT_EQ(lan->chart()->channelColor(0), QColor(0, 255, 0));
    EXPECT_FALSE(t.action("miLANKeepOUT")->isChecked());
}

TEST(LanPage, ClearEmptiesTheTracesAndTheGeneratorPattern) {
    LanWindow w;
    // A set step shows whether Clear also zeroes the generator pattern.
    w.state().BusBSamples[5] = 0xFF;
    w.run();
    ASSERT_EQ(w.state().BusASampleCount, 1024u);
    w.window->pages()->setCurrentIndex(3);
    w.window->miEditClearClick();
    EXPECT_EQ(w.state().BusASampleCount, 0u);
    EXPECT_EQ(w.lan->chart()->pointCount(0), 0);
    EXPECT_EQ(w.lan->chart()->pointCount(8), 1024); // the cleared pattern is still drawn
    EXPECT_EQ(w.state().BusBSamples[5], 0);
}

TEST(LanPage, FitsTheDefaultWindowWithoutScrolling) {
    LanWindow w;
    w.window->resize(1200, 820);
    QTest::qWait(20);
    auto* controls = w.find<QScrollArea>("scrollLANControls");
    ASSERT_NE(controls, nullptr);
    // A scroll maximum of 0 means the controls fit at 1200 × 820 without a vertical scroll bar.
    EXPECT_EQ(controls->verticalScrollBar()->maximum(), 0);
    // Every lane gets its label beside it, none overlapping the next.
    const QLabel* a0 = w.find<QLabel>("lbLANChA0Caption");
    const QLabel* a1 = w.find<QLabel>("lbLANChA1Caption");
    // A0's caption ends at or above the top of A1's caption, so the two do not overlap.
    EXPECT_LE(a0->geometry().bottom(), a1->geometry().top());
}

} // namespace
} // namespace tralvex::testing
