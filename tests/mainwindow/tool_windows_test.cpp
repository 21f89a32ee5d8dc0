// The tool windows reached from the main window: menu items, the pages' buttons, the folders
// the settings file keeps, and the sound alerts fed by the oscilloscope.
#include "clbr.h"
#include "filtration.h"
#include "osc_buzzer.h"
#include "speed_button.h"
#include "window_fixture.h"

#include <QTest>

namespace tralvex::testing {
namespace {

TEST(ToolWindows, MenuItemsShowTheirWindows) {
    TestWindow t(TestWindowSetup().withParameters({"-QZWV"}));
    t.start();
    const ToolWindows& tools = t.window->toolWindows();
    ASSERT_TRUE(tools.buzzer && tools.clbr && tools.filtr && tools.update && tools.about);
    t.action("miAnalogSound")->trigger();
    EXPECT_TRUE(tools.buzzer->isVisible());
    t.action("miClbr")->trigger();
    EXPECT_TRUE(tools.clbr->isVisible());
}

TEST(ToolWindows, FilterButtonsOpenTheDesignerForTheirChannel) {
    TestWindow t;
    t.start();
    TfmFiltr* filtr = t.window->toolWindows().filtr;
    QTest::mouseClick(t.find<SpeedButton>("spbtOscFiltrationSetCh2"), Qt::LeftButton);
    EXPECT_TRUE(filtr->isVisible());
    EXPECT_EQ(filtr->windowTitle(), "Задать параметры фильтра для канала B");
    EXPECT_FALSE(t.window->responses().EditedIsChannelA());
    // While it is shown, the other channel's button only brings it forward.
    QTest::mouseClick(t.find<SpeedButton>("spbtOscFiltrationSetCh1"), Qt::LeftButton);
    EXPECT_FALSE(t.window->responses().EditedIsChannelA());
}

TEST(ToolWindows, DialogFoldersLiveInTheWindowsAndSurviveARestart) {
    TestWindow t;
    t.writeSettings("[main]\nodOpenFlt=/tmp/flt-here/\nodOpenSound=/tmp/wav-here/\n");
    t.start();
    EXPECT_EQ(t.window->toolWindows().filtr->openFolder(), "/tmp/flt-here/");
    EXPECT_EQ(t.window->toolWindows().buzzer->soundFolder(), "/tmp/wav-here/");
    t.window->toolWindows().buzzer->setSoundFolder("/tmp/wav-chosen/");
    t.close();
    EXPECT_NE(t.readSettings().find("odOpenSound=/tmp/wav-chosen/"), std::string::npos);
}

} // namespace
} // namespace tralvex::testing
