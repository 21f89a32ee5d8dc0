/*
 * Tests the calibration window TfmClbr over a simulated instrument session that each fixture opens
 * first. Error boxes and yes/no questions are replaced by lists the tests read, with `answer` as
 * the reply to every question. The tests drive the window through its table cells, edits and
 * buttons, then read cells, labels and the shared AcquisitionState. The fit test checks the
 * window's threaded result against the plain grid search on the same rows, then writes the pair to
 * the instrument. Other tests cover refused input, Enter navigation, taking levels from the
 * oscilloscope, and table files.
 */
#include "calibration_fit.h"
#include "chart.h"
#include "chart_series.h"
#include "clbr.h"
#include "error_reporter.h"
#include "session_fixture.h"
#include "usb_math.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tralvex {
namespace {

using testing::SimulatedSession;

// Four decimals with a comma as the separator, the form the window's cells read; 12.5 becomes
// "12,5000".
QString ru(double v) {
    return QString::number(v, 'f', 4).replace('.', ',');
}

// Members initialise in declaration order: the session and state exist before the window built
// over them, and they are destroyed after it.
class ClbrWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs against a closed session.
        ASSERT_TRUE(s.session.UsbOpen());
        // Kept for the fixture's whole life, so every report the window makes lands in `errors`.
        reporter = std::make_unique<ScopedErrorReporter>([this](const QString& text) { errors << text; });
        // Each question is recorded and answered with `answer`; tests set it to false before an
        // action they want declined.
        window.setQuestionFunction([this](const QString& text) {
            questions << text;
            return answer;
        });
        window.show();
        // Later helpers use `table` without checking it, hence the assertion.
        table = window.findChild<QTableWidget*>("strgridData");
        ASSERT_NE(table, nullptr);
    }

    // A missing widget is reported with its name, so a renamed control is easy to find.
    template <class T> T* child(const char* name) {
        T* w = window.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A cell that was never set has no item and reads as "", the same as an emptied one.
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
    // The table takes ownership of the new item and drops any item already in that cell.
    void setCell(int row, int column, const QString& text) { table->setItem(row, column, new QTableWidgetItem(text)); }
    // Rows read by the instrument through the built-in channel A 1/20 pair while its true pair
    // differs a little; the references are the true voltages.
    void fillChannelARows() {
        // Entries 0 and 1 of the built-in table are channel A's 1/20 pair. Measured = u0 − k·code;
        // the reference uses u0 + 0.03 and slope 0.997·k. For code 20000, the reference is 0.03 +
        // 0.003·k·20000 above the measured value, so the fit should land near 0.997·k.
        const double u0 = kBuiltInCalibration[0], k = kBuiltInCalibration[1];
        const double codes[] = {3000, 20000, 45000, 62000};
        for (int r = 0; r < 4; ++r) {
            setCell(r, TfmClbr::ColMeasured, ru(u0 - k * codes[r]));
            setCell(r, TfmClbr::ColReference, ru(u0 + 0.03 - k * 0.997 * codes[r]));
        }
    }

    SimulatedSession s;
    AcquisitionState state;
    TfmClbr window{s.session, state};
    QTableWidget* table = nullptr;
    QStringList errors, questions;
    std::unique_ptr<ScopedErrorReporter> reporter;
    bool answer = true;
};

TEST_F(ClbrWindowTest, FitsOffTheWindowThreadAndStoresTheTakenOverPairInTheInstrument) {
    EXPECT_EQ(child<QLineEdit>("edU0")->text(), "22,8748891964");
    EXPECT_EQ(child<QLineEdit>("edK_")->text(), "0,000713815275281");
    fillChannelARows();
    setCell(5, TfmClbr::ColMeasured, "1"); // after the empty row 5: not part of the table
    setCell(5, TfmClbr::ColReference, "1");

    // The spy is attached before the click, so a fit that finishes before the click returns is
    // still counted.
    QSignalSpy done(&window, &TfmClbr::fitFinished);
    child<QPushButton>("btCalibration")->click();
    // Working: the controls wait, the progress bar shows.
    EXPECT_TRUE(window.fitRunning() || !done.isEmpty());
    // The fit may already be over when the click returns, so the busy-state checks run only while
    // it is still running.
    if (window.fitRunning()) {
        EXPECT_FALSE(child<QPushButton>("btWrClbr")->isEnabled());
        EXPECT_FALSE(table->isEnabled());
        EXPECT_TRUE(child<QProgressBar>("progbarClbr")->isVisible());
    }
    // Either the signal has already come, or the event loop runs for up to 20 s waiting for it.
    ASSERT_TRUE(!done.isEmpty() || done.wait(20000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    EXPECT_TRUE(child<QPushButton>("btWrClbr")->isEnabled());
    EXPECT_FALSE(child<QProgressBar>("progbarClbr")->isVisible());

    // The window's winner is the plain loops' winner on the same rows.
    CalibrationFitInput in;
    // The input is rebuilt from the cells as shown, parsed with the default locale, so the plain
    // search sees exactly what the window read.
    in.oldU0 = kBuiltInCalibration[0];
    in.oldK = kBuiltInCalibration[1];
    for (int r = 0; r < 4; ++r) {
        in.measured.push_back(QLocale().toDouble(cell(r, TfmClbr::ColMeasured)));
        in.reference.push_back(QLocale().toDouble(cell(r, TfmClbr::ColReference)));
    }
    const CalibrationFitPlan plan = PrepareCalibrationFit(in);
    const GridWinner plain = SearchFitGridPlain(plan.code, plan.reference, plan.start);
    ASSERT_TRUE(plain.found);
    // Exact equality: the window's threaded search must give the very same pair as the plain
    // loops.
    EXPECT_EQ(window.ClbrNewU0(), plain.pair.u0);
    EXPECT_EQ(window.ClbrNewK(), plain.pair.k);
    EXPECT_NEAR(window.ClbrNewK(), kBuiltInCalibration[1] * 0.997, 2e-7);

    // Codes and recomputed voltages rounded to 3 decimals.
    const QString code = cell(1, TfmClbr::ColCode);
    // 0.0005 is half of the third decimal the code is rounded to; 1e-9 covers the parse.
    EXPECT_NEAR(QLocale().toDouble(code), plan.code[1], 0.0005 + 1e-9) << code.toStdString();
    // Digits after the comma; three at most.
    EXPECT_LE(code.size() - code.indexOf(',') - 1, 3);
    EXPECT_EQ(cell(5, TfmClbr::ColCode), "");
    EXPECT_NEAR(QLocale().toDouble(cell(2, TfmClbr::ColFitted)), in.reference[2], 0.002);
    // Series 0 holds one point per filled row (4). Series 1 has equal x and y, the ideal line.
    EXPECT_EQ(window.chart()->series(0)->count(), 4);
    EXPECT_EQ(window.chart()->series(1)->yValues(), window.chart()->series(1)->xValues()); // the diagonal
    EXPECT_TRUE(child<QLabel>("lbdUiz")->text().startsWith("dUиз = 0,"));
    EXPECT_TRUE(child<QLabel>("lbdUizEP_")->text().startsWith("dUиз` кр= 0,"));
    EXPECT_EQ(child<QLabel>("lbdUizSR_")->text(), "dUиз` ср=");
    EXPECT_NEAR(QLocale().toDouble(child<QLineEdit>("edK_")->text()), plain.pair.k, plain.pair.k * 1e-11);

    if (qEnvironmentVariableIsSet("TRALVEX_SCREENSHOT_DIR"))
        window.grab().save(QDir(qEnvironmentVariable("TRALVEX_SCREENSHOT_DIR")).filePath("clbr.png"));

    // Writing puts the new U0 and K into entries 0 and 1 of the shared table, leaves entry 2 as it
    // was, and stores the whole table in the instrument; the instrument's copy must equal the
    // table in memory.
    child<QPushButton>("btWrClbr")->click();
    EXPECT_EQ(state.CalibrationTable[0], plain.pair.u0);
    EXPECT_EQ(state.CalibrationTable[1], plain.pair.k);
    EXPECT_EQ(state.CalibrationTable[2], kBuiltInCalibration[2]);
    EXPECT_EQ(child<QLineEdit>("edU0")->text(), child<QLineEdit>("edU0_")->text());
    ASSERT_TRUE(s.instrument.storedCalibration().has_value());
    EXPECT_EQ(*s.instrument.storedCalibration(), state.CalibrationTable);

    // A write that does not reach the instrument is told; the table in memory holds the pair.
    s.session.UsbClose();
    // With the session closed, exactly one error is reported, yet entry 1 in memory keeps the new
    // K.
    child<QPushButton>("btWrClbr")->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(state.CalibrationTable[1], plain.pair.k);

    // Another range discards the fit shown.
    child<QRadioButton>("rbCh2Kx10")->click();
    EXPECT_EQ(window.ClbrNewK(), kBuiltInCalibration[7]);
    EXPECT_EQ(child<QLineEdit>("edK_")->text(), "0,0000746321147176");
}

TEST_F(ClbrWindowTest, ShowsNumbersAsPeopleWriteThemAndNamesItsColumns) {
    // Three exact points on volts = 20 - 0.0007 * code, measured through the same pair: the fit's
    // grid arithmetic leaves 0.000699999999999964 behind, which reads as 0,0007.
    child<QLineEdit>("edU0")->setText("20");
    child<QLineEdit>("edK")->setText("0.0007"); // typed with a point
    const double codes[] = {1000, 15000, 27000};
    for (int r = 0; r < 3; ++r) {
        // Values rounded to one decimal: codes 1000, 15000 and 27000 give "19,3", "9,5" and "1,1".
        // Measured equals reference, so the fit should give back the old pair.
        const QString volts = QString::number(20 - 0.0007 * codes[r], 'f', 1).replace('.', ',');
        setCell(r, TfmClbr::ColMeasured, volts);
        setCell(r, TfmClbr::ColReference, volts);
    }
    QSignalSpy done(&window, &TfmClbr::fitFinished);
    child<QPushButton>("btCalibration")->click();
    ASSERT_TRUE(!done.isEmpty() || done.wait(20000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    EXPECT_EQ(child<QLineEdit>("edK_")->text(), "0,0007");
    EXPECT_EQ(child<QLineEdit>("edU0_")->text(), "20");

    // A mean level from the oscilloscope: five decimals, not every digit of a double.
    state.SignalParamsA.Uc = -0.5151862913218;
    table->setCurrentCell(5, TfmClbr::ColMeasured);
    child<QToolButton>("spbtGetUmet")->click();
    // −0.5151862913218 rounded to five decimals becomes "-0,51519".
    EXPECT_EQ(cell(5, TfmClbr::ColMeasured), "-0,51519");

    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Uиз", "A", "Uэ", "Uиз`"}));
}

// Each refused case must leave the window idle, report one message, write no code and keep U0 at
// the built-in value.
TEST_F(ClbrWindowTest, RefusesTablesItCannotFitWithAClearMessageAndChangesNothing) {
    struct Case {
        const char* name;
        QStringList rows; // measured, reference, measured, reference...
        const char* textPart;
    };
    const Case cases[] = {
        {"one row", {"12", "12,1"}, "две строки"},
        {"0 V reference", {"12", "12,1", "0,01", "0"}, "строке 2"},
        {"not a number", {"12", "12,1", "abc", "3"}, "Поле «Uиз, строка 2»: «abc» не является числом."},
        {"no reference", {"12", "12,1", "11", "nan"}, "Поле «Uэ, строка 2»: «nan» не является числом."},
        {"infinite", {"12", "12,1", "1e999", "3"}, "Поле «Uиз, строка 2»: «1e999» не является числом."},
    };
    for (const Case& c : cases) {
        table->clearContents();
        for (int i = 0; i < c.rows.size(); ++i)
            setCell(i / 2, i % 2 == 0 ? TfmClbr::ColMeasured : TfmClbr::ColReference, c.rows[i]);
        // Cleared per case, so the single-message count belongs to this case alone.
        errors.clear();
        child<QPushButton>("btCalibration")->click();
        EXPECT_FALSE(window.fitRunning()) << c.name;
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors.front().contains(QString::fromUtf8(c.textPart))) << c.name << errors.front().toStdString();
        EXPECT_EQ(cell(0, TfmClbr::ColCode), "") << c.name;
        EXPECT_EQ(window.ClbrNewU0(), kBuiltInCalibration[0]) << c.name;
    }
    // The old coefficients the codes are computed from.
    const struct {
        const char* edit;
        const char* text;
        const char* message;
    } edits[] = {
        {"edU0", "", "Поле «Uo= (Старые)» не заполнено."},
        {"edK", "inf", "Поле «K = (Старые)»: «inf» не является числом."},
    };
    for (const auto& e : edits) {
        table->clearContents();
        // Two valid rows (12/12 and 13/13), so only the coefficient edit can be refused.
        for (int i = 0; i < 4; ++i)
            setCell(i / 2, i % 2 == 0 ? TfmClbr::ColMeasured : TfmClbr::ColReference, i < 2 ? "12" : "13");
        // Restored after the case, so the next one starts from valid coefficients.
        const QString kept = child<QLineEdit>(e.edit)->text();
        child<QLineEdit>(e.edit)->setText(e.text);
        errors.clear();
        child<QPushButton>("btCalibration")->click();
        EXPECT_FALSE(window.fitRunning()) << e.edit;
        ASSERT_EQ(errors.size(), 1) << e.edit;
        EXPECT_TRUE(errors.front().startsWith(QString::fromUtf8(e.message))) << errors.front().toStdString();
        EXPECT_EQ(cell(0, TfmClbr::ColCode), "") << e.edit;
        child<QLineEdit>(e.edit)->setText(kept);
    }
}

// Return in the measured column moves right in the same row. Enter in the reference column moves
// to the next row's measured column.
TEST_F(ClbrWindowTest, EnterMovesThroughTheTableAndUconstFillsTheCurrentRow) {
    table->setFocus();
    table->setCurrentCell(0, TfmClbr::ColMeasured);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_EQ(table->currentColumn(), TfmClbr::ColReference);
    QTest::keyClick(table, Qt::Key_Enter);
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(table->currentColumn(), TfmClbr::ColMeasured);

    // Typing edits the cell; Enter in its editor ends the edit and moves on.
    QTest::keyClick(table, Qt::Key_7);
    // The open editor may be an index widget or the delegate's line edit inside the viewport; both
    // places are tried.
    QWidget* editor = table->indexWidget(table->currentIndex());
    if (editor == nullptr)
        editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, ",5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(1, TfmClbr::ColMeasured), "7,5");
    EXPECT_EQ(table->currentColumn(), TfmClbr::ColReference);

    state.SignalParamsA.Uc = 2.5;
    state.SignalParamsB.Uc = -1.25;
    // The cursor stands in the reference column, yet the level goes to the measured column of row
    // 2, and the cursor then moves to row 3.
    table->setCurrentCell(2, TfmClbr::ColReference);
    child<QToolButton>("spbtGetUmet")->click();
    EXPECT_EQ(cell(2, TfmClbr::ColMeasured), "2,5");
    EXPECT_EQ(table->currentRow(), 3);
    // Channel B's source, so its level −1.25 fills row 3.
    child<QRadioButton>("rbCh2K")->click();
    child<QToolButton>("spbtGetUmet")->click();
    EXPECT_EQ(cell(3, TfmClbr::ColMeasured), "-1,25");
}

TEST_F(ClbrWindowTest, SavesAndOpensTablesWithTheirTextsAsTyped) {
    QTemporaryDir dir;
    // Given without an extension; saving appends ".txt".
    const QString base = dir.filePath("bench");
    const QStringList texts = {"-15,02", "-15", "0,5", "0,498", "14,97", "15"};
    for (int i = 0; i < texts.size(); ++i)
        setCell(i / 2, i % 2 == 0 ? TfmClbr::ColMeasured : TfmClbr::ColReference, texts[i]);
    child<QLineEdit>("edU0")->setText("22,9");
    child<QLineEdit>("edK_")->setText("0,0007");
    ASSERT_TRUE(window.saveTableAs(base));
    const QString file = base + ".txt";
    ASSERT_TRUE(QFile::exists(file));
    // The save folder is remembered with a trailing separator.
    EXPECT_EQ(window.saveFolder(), dir.path() + QDir::separator());
    EXPECT_TRUE(questions.isEmpty());

    // Replacing asks first; "No" leaves the file alone.
    answer = false;
    setCell(0, TfmClbr::ColMeasured, "99");
    // Saving onto an existing file asks first; with "No" it returns false.
    EXPECT_FALSE(window.saveTableAs(file));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front(), "Файл " + file + " уже существует.\nЗаменить?");

    table->clearContents();
    // Stale fitted texts in rows 0–9 must be cleared by opening the file.
    for (int r = 0; r < 10; ++r)
        setCell(r, TfmClbr::ColFitted, "old");
    child<QLineEdit>("edU0")->setText("1");
    child<QLineEdit>("edK_")->setText("1");
    ASSERT_TRUE(window.openTableFile(file));
    // Row 0 reads "-15,02", not "99", which confirms the declined save left the file alone.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(cell(i / 2, i % 2 == 0 ? TfmClbr::ColMeasured : TfmClbr::ColReference), texts[i]);
    EXPECT_EQ(cell(3, TfmClbr::ColMeasured), "");
    EXPECT_EQ(cell(8, TfmClbr::ColFitted), "");
    // The edits typed as "1" come back with the values saved in the file.
    EXPECT_EQ(child<QLineEdit>("edU0")->text(), "22,9");
    EXPECT_EQ(child<QLineEdit>("edK_")->text(), "0,0007");
    EXPECT_TRUE(errors.isEmpty());

    // A missing file reports one error and leaves the loaded table in place.
    EXPECT_FALSE(window.openTableFile(dir.filePath("missing.txt")));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(cell(0, TfmClbr::ColMeasured), "-15,02");
}

} // namespace
} // namespace tralvex
