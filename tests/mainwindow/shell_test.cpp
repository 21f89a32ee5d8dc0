// The window frame: menus, the calibration switch, the device start-up without an instrument,
// help, status panel, page switching, clear, the update refusal and closing during a capture.

#include "lane_chart.h"
#include "logic/lan_page.h"
#include "window_fixture.h"

#include "chart.h"
#include "chart_series.h"
#include "fft/fft_page.h"
#include "osc/osc_page.h"
#include "speed_button.h"
#include "usb.h"
#include "user_error.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

namespace tralvex {
namespace {

using testing::TestWindow;

// Passes the text through errorText so each expectation compares against the formatting the error
// box applies, not against the raw message.
std::string boxText(const char* text) {
    return errorText(UserError(text)).toStdString();
}

// Each action must exist under its object name, carry exactly the listed shortcut, with an empty
// string meaning none, and have the listed enabled state; the ASSERT on null stops the test before
// a missing action is dereferenced.
TEST(Shell, MenuItemsHaveTheirShortcutsAndOnlyBuiltCommandsAreEnabled) {
    TestWindow t;
    struct Item {
        const char* name;
        const char* shortcut;
        bool enabled;
    };
    // Shortcuts are compared as the text QKeySequence::toString produces, so each string must
    // match that output exactly, including the order of the modifiers.
    const Item items[] = {
        {"miFileOpen", "Ctrl+O", true},
        {"miFileSaveData", "Ctrl+S", true},
        {"miFileSaveEMF", "Ctrl+Shift+S", true},
        {"miFileSaveBMP", "Ctrl+Alt+S", true},
        {"miFileExport", "Ctrl+E", true},
        {"miFilePreView", "Ctrl+Shift+P", true},
        {"miFilePrint", "Ctrl+P", true},
        {"miFileQuit", "Ctrl+Q", true},
        {"miEditCopyEMF", "Ctrl+C", true},
        {"miEditCopyBMP", "Ctrl+X", true},
        {"miEditClear", "Ctrl+N", true},
        {"miAnalog8bit", "", true},
        {"miAnalog10bit", "", true},
        {"miEvenningCh1Max", "", true},
        {"miEvenningCh2No", "", true},
        {"miAnalogGetParamAfter", "", true},
        {"miAnalogSound", "Ctrl+Z", true},
        {"miClbr", "", false}, // hidden without the start-up switch, and so disabled
        {"miLANPatch", "Ctrl+G", true},
        {"miLANKeepOUT", "Ctrl+K", true},
        {"miLANSelectByMarker", "Ctrl+M", true},
        {"miLANStat", "Ctrl+T", true},
        {"miLANStatOnTop", "", true},
        {"miLAN_1Wire", "", true},
        {"miUpDate", "", true},
        {"miHelp", "F1", true},
        {"miAbout", "", true},
    };
    // The item name is streamed into every failure so the row that broke can be told apart.
    for (const Item& item : items) {
        QAction* action = t.action(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->shortcut().toString().toStdString(), item.shortcut) << item.name;
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
    }
    // Radio groups: one item of each checked, choosing another moves the check.
    EXPECT_TRUE(t.action("miAnalog10bit")->isChecked());
    // The evenning group's default is the "No" item for channel 1, which the table above does not
    // list.
    EXPECT_TRUE(t.action("miEvenningCh1No")->isChecked());
    // Triggering one item of the parameter-timing group must uncheck its partner, which shows the
    // two belong to one exclusive group.
    t.action("miAnalogGetParamAfter")->trigger();
    EXPECT_FALSE(t.action("miAnalogGetParamBefore")->isChecked());
}

// The switch counts only as the first start-up parameter, and its letters may be in any case; a
// shorter prefix, or the full switch in second place, leaves the item hidden.
TEST(Shell, CalibrationItemShowsOnlyWithTheSwitchAsFirstParameter) {
    const struct {
        QStringList parameters;
        bool visible;
    } cases[] = {
        {{"-qzwv"}, true}, {{"-QZWV", "x"}, true}, {{"-QzWv"}, true},
        {{}, false},       {{"-qzw"}, false},      {{"x", "-QZWV"}, false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh window, because visibility is decided at start from the
        // parameters given.
        TestWindow t(testing::TestWindowSetup().withParameters(c.parameters));
        t.start();
        EXPECT_EQ(t.action("miClbr")->isVisible(), c.visible) << c.parameters.join(' ').toStdString();
        // The separator must follow the item's visibility in every case.
        EXPECT_EQ(t.action("miAnalogSeparator3")->isVisible(), c.visible);
    }
}

// With no device, start must raise exactly one error box with the open-failed text, and the window
// must stay fully usable afterwards.
TEST(Shell, NoInstrumentAtStartShowsTheErrorAndLeavesTheWindowUsable) {
    TestWindow t(testing::TestWindowSetup().unplugged());
    // LastTs=2 selects page 2, so the check after start proves the settings were read even though
    // the device failed to open.
    t.writeSettings("[main]\nLastTs=2\n");
    t.start();
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0], boxText(kOpenFailedText));
    // The shown text must contain no carriage return, even where a message is written with CRLF
    // line breaks.
    EXPECT_EQ(t.errors[0].find('\r'), std::string::npos);

    // The settings were applied before the device, and the window goes on working.
    EXPECT_EQ(t.window->pages()->currentIndex(), 2);
    // Switching to page 0 afterwards must still move the picture source to the oscilloscope chart.
    t.window->pages()->setCurrentIndex(0);
    EXPECT_EQ(t.window->currentPictureSource(),
              static_cast<tralvex::PictureSource*>(t.window->page<tralvex::OscPage>()->chart()));
    // None of the four tabs may be left disabled by the failed start.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(t.window->pages()->isTabEnabled(i));
    // The update window must still open and close without an instrument.
    EXPECT_TRUE(t.updateWindowOpensAndCloses());
}

// A simulated instrument reporting its loader must produce only the loader message and must not
// touch the calibration table.
TEST(Shell, InstrumentInItsLoaderAtStartShowsTheUpdateMessage) {
    sim::Scenario scenario = sim::Scenario::builtIn();
    scenario.startInLoader = true;
    TestWindow t(testing::TestWindowSetup().withScenario(scenario));
    // Copying the table before start lets the comparison below prove that start left it unchanged.
    const CalibrationValues before = t.window->acquisition().CalibrationTable;
    t.start();
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0], boxText(kLoaderRunningText));
    EXPECT_EQ(t.window->acquisition().CalibrationTable, before);
}

// On a normal start, no error box appears and the table equals the one stored in the simulated
// instrument.
TEST(Shell, StartReadsTheInstrumentsCalibrationTable) {
    TestWindow t;
    t.start();
    EXPECT_TRUE(t.errors.empty());
    EXPECT_EQ(t.window->acquisition().CalibrationTable, *t.sim.instrument.storedCalibration());
}

// The help file is absent from the fixture folder, so the message must be the fixed prefix, CRLF,
// then the full path under that folder.
TEST(Shell, HelpWithoutItsFileNamesTheFullPath) {
    TestWindow t;
    t.start();
    const std::string path = (t.folder / "help" / "index.html").string();
    try {
        t.window->miHelpClick();
        // Reached only if miHelpClick returns without throwing.
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), "Не найден файл помощи:\r\n" + path);
    }
}

// A status tip takes priority over the status text; text set while a tip is shown is held back and
// appears once an empty tip clears the hint.
TEST(Shell, StatusPanelShowsTheHintOrElseStatusText) {
    TestWindow t;
    t.start();
    QLabel* panel = t.window->statusPanel();
    t.window->setStatusText("Ждем");
    EXPECT_EQ(panel->text(), "Ждем");

    QStatusTipEvent hint("Подсказка");
    QCoreApplication::sendEvent(t.window.get(), &hint);
    EXPECT_EQ(panel->text(), "Подсказка");
    t.window->setStatusText("Другой текст"); // the hint stays while it shows
    EXPECT_EQ(panel->text(), "Подсказка");

    // An empty tip clears the hint, and the panel shows the latest status text, not the one set
    // before the hint.
    QStatusTipEvent none("");
    QCoreApplication::sendEvent(t.window.get(), &none);
    EXPECT_EQ(panel->text(), "Другой текст");
}

TEST(Shell, PageChangeSetsMenuHintsAndCurrentChart) {
    TestWindow t;
    t.start();
    QTabWidget* pages = t.window->pages();
    const char* clearHints[] = {"Очистить окно осциллографа", "Очистить окно спектр анализатора",
                                "Очистить окно самописца", "Очистить окно логического анализатора"};
    // The pages are visited out of order so each hint must come from the page just selected; the
    // loop ends on page 0 for the checks that follow.
    for (int page : {3, 1, 2, 0}) {
        pages->setCurrentIndex(page);
        EXPECT_EQ(t.action("miEditClear")->statusTip(), clearHints[page]);
        // The tool tip is updated together with the status tip.
        EXPECT_EQ(t.action("miEditClear")->toolTip(), clearHints[page]);
    }
    EXPECT_EQ(t.action("miFileSaveBMP")->statusTip(),
              "Сохранить осциллограммы в виде растрового рисунка (*.png, *.bmp)");
    // Both sides are cast to the base pointer so the chart is compared as the window's picture
    // source.
    EXPECT_EQ(t.window->currentPictureSource(),
              static_cast<tralvex::PictureSource*>(t.window->page<tralvex::OscPage>()->chart()));
    pages->setCurrentIndex(1);
    EXPECT_EQ(t.window->currentPictureSource(),
              static_cast<tralvex::PictureSource*>(t.window->page<tralvex::FftPage>()->chart()));
    pages->setCurrentIndex(3);
    EXPECT_EQ(t.window->currentPictureSource(),
              static_cast<tralvex::PictureSource*>(t.window->page<tralvex::LanPage>()->chart()));
}

// Leaving page 1 and returning to page 0 must restore the oscilloscope's channel and timing state,
// whatever the other page changed in the shared acquisition state.
TEST(Shell, PageChangeToTheOscilloscopeReappliesItsTimeBase) {
    TestWindow t;
    t.start();
    t.window->pages()->setCurrentIndex(1);
    // Another page changes the shared state; coming back restores the oscilloscope's.
    AcquisitionState& acq = t.window->acquisition();
    acq.ChannelOnB = false;
    // A rate the oscilloscope does not use, with the count rule applied, so every value checked
    // below differs before the switch.
    acq.SetSampleRate(1234);
    acq.applySampleCountRule();
    t.window->pages()->setCurrentIndex(0);
    EXPECT_TRUE(acq.ChannelOnB);
    EXPECT_EQ(acq.SampleCount, 256);
    EXPECT_DOUBLE_EQ(acq.SamplePeriod, 0.0002);
}

TEST(Shell, ClearEmptiesEverySeriesOfTheCurrentChart) {
    TestWindow t;
    t.start();
    Chart* chart = t.window->page<tralvex::OscPage>()->chart();
    // At least two series make the clear check cover more than one series.
    ASSERT_GE(chart->seriesCount(), 2);
    for (int i = 0; i < chart->seriesCount(); ++i)
        chart->series(i)->add(1.0, 2.0);
    t.action("miEditClear")->trigger();
    for (int i = 0; i < chart->seriesCount(); ++i)
        EXPECT_EQ(chart->series(i)->count(), 0);
}

// Disabling the other pages from the recorder page stands for a running measurement; update must
// refuse with its message and work again once the pages are re-enabled.
TEST(Shell, UpdateIsRefusedWhileAnotherPageMeasures) {
    TestWindow t;
    t.start();
    QWidget* recorder = t.find<QWidget>("tsRec");
    t.window->setOtherPagesEnabled(recorder, false);
    // The oscilloscope page is among the pages disabled.
    EXPECT_FALSE(t.window->page<tralvex::OscPage>()->isEnabled());
    try {
        t.window->miUpDateClick();
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "Перед обновлением ПО, пожалуйста, остановите запущенное измерение.");
    }
    t.window->setOtherPagesEnabled(recorder, true);
    EXPECT_TRUE(t.updateWindowOpensAndCloses());
}

// Closing while the oscilloscope captures must hide the window, stop the capture and write the
// settings file.
TEST(Shell, ClosingDuringACaptureStopsItAndWritesTheSettings) {
    TestWindow t;
    t.start();
    auto* run = t.find<SpeedButton>("spbtOscRun");
    ASSERT_NE(run, nullptr);
    run->click();
    ASSERT_TRUE(t.window->page<tralvex::OscPage>()->isMeasuring());
    // Update is refused while the capture runs, as in the disabled-pages case.
    EXPECT_THROW(t.window->miUpDateClick(), UserError);

    t.close();
    EXPECT_FALSE(t.window->isVisible());
    EXPECT_FALSE(t.window->page<tralvex::OscPage>()->isMeasuring());
    // The written settings must contain this exact key and value.
    EXPECT_NE(t.readSettings().find("OscOnCh=3"), std::string::npos);
}

// The hint under the mouse follows the button it belongs to without another mouse move.
TEST(Shell, StatusBarFollowsTheHintOfTheButtonUnderTheMouse) {
    TestWindow t;
    t.start();
    auto* run = t.find<SpeedButton>("spbtOscRun");
    // Moving onto the button and then one pixel within it puts the mouse over it, so its status
    // tip reaches the panel.
    QTest::mouseMove(run);
    QTest::mouseMove(run, run->rect().center() + QPoint(1, 0));
    ASSERT_EQ(t.window->statusPanel()->text(), run->statusTip());
    // Starting the capture changes the button's own tip, and the panel must follow it without
    // another mouse move.
    run->click();
    EXPECT_EQ(t.window->statusPanel()->text(), run->statusTip());
    EXPECT_NE(run->statusTip(), QStringLiteral("Запустить циклическое измерение"));
    run->click();
    // Stopping may take time, so the test waits for the measurement to end before expecting the
    // start hint back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.window->page<tralvex::OscPage>()->isMeasuring(); }));
    EXPECT_EQ(t.window->statusPanel()->text(), QStringLiteral("Запустить циклическое измерение"));
}

// The tips exist right after construction; start() is not called.
TEST(Shell, ServiceMenuItemsHaveTheirHints) {
    TestWindow t;
    EXPECT_EQ(t.action("miClbr")->statusTip(), QStringLiteral("Открыть окно калибровки"));
    EXPECT_EQ(t.action("miAnalogSound")->statusTip(),
              QStringLiteral("Открыть окно задания звукового сопровождения измерений в режиме осциллографа и "
                             "спектранализатора"));
}

} // namespace
} // namespace tralvex

namespace tralvex {
namespace {

// Every page shows all its controls at the default size and at the window's minimum size, with
// no scroll bar. Set TRALVEX_SCREENSHOT_DIR to keep the pictures for a look.
TEST(Shell, EveryPageFitsTheDefaultAndTheMinimumWindow) {
    TestWindow t;
    t.start();
    // The minimum is the larger of minimumSizeHint and minimumSize in each dimension.
    const QSize minimum = t.window->minimumSizeHint().expandedTo(t.window->minimumSize());
    const QByteArray folder = qgetenv("TRALVEX_SCREENSHOT_DIR");
    for (const QSize size : {QSize(1200, 820), minimum}) {
        t.window->resize(size);
        for (int i = 0; i < t.window->pages()->count(); ++i) {
            t.window->pages()->setCurrentIndex(i);
            // The short wait lets the layout settle before the scroll bar ranges are read.
            QTest::qWait(30);
            QWidget* page = t.window->pages()->widget(i);
            const QString name = page->objectName();
            for (auto* area : page->findChildren<QScrollArea*>()) {
                // A maximum of 0 means the page's content fits without scrolling.
                EXPECT_EQ(area->verticalScrollBar()->maximum(), 0)
                    << name.toStdString() << " at " << size.width() << "x" << size.height();
            }
            // Screenshots are saved only when the variable is set, named after the page and the
            // size, for example page-1200x820.png.
            if (!folder.isEmpty())
                t.window->grab().save(
                    QDir(QString::fromLocal8Bit(folder))
                        .filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
        }
    }
}

} // namespace
} // namespace tralvex
