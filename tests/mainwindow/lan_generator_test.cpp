// The logic page's generator editor, patch mode and statistics window against the simulated
// instrument: edits from the buttons and the mouse reaching the table and the bus B trace,
// pattern files, the pattern played back through the loopback, shifting and splicing a patch,
// and the statistics of a known capture.

#include "lan_test_window.h"
#include "lane_chart.h"
#include "logic/generator_table_model.h"
#include "patch_splice.h"
#include "user_error.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <fstream>

namespace tralvex::testing {
namespace {

// Adds helpers to LanWindow that read and write the generator pattern through state().BusBSamples,
// type into edits, check that the table and the trace agree, and send mouse events to the lane
// chart.
struct GenWindow : LanWindow {
    using LanWindow::LanWindow;

    // Returns a reference so a test can write a step directly; such writes reach the table and the
    // trace only after RefreshGeneratorRange.
    std::uint8_t& step(int k) const { return state().BusBSamples[static_cast<std::size_t>(k)]; }
    void setPattern(std::uint8_t (*f)(int)) {
        for (int k = 0; k < 1024; ++k)
            step(k) = f(k);
        // Refreshing 0..1023 redraws the table and the bus B trace after the direct writes above.
        lan->RefreshGeneratorRange(0, 1023);
    }
    std::vector<int> steps(int first, int last) const {
        // Last is inclusive, so steps(0, 5) gives six values; they come back as ints so EXPECT_EQ
        // can compare them with vector<int> literals.
        return std::vector<int>(state().BusBSamples.begin() + first, state().BusBSamples.begin() + last + 1);
    }
    void type(const char* edit, const char* text) const {
        auto* e = find<QLineEdit>(QString::fromLatin1(edit));
        // Clearing first makes the typed text replace the edit's value instead of adding to it.
        e->clear();
        QTest::keyClicks(e, QString::fromLatin1(text));
    }
    // The table and the bus B trace both show what the pattern holds at step k.
    void expectShown(int k) const {
        const QAbstractItemModel* model = lan->generatorTable()->model();
        // Column 1 shows the step as two uppercase hex digits, e.g. 0x1A as "1A".
        EXPECT_EQ(model->data(model->index(k, 1)).toString(), QString::asprintf("%02X", step(k))) << "step " << k;
        for (int j = 0; j < 8; ++j)
            ASSERT_DOUBLE_EQ(lan->chart()->pointY(8 + j, k), (7 - j) + ((step(k) >> j & 1) ? 0.7 : 0.0))
                << "step " << k << " channel B" << j;
    }
    void mouse(QEvent::Type type, Qt::MouseButton button, double step, double level) const {
        LaneChart* chart = lan->chart();
        // The step index times the generator period gives the x time. The level is in lane units,
        // so 5.3 lies in B2's lane (5 to 6).
        const QPointF at(chart->xToPixel(step * state().GeneratorSamplePeriod), chart->yToPixel(level));
        // On release no button is held; on press and move the given button is.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move event carries no triggering button, while press and release carry the one given.
        QMouseEvent event(type, at, chart->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(chart, &event);
    }
};

std::uint8_t ramp(int k) {
    // Steps 0..5 hold 0x10..0x15; the cast wraps, so step 240 holds 0x00.
    return static_cast<std::uint8_t>(0x10 + k);
}

TEST(LanGenerator, EachEditChangesThePatternTheTableAndTheTrace) {
    struct Case {
        const char* what;
        int top, bottom;
        const char* button;
        const char* edit; // an edit to type into first, or null
        const char* text;
        std::vector<int> want; // steps 0..5 afterwards
        int selTop, selBottom; // the selection afterwards
    };
    // Selection rows are one-based: "all 1" on rows 2..3 changes steps 1 and 2. For example,
    // "channel 2 to 1" ORs 0x04 into 0x10 and 0x11 (0x14, 0x15). Typing "94" leaves channel 4, so
    // bit 4 is cleared on steps 0..5. INC by 3 keeps the first step and adds 3 per row (0x10,
    // 0x13, 0x16, 0x19). DEC by 9 gives 0x11 - 9 = 0x08. Moving the block down zeroes the row it
    // leaves and overwrites the row below.
    const Case cases[] = {
        {"all 1", 2, 3, "spbtLANGeneratorAll1", nullptr, "", {0x10, 0xFF, 0xFF, 0x13, 0x14, 0x15}, 2, 3},
        {"channel 2 to 1",
         1,
         2,
         "spbtLANGeneratorCh1",
         "edLANGeneratorCh1",
         "2",
         {0x14, 0x15, 0x12, 0x13, 0x14, 0x15},
         1,
         2},
        {"channel 4 to 0", 1, 6, "spbtLANGeneratorCh0", "edLANGeneratorCh0", "94", {0, 1, 2, 3, 4, 5}, 1, 6},
        {"all inverted", 1, 1, "spbtLANGeneratorAllInv", nullptr, "", {0xEF, 0x11, 0x12, 0x13, 0x14, 0x15}, 1, 1},
        {"INC by 3",
         1,
         4,
         "spbtLANGeneratorINC",
         "spbtLANGeneratorStep",
         "3",
         {0x10, 0x13, 0x16, 0x19, 0x14, 0x15},
         1,
         4},
        {"DEC by 9",
         2,
         3,
         "spbtLANGeneratorDEC",
         "spbtLANGeneratorStep",
         "09",
         {0x10, 0x11, 0x08, 0x13, 0x14, 0x15},
         2,
         3},
        {"multiplied", 1, 2, "spbtLANGeneratorAllMulti", nullptr, "", {0x10, 0x11, 0x10, 0x11, 0x10, 0x11}, 1, 2},
        {"down", 1, 2, "spbtDownGeneratorData", nullptr, "", {0, 0x10, 0x11, 0x13, 0x14, 0x15}, 2, 3},
        {"up", 2, 3, "spbtUpGeneratorData", nullptr, "", {0x11, 0x12, 0, 0x13, 0x14, 0x15}, 1, 2},
        {"cut", 2, 3, "spbtCutGeneratorData", nullptr, "", {0x10, 0, 0, 0x13, 0x14, 0x15}, 2, 3},
        {"new", 1, 1, "spbtNewGeneratorData", nullptr, "", {0, 0, 0, 0, 0, 0}, 1, 1},
    };
    GenWindow w;
    // The same window serves every case; setPattern restores the ramp first so each edit starts
    // from 0x10 + k.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.setPattern(ramp);
        w.lan->selectGeneratorRows(c.top, c.bottom);
        if (c.edit)
            w.type(c.edit, c.text);
        w.click(c.button);
        EXPECT_EQ(w.steps(0, 5), c.want);
        EXPECT_EQ(w.lan->generatorSelection().top, c.selTop);
        EXPECT_EQ(w.lan->generatorSelection().bottom, c.selBottom);
        for (int k = 0; k < 6; ++k)
            w.expectShown(k);
        // Multiplying repeats the selected steps over the whole pattern, so step 1023 (odd) must
        // also show 0x11.
        if (std::string(c.button) == "spbtLANGeneratorAllMulti")
            w.expectShown(1023);
    }
    // After "new" the label reports the last selection, rows 1 to 1.
    EXPECT_EQ(w.text("lbLANGeneratorSelectCell").toStdString(), "Выделено с 1 по 1");

    // What was cut pastes at the first selected row; the selection moves past it.
    EXPECT_TRUE(w.button("spbtPasteGeneratorData")->isEnabled());
    // Row 5 is step 4.
    w.lan->selectGeneratorRows(5, 5);
    w.click("spbtPasteGeneratorData");
    // The cut from the "cut" case held 0x11 and 0x12; step 6 stays 0 because "new" zeroed the
    // pattern.
    EXPECT_EQ(w.steps(4, 6), (std::vector<int>{0x11, 0x12, 0}));
    // Two rows pasted at row 5 leave the selection starting at row 7.
    EXPECT_EQ(w.lan->generatorSelection().top, 7);
    w.expectShown(5);
}

// A channel edit holds one of 0..7 and the step edit one of 1..9: a pasted other character does not
// get in, and whatever else the edit holds refuses the command, naming the edit, instead of
// working on another channel or step than the one asked for.
TEST(LanGenerator, ChannelAndStepEditsRefuseWhatIsNoChannelOrStep) {
    GenWindow w;
    w.setPattern(ramp);
    auto* ch0 = w.find<QLineEdit>("edLANGeneratorCh0");
    // Pasting "9" over "0" leaves "0", so the edit's filter rejects a character even when it is
    // pasted rather than typed.
    QApplication::clipboard()->setText(QStringLiteral("9"));
    ch0->selectAll();
    ch0->paste();
    EXPECT_EQ(ch0->text().toStdString(), "0");

    const struct {
        const char* edit;
        const char* button;
        const char* text;
        const char* message;
    } cases[] = {
        {"edLANGeneratorCh0", "spbtLANGeneratorCh0", "8", "Поле «Канал (Кн.=0)»: 8 вне допустимых пределов."},
        {"edLANGeneratorCh1", "spbtLANGeneratorCh1", "x", "Поле «Канал (Кн.=1)»: «x» не является целым числом."},
        {"edLANGeneratorChInv", "spbtLANGeneratorChInv", "-", "Поле «Канал (Кн.=~)»: «-» не является целым числом."},
        {"edLANGeneratorChMulti", "spbtLANGeneratorChMulti", "9", "Поле «Канал (Кн.×)»: 9 вне допустимых пределов."},
        {"spbtLANGeneratorStep", "spbtLANGeneratorINC", "0", "Поле «Шаг (INC / DEC)»: 0 вне допустимых пределов."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        w.errors.clear();
        w.lan->selectGeneratorRows(1, 4);
        // setText bypasses the typing filter, so refused text reaches the command itself.
        w.find<QLineEdit>(QString::fromLatin1(c.edit))->setText(QString::fromLatin1(c.text));
        w.click(c.button);
        ASSERT_EQ(w.errors.size(), 1u);
        // rfind(message, 0) == 0 checks only that the error starts with the message; more text may
        // follow.
        EXPECT_EQ(w.errors[0].rfind(c.message, 0), 0u) << w.errors[0];
        // The whole ramp being intact shows that the refused command wrote no step.
        for (int k = 0; k < 1024; ++k)
            ASSERT_EQ(w.step(k), ramp(k)) << "step " << k;
        // A valid value goes back in so the edit no longer holds refused text.
        w.find<QLineEdit>(QString::fromLatin1(c.edit))->setText(QStringLiteral("1"));
    }
}

TEST(LanGenerator, DirectEditTakesTypedCellsAndLocksTheBlockButtons) {
    GenWindow w;
    w.setPattern(ramp);
    // Row 3 is step 2, where the editor opens.
    w.lan->selectGeneratorRows(3, 3);
    // Entering direct edit disables the block buttons and clears the selection label.
    w.click("spbtLANGeneratorSelectEdit");
    EXPECT_FALSE(w.button("spbtLANGeneratorAll1")->isEnabled());
    EXPECT_EQ(w.text("lbLANGeneratorSelectCell").toStdString(), "Ни чего не выбрано");
    QTableView* table = w.lan->generatorTable();
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // With only 0 and 1 accepted, "1201" becomes "101", which is 0x05.
    QTest::keyClicks(editor, "1201"); // only 0 and 1 pass in the binary column
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w.step(2), 0x05);
    w.expectShown(2);
    // The table's currentIndex is zero-based: the edit was at index 2, and Enter moves it to 3,
    // which the label later reports as row 4.
    EXPECT_EQ(table->currentIndex().row(), 3) << "Enter moves one row down";

    // Ctrl+D leaves direct edit, raising its button and enabling the block buttons again.
    QTest::keyClick(w.window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(w.button("spbtLANGeneratorSelectEdit")->isDown());
    EXPECT_TRUE(w.button("spbtLANGeneratorAll1")->isEnabled());
    EXPECT_EQ(w.text("lbLANGeneratorSelectCell").toStdString(), "Выделено с 4 по 4");

    // The markers choose the rows of the steps under them.
    const double period = w.state().GeneratorSamplePeriod;
    // Steps 10 and 30 under the markers become the one-based rows 11 and 31.
    w.lan->MoveLANMarkerToTime(8, 2, 10 * period);
    w.lan->MoveLANMarkerToTime(8, 1, 30 * period);
    w.action("miLANSelectByMarker")->trigger();
    EXPECT_EQ(w.text("lbLANGeneratorSelectCell").toStdString(), "Выделено с 11 по 31");
}

TEST(LanGenerator, MouseStrokesOnTheBusBLanesDrawTheChannel) {
    GenWindow w;
    w.setPattern([](int) { return std::uint8_t{0}; });
    // Lane of B2 lies between levels 5 and 6.
    w.mouse(QEvent::MouseButtonPress, Qt::LeftButton, 10.5, 5.3);
    w.mouse(QEvent::MouseMove, Qt::LeftButton, 14.5, 5.3);
    // A jump from 14.5 to 20.5 must also fill steps 15..19.
    w.mouse(QEvent::MouseMove, Qt::LeftButton, 20.5, 5.3); // a fast move leaves no gap
    w.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 20.5, 5.3);
    for (int k = 0; k < 30; ++k) {
        // Steps 10..20 inclusive hold 0x04, and every other step checked stays 0.
        ASSERT_EQ(w.step(k), k >= 10 && k <= 20 ? 0x04 : 0) << k;
        w.expectShown(k);
    }
    // A right click without a move clears one step; a click on bus A's lanes changes nothing.
    w.mouse(QEvent::MouseButtonPress, Qt::RightButton, 15.5, 5.3);
    w.mouse(QEvent::MouseButtonRelease, Qt::RightButton, 15.5, 5.3);
    w.mouse(QEvent::MouseButtonPress, Qt::LeftButton, 3.5, 12.3);
    w.mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 3.5, 12.3);
    EXPECT_EQ(w.steps(14, 16), (std::vector<int>{4, 0, 4}));
    EXPECT_EQ(w.step(3), 0);
}

TEST(LanGenerator, PatternFilesRoundTripAndARefusedFileKeepsThePattern) {
    GenWindow w;
    // k * 7 wraps: step 3 holds 21 and step 1023 holds 7161 mod 256 = 249.
    w.setPattern([](int k) { return static_cast<std::uint8_t>(k * 7); });
    // A name without an extension gets ".dat" added, and the returned path is the file actually
    // written.
    const std::filesystem::path saved = w.lan->saveGeneratorPattern(w.folder / "walk");
    EXPECT_EQ(saved, w.folder / "walk.dat");
    // One byte per step gives 1024 bytes.
    ASSERT_EQ(std::filesystem::file_size(saved), 1024u);

    // The pattern is zeroed first, so reading step 3 back as 21 proves the file restored it.
    w.click("spbtNewGeneratorData");
    w.lan->openGeneratorPattern(saved);
    EXPECT_EQ(w.step(3), 21);
    w.expectShown(3);

    // Answering No to the overwrite question leaves the file as it was.
    w.step(3) = 0;
    w.answer = false;
    // An empty returned path means nothing was saved; exactly one question was asked, and
    // re-opening still gives 21.
    EXPECT_TRUE(w.lan->saveGeneratorPattern(saved).empty());
    ASSERT_EQ(w.questions.size(), 1u);
    EXPECT_NE(w.questions[0].find("уже существует."), std::string::npos);
    w.lan->openGeneratorPattern(saved);
    EXPECT_EQ(w.step(3), 21);

    // A 10-byte file, where the pattern needs 1024 bytes.
    std::ofstream(w.folder / "short.dat") << "0123456789";
    // The open runs through guarded, and the refusal shows up as one entry in errors whose text
    // mentions 1024.
    guarded(w.lan, [&] { w.lan->openGeneratorPattern(w.folder / "short.dat"); })();
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_NE(w.errors[0].find("1024"), std::string::npos) << w.errors[0];
    // Steps 3 and 1023 keep the values loaded before, so the pattern was not touched by the short
    // file.
    EXPECT_EQ(w.step(3), 21);
    EXPECT_EQ(w.step(1023), static_cast<std::uint8_t>(1023 * 7));
}

TEST(LanGenerator, AnEditedPatternComesBackOnBusAThroughTheLoopback) {
    GenWindow w(logicScenario(0xFF));
    w.click("spbtNewGeneratorData");
    // INC over all 1024 rows of a zeroed pattern, with the default step, makes step k hold k mod
    // 256.
    w.lan->selectGeneratorRows(1, 1024);
    w.click("spbtLANGeneratorINC");
    w.lan->selectGeneratorRows(1, 100);
    // Inverting channel 7 on rows 1..100 (steps 0..99) sets bit 7 of step 99 but not of step 100.
    w.type("edLANGeneratorChInv", "7");
    w.click("spbtLANGeneratorChInv");
    EXPECT_EQ(w.step(99), 99 | 0x80);
    EXPECT_EQ(w.step(100), 100);
    w.click("spbtLANTimeDiv1us");
    // At 1 µs the captured bus A must equal the edited pattern sample by sample.
    w.run();
    for (int k = 0; k < 1024; ++k)
        ASSERT_EQ(w.state().BusASamples[static_cast<std::size_t>(k)], w.step(k)) << k;
}

TEST(LanPatch, CapturesWaitAsAPatchThatShiftsAndSplices) {
    LanWindow w;
    w.click("spbtLANModeBusG"); // bus B unused
    w.click("spbtLANTimeDiv10us");
    // In patch mode the second run becomes a 1024-sample patch.
    w.action("miLANPatch")->trigger();
    ASSERT_TRUE(w.action("miLANPatch")->isChecked());
    w.run();
    w.run();
    LaneChart* chart = w.lan->chart();
    ASSERT_EQ(w.state().patchCount, 1024u);
    EXPECT_TRUE(w.button("spbtPatch")->isVisible());
    // The patch starts at 1023 × 10 µs = 10230 µs, the time of the main capture's last sample.
    EXPECT_DOUBLE_EQ(chart->trace(LaneChart::PatchA).startUs, 10230.0);

    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w.button("spbtPatchShiftRight"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(chart->trace(LaneChart::PatchA).startUs, 10260.0);
    w.click("spbtPatch");
    // The patch at 10260 µs is sample 1026. The main capture fills 0..1023, samples 1024 and 1025
    // form the gap, and the patch fills 1026..2049, so there are 2050 samples.
    EXPECT_EQ(w.state().BusASampleCount, 2050u);
    EXPECT_EQ(chart->pointCount(0), 2050);
    // Series 16 holds no points once the patch is spliced in.
    EXPECT_EQ(chart->pointCount(16), 0);
    EXPECT_FALSE(w.button("spbtPatch")->isVisible());
    for (std::size_t k = 1024; k < 1026; ++k)
        EXPECT_EQ(w.state().BusASamples[k], 0) << "the gap is low";

    // Held down, the left button moves once, again after a second, then every 50 ms.
    w.run();
    const double start = w.state().patchStartUs;
    QTest::mousePress(w.button("spbtPatchShiftLeft"), Qt::LeftButton);
    // A press moves the patch once, at once.
    EXPECT_DOUBLE_EQ(w.state().patchStartUs, start - 10.0);
    QTest::qWait(1150);
    QTest::mouseRelease(w.button("spbtPatchShiftLeft"), Qt::LeftButton);
    const double released = w.state().patchStartUs;
    // Holding for 1150 ms gives the first step, another at about one second, and at least one at
    // 50 ms after that, so at least 30 µs in all.
    EXPECT_LE(released, start - 30.0);
    QTest::qWait(120);
    // No step follows the release.
    EXPECT_DOUBLE_EQ(w.state().patchStartUs, released);

    // A patch that would carry the main diagram past 102 400 samples is refused; nothing changes.
    w.state().patchStartUs = 102300 * 10.0;
    w.click("spbtPatch");
    ASSERT_EQ(w.errors.size(), 1u);
    // The shown error equals the splice constant with each CRLF turned into LF.
    EXPECT_EQ(QString::fromStdString(w.errors[0]),
              QString::fromUtf8(logic::kSpliceOverflowError).replace("\r\n", "\n"));
    EXPECT_EQ(w.state().BusASampleCount, 2050u);
    EXPECT_TRUE(w.button("spbtPatch")->isVisible());

    // Clear hides the patch button and empties the patch trace.
    w.window->miEditClearClick();
    EXPECT_FALSE(w.button("spbtPatch")->isVisible());
    EXPECT_EQ(chart->pointCount(16), 0);
}

TEST(LanStatistics, ShowsAKnownCaptureAndFollowsEveryChange) {
    LanWindow w;
    w.click("spbtLANModeBusG"); // bus B unused
    w.click("spbtLANTimeDiv10us");
    w.run();
    w.action("miLANStat")->trigger();
    QWidget* stat = w.lan->statisticsWindow();
    ASSERT_TRUE(stat->isVisible());
    auto value = [stat](const char* name) {
        auto* label = stat->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text().toStdString() : std::string("(none)");
    };
    // A0: a 10 kHz clock at 10 µs, five samples high and five low.
    int rising = 0;
    for (std::size_t i = 1; i < 1024; ++i)
        rising += (w.state().BusASamples[i] & 1) > (w.state().BusASamples[i - 1] & 1);
    EXPECT_EQ(value("lbERChA0"), std::to_string(rising));
    // Five samples of 10 µs give 50 µs for each half, so a 100 µs period, which is 10 kHz.
    EXPECT_EQ(value("lbTiChA0"), "50,00 мкс");
    EXPECT_EQ(value("lbTpChA0max"), "50,00 мкс");
    EXPECT_EQ(value("lbFsChA0"), "10,00 кГц");
    EXPECT_EQ(value("lbERChA1"), "0");
    // The bus B group stays hidden while bus B is unused.
    EXPECT_TRUE(stat->findChild<QGroupBox*>("grboxStatBusB")->isHidden());

    // Clear resets the counts and the frequency shown.
    w.window->miEditClearClick();
    EXPECT_EQ(value("lbERChA0"), "0");
    EXPECT_EQ(value("lbFsChA0"), " 0,00 Гц");

    // The generator's statistics follow its pattern and the selected period.
    w.click("spbtLANModeBusG");
    // A second click on the same mode button brings the bus B group back.
    EXPECT_FALSE(stat->findChild<QGroupBox*>("grboxStatBusB")->isHidden());
    w.click("spbtLANTimeDiv1us");
    w.lan->selectGeneratorRows(1, 1024);
    // INC with step 1 over the whole pattern toggles B0 every step: 1 µs high and 1 µs low, a 2 µs
    // period, which is 500 kHz.
    w.click("spbtLANGeneratorINC");
    EXPECT_EQ(value("lbTiChB0"), " 1,00 мкс");
    EXPECT_EQ(value("lbFsChB0"), "500,0 кГц");
    // The pattern stays the same; only the period doubles the shown width.
    w.click("spbtLANTimeDiv2us");
    EXPECT_EQ(value("lbTiChB0"), " 2,00 мкс");

    // Channel 8 is B0, whose caption label follows the new name.
    w.lan->setChannel(8, QStringLiteral("CLK"), 0x000000FF);
    EXPECT_EQ(value("lbLANChB0Caption"), "CLK");
    // A screenshot is saved only when the environment variable names a folder.
    const QByteArray dir = qgetenv("TRALVEX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        stat->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lan_stat.png"));

    // Unchecking "on top" closes the window.
    w.action("miLANStatOnTop")->trigger();
    EXPECT_TRUE(stat->isVisible());
    EXPECT_TRUE(stat->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.action("miLANStatOnTop")->trigger();
    EXPECT_FALSE(stat->isVisible());
}

} // namespace
} // namespace tralvex::testing
