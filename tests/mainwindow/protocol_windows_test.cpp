// The protocol analyser windows on the logic page against the simulated instrument: live traffic
// captured and decoded into each window's table, a double click moving marker 1 onto a decoded
// element, and generated patterns coming back through the loopback and decoding to the typed
// bytes.

#include "lan_1wire.h"
#include "lan_i2c.h"
#include "lan_spi.h"
#include "lan_uart.h"
#include "logic/lan_page.h"
#include "marker_overlay.h"
#include "protocol_sources.h"
#include "speed_button.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tralvex::testing {
namespace {

// Bus A carries only the given traffic; bus B's pins are looped back onto bus A.
sim::Scenario trafficScenario(std::vector<sim::LogicSourcePtr> sources, std::uint8_t loopback = 0) {
    // The built-in scenario is kept, but its logic part is replaced with an empty one, so bus A
    // carries only the given sources.
    sim::Scenario s = sim::Scenario::builtIn();
    s.logic = sim::LogicScenario{};
    for (auto& source : sources)
        s.logic.busA.add(source);
    // The loopback value is kept as given. With 0xFF the generator tests below write on channels
    // 8–11 and decode on 0–3, so channel 8 + n appears as channel n (TxD 8 reads back on 0, SCK 11
    // on 3).
    s.logic.loopback = loopback;
    return s;
}

// Opens the window on the scenario and makes page 3, the logic page, current; lan is that page.
struct AnalyzerBench : TestWindow {
    explicit AnalyzerBench(sim::Scenario scenario = sim::Scenario::builtIn())
        : TestWindow(TestWindowSetup{}.withScenario(std::move(scenario))) {
        start();
        // Index 3 of the page tabs is the logic page whose analyser windows the tests drive.
        window->pages()->setCurrentIndex(3);
        lan = window->page<LanPage>();
    }

    // A mouse click toggles a speed button, so callers check isDown first when they need a given
    // state.
    void click(const QString& name) const { QTest::mouseClick(find<SpeedButton>(name), Qt::LeftButton); }

    // One capture of bus A alone at a period (µs), started by a falling edge of a channel.
    void captureBusA(int periodTag, int triggerChannel) {
        // Each toggle is clicked only when its state differs from the wanted one, since a second
        // click would undo it.
        if (find<SpeedButton>("spbtLANModeBusG")->isDown())
            click("spbtLANModeBusG"); // up: bus B unused
        if (!find<SpeedButton>("spbtLANTriggerOn")->isDown())
            click("spbtLANTriggerOn");
        if (!find<SpeedButton>("spbtLANTriggerEdgeFailling")->isDown())
            click("spbtLANTriggerEdgeFailling");
        // The combo index is the channel number whose falling edge starts the capture.
        find<QComboBox>("cbLANTriggerEdgeCh")->setCurrentIndex(triggerChannel);
        // The tag forms the button name, so 5 clicks "spbtLANTimeDiv5us".
        click(QString::fromStdString("spbtLANTimeDiv" + std::to_string(periodTag) + "us"));
        run();
    }
    void run() {
        click("spbtLANRun");
        // A capture not finished within 5 s fails here instead of hanging the test.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !lan->isMeasuring(); }, 5000));
    }
    // Marker 1 on a time of bus A, scrolled into view (a marker outside the view reads its edge).
    void setMarker1(double timeUs) const { lan->MoveLANMarkerToTime(0, 1, timeUs); }

    LanPage* lan = nullptr;
};

// Uses EXPECT, not ASSERT, so a missing child is reported by name and the null pointer is returned
// to the caller.
template <class T> T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The HEX column of a table as text characters.
std::string hexColumnText(const ResultTableModel* model, int column) {
    std::string text;
    for (int r = 0; !model->cell(r, column).isEmpty(); ++r)
        text += static_cast<char>(model->cell(r, column).toInt(nullptr, 16));
    return text;
}

// TRALVEX_SCREENSHOT_DIR keeps a picture of the window as the test left it.
void keepPicture(QWidget* window, const char* name) {
    if (const QString dir = qEnvironmentVariable("TRALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        window->show();
        QTest::qWait(50);
        window->grab().save(dir + "/" + name + ".png");
    }
}

// A double click as the window system delivers it: press, release, press, double click, release.
void doubleClickCell(ResultTableView* view, int row, int column) {
    const QModelIndex index = view->model()->index(row, column);
    view->window()->show();
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    // The double-click event is built and sent directly between the second press and the release,
    // matching the order the view receives from the window system.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    {});
    QApplication::sendEvent(view->viewport(), &dbl);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

// The message repeats every 200 µs at 115200 baud on channel 0, captured at 1 µs per sample from a
// falling edge of channel 0. Since the capture can start anywhere in the repeating text, the
// decoded bytes need only appear in two copies of the message joined together.
TEST(UartWindow, DecodesLiveTrafficAndTheDoubleClickMovesMarker1ToTheByte) {
    sim::UartTraffic uart;
    uart.baud = 115200;
    const std::string message = "Tralvex: 23.5 C\r\n";
    uart.bytes.assign(message.begin(), message.end());
    uart.pauseUs = 200;
    AnalyzerBench w(trafficScenario({sim::makeUartSource(uart)}));
    w.captureBusA(1, 0);
    TfmLAN_UART* fm = w.lan->uartWindow();
    fm->show();
    child<QComboBox>(fm, "cbBaud")->setCurrentText("115200");
    w.setMarker1(0);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    // errors.front() is read only when the expectation fails, so an empty list is never
    // dereferenced.
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();

    const std::string decoded = hexColumnText(fm->results(), 2);
    ASSERT_GE(decoded.size(), 6u);
    EXPECT_NE((message + message).find(decoded), std::string::npos) << decoded;
    // RxByteCount must equal the number of non-empty hex cells, so the counter and the table
    // agree.
    EXPECT_EQ(fm->RxByteCount(), decoded.size());
    // Column 1 holds each byte as eight binary digits.
    EXPECT_EQ(fm->results()->cell(0, 1).size(), 8);
    keepPicture(fm, "uart_window");

    // The estimate from the same line snaps to the list entry.
    child<QComboBox>(fm, "cbBaud")->setCurrentText("9600");
    QTest::mouseClick(child<QToolButton>(fm, "spbtCalcBaud"), Qt::LeftButton);
    EXPECT_EQ(child<QComboBox>(fm, "cbBaud")->currentText(), "115200");

    // The third byte's start bit: marker 1 lands on the falling edge the decoder found.
    doubleClickCell(fm->table(), 2, 1);
    const double t = w.lan->markerTime(1);
    // Converts the marker time to the nearest sample index by rounding, e.g. 12.6 periods gives
    // sample 13.
    const std::size_t i = static_cast<std::size_t>(t / w.lan->logic().LogicSamplePeriod + 0.5);
    // Bit 0 of bus A is channel 0: low at the marker and high one sample before, so the marker
    // sits on a falling edge.
    EXPECT_EQ(w.lan->logic().BusASamples[i] & 1, 0) << t;
    EXPECT_EQ(w.lan->logic().BusASamples[i - 1] & 1, 1) << t;
}

// Generates four bytes on channel 8 at 57600 baud from marker 1 at 20 µs. A capture brings them
// back on channel 0 through the loopback, where decoding must give the same hex in column 2 and
// nothing after.
TEST(UartWindow, GeneratedBytesComeBackThroughTheLoopback) {
    AnalyzerBench w(trafficScenario({}, 0xFF));
    w.click("spbtLANTimeDiv1us");
    TfmLAN_UART* fm = w.lan->uartWindow();
    child<QComboBox>(fm, "cbChTxD")->setCurrentIndex(8);
    child<QComboBox>(fm, "cbBaud")->setCurrentText("57600");
    const std::vector<QString> typed = {"55", "A3", "0F", "80"};
    for (std::size_t r = 0; r < typed.size(); ++r)
        fm->results()->setCell(static_cast<int>(r), 4, typed[r]);
    w.setMarker1(20);
    QTest::mouseClick(child<QPushButton>(fm, "spbtCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    EXPECT_EQ(fm->TxByteCount(), typed.size());
    w.run();

    child<QComboBox>(fm, "cbChRxD")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    for (std::size_t r = 0; r < typed.size(); ++r)
        EXPECT_EQ(fm->results()->cell(static_cast<int>(r), 2), typed[r]) << r;
    // An empty row after the typed ones shows the decoder found no extra byte in the pattern.
    EXPECT_TRUE(fm->results()->cell(static_cast<int>(typed.size()), 2).isEmpty());
}

// Binary cells are in odd columns (1, 3) and hex cells in the even column to their right. Typing
// into either and pressing Return writes both forms and moves to the next row.
TEST(UartWindow, TypedCellsKeepTheirColumnsRuleAndEnterWritesBothForms) {
    AnalyzerBench w;
    TfmLAN_UART* fm = w.lan->uartWindow();
    fm->show();
    ResultTableView* view = fm->table();
    struct Case {
        int column;
        const char* keys;
        const char* bin;
        const char* hex;
    };
    // "a5" is stored as uppercase "A5"; in "1021" the 2 is dropped, leaving 101 = 05; in
    // "111111112" eight ones fill the cell and the 2 is dropped, giving FF.
    const Case cases[] = {
        {4, "a5", "10100101", "A5"},
        {4, "zq", "00000000", "00"}, // other characters do not reach the cell: it opens as "00"
        {3, "1021", "00000101", "05"},
        {1, "111111112", "11111111", "FF"},
    };
    for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
        const Case& c = cases[r];
        SCOPED_TRACE(c.keys);
        view->setCurrentIndex(view->model()->index(r, c.column));
        view->edit(view->currentIndex());
        // Editors are found by their "row" property and visibility because closed editors stay
        // among the children until they are deleted.
        QLineEdit* editor = nullptr; // closed editors linger until deleted later
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->property("row").toInt() == r && e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.keys);
        QTest::keyClick(editor, Qt::Key_Return);
        // Maps the edited column to its binary column: 4 gives 3, 3 stays 3, 1 stays 1.
        const int bin = c.column % 2 == 1 ? c.column : c.column - 1;
        EXPECT_EQ(fm->results()->cell(r, bin), c.bin);
        EXPECT_EQ(fm->results()->cell(r, bin + 1), c.hex);
        EXPECT_EQ(view->currentIndex().row(), r + 1);
    }

    // A byte still being typed when Сгенерировать is pressed is generated too.
    child<QComboBox>(fm, "cbChTxD")->setCurrentIndex(8);
    child<QComboBox>(fm, "cbBaud")->setCurrentText("115200"); // four frames fit into the pattern
    // Row 3's hex cell is left open with text set but no Return, so Сгенерировать itself must
    // commit the edit.
    view->setCurrentIndex(view->model()->index(3, 4));
    view->edit(view->currentIndex());
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            e->setText("3C");
    QTest::mouseClick(child<QPushButton>(fm, "spbtCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    EXPECT_EQ(fm->results()->cell(3, 4), "3C");
    // Four bytes: rows 0–2 from the cases above (A5, 00, 05) plus the committed 3C.
    EXPECT_EQ(fm->TxByteCount(), 4u);
}

// Naming a channel with RxD or TxD in any case selects it in the matching list, and the item text
// takes the new name. Once the user has picked an RxD line, later names leave the choice alone.
TEST(UartWindow, ChannelNamesPreselectTheLinesUntilTheUserPicksOne) {
    AnalyzerBench w;
    TfmLAN_UART* fm = w.lan->uartWindow();
    w.lan->setChannel(3, "rxd модема", 0xFF);
    w.lan->setChannel(10, "TxD модема", 0xFF);
    EXPECT_EQ(child<QComboBox>(fm, "cbChRxD")->currentIndex(), 3);
    EXPECT_EQ(child<QComboBox>(fm, "cbChTxD")->currentIndex(), 10);
    EXPECT_EQ(child<QComboBox>(fm, "cbChTxD")->itemText(10), "TxD модема");

    QComboBox* rxd = child<QComboBox>(fm, "cbChRxD");
    rxd->setCurrentIndex(5);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to mark the
    // choice as the user's.
    emit rxd->activated(5); // as a pick from the list does
    w.lan->setChannel(4, "RxD другой", 0xFF);
    EXPECT_EQ(rxd->currentIndex(), 5);
}

// A rate of 12 lies outside 300–115200, so generation must show that reason once and leave bus B's
// samples as they were.
TEST(UartWindow, RefusedGenerationNamesTheReasonAndChangesNothing) {
    AnalyzerBench w;
    TfmLAN_UART* fm = w.lan->uartWindow();
    const auto before = w.lan->logic().BusBSamples;
    child<QComboBox>(fm, "cbChTxD")->setCurrentIndex(8);
    child<QComboBox>(fm, "cbBaud")->setCurrentText("12");
    fm->results()->setCell(0, 4, "55");
    QTest::mouseClick(child<QPushButton>(fm, "spbtCode"), Qt::LeftButton);
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0], "Задайте, пожалуйста, скорость обмена в пределах 300 - 115 200 бод.");
    EXPECT_EQ(w.lan->logic().BusBSamples, before);
}

// Each generator's rate field takes only a whole number in its range; anything else (typed past
// the digit filter by a program or read from a list) is refused with that window's texts and the
// pattern stays as it was.
TEST(ProtocolWindows, RateFieldsRefuseWhatIsNoRateInRange) {
    AnalyzerBench w;
    const auto before = w.lan->logic().BusBSamples;
    struct Window {
        QWidget* form;
        const char* first; // two generator channels
        const char* second;
        // setRate and rate hide whether the field is a list or a line edit.
        std::function<void(const QString&)> setRate;
        std::function<QString()> rate;
        std::string notInteger;
        std::string outOfRange;
    };
    TfmLAN_UART* uart = w.lan->uartWindow();
    TfmLAN_SPI* spi = w.lan->spiWindow();
    TfmLAN_I2C* i2c = w.lan->i2cWindow();
    auto list = [](QWidget* form) { return child<QComboBox>(form, "cbBaud"); };
    const Window windows[] = {
        {uart, "cbChTxD", "cbChRxD", [&](const QString& t) { list(uart)->setCurrentText(t); },
         [&] { return list(uart)->currentText(); }, "Задана не верная скорость обмена.",
         "Задайте, пожалуйста, скорость обмена в пределах 300 - 115 200 бод."},
        {spi, "cbChMOSI", "cbChSCK", [&](const QString& t) { child<QLineEdit>(spi, "edBaud")->setText(t); },
         [&] { return child<QLineEdit>(spi, "edBaud")->text(); }, "Задана не верная тактовая частота.",
         "Задайте, пожалуйста, тактовую частоту в пределах 5 - 500 кГц."},
        {i2c, "cbChSDA", "cbChSCL", [&](const QString& t) { list(i2c)->setCurrentText(t); },
         [&] { return list(i2c)->currentText(); }, "Задана не верная скорость передачи.",
         "Задайте, пожалуйста, скорость передачи в пределах 10 - 400 кбит/с."},
    };
    for (const Window& win : windows) {
        child<QComboBox>(win.form, win.first)->setCurrentIndex(8);
        child<QComboBox>(win.form, win.second)->setCurrentIndex(9);
        for (const char* text : {"", "abc", "-5", "0", "nan", "1e300", "99999999999"}) {
            win.setRate(QString::fromLatin1(text));
            // The field may shorten or filter what was set, so the expected message is derived
            // from the text it actually holds.
            const std::string shown = win.rate().toStdString(); // the field keeps at most its length
            // Text with only digits and minus signs and fewer than ten characters counts as an
            // integer and gets the range message; "-5" and "0" fall here. "abc", "nan", "1e300"
            // and the empty text get the not-an-integer message followed by the text itself.
            const bool integer =
                !shown.empty() && shown.find_first_not_of("-0123456789") == std::string::npos && shown.size() < 10;
            w.errors.clear();
            QTest::mouseClick(child<QPushButton>(win.form, "spbtCode"), Qt::LeftButton);
            ASSERT_EQ(w.errors.size(), 1u) << text;
            EXPECT_EQ(w.errors[0], integer ? win.outOfRange
                                           : win.notInteger + "\n" + shown + " - не является правильным целым числом.")
                << text;
            EXPECT_EQ(w.lan->logic().BusBSamples, before) << text;
        }
    }
}

// Trigger channel 4 captures from the first falling edge of that line; SCK, MOSI and MISO are
// channels 1, 2 and 3. MOSI bytes land in hex column 4 and MISO bytes in column 2.
TEST(SpiWindow, DecodesATransactionFromChipSelect) {
    sim::SpiTraffic spi;
    spi.rate = 100000;
    spi.out = {0x9F, 0x00, 0x00, 0x00};
    spi.in = {0xFF, 0xEF, 0x40, 0x18};
    spi.pauseUs = 300;
    AnalyzerBench w(trafficScenario({sim::makeSpiSource(spi)}));
    w.captureBusA(1, 4); // the chip select falls before the first clock
    TfmLAN_SPI* fm = w.lan->spiWindow();
    child<QComboBox>(fm, "cbChSCK")->setCurrentIndex(1);
    child<QComboBox>(fm, "cbChMOSI")->setCurrentIndex(2);
    child<QComboBox>(fm, "cbChMISO")->setCurrentIndex(3);
    w.setMarker1(0);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    const char* mosi[] = {"9F", "00", "00", "00"};
    const char* miso[] = {"FF", "EF", "40", "18"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(fm->results()->cell(r, 4), mosi[r]) << r;
        EXPECT_EQ(fm->results()->cell(r, 2), miso[r]) << r;
    }
    // Column 3 is MOSI's binary form: 0x9F is 10011111.
    EXPECT_EQ(fm->results()->cell(0, 3), "10011111");
    keepPicture(fm, "spi_window");
}

// Covers all four combinations of polarity (mode / 2) and phase (mode % 2), with the bit order
// following the phase. Each mode uses a fresh window so patterns do not carry over.
TEST(SpiWindow, GeneratedBytesComeBackThroughTheLoopbackInEveryMode) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        AnalyzerBench w(trafficScenario({}, 0xFF));
        w.click("spbtLANTimeDiv1us");
        TfmLAN_SPI* fm = w.lan->spiWindow();
        child<QComboBox>(fm, "cbChMOSI")->setCurrentIndex(10);
        child<QComboBox>(fm, "cbChSCK")->setCurrentIndex(11);
        // MISO shares MOSI's channel 10, so both lines carry the same bits.
        child<QComboBox>(fm, "cbChMISO")->setCurrentIndex(10);
        child<QComboBox>(fm, "cbPolarity")->setCurrentIndex(mode / 2);
        child<QComboBox>(fm, "cbPhase")->setCurrentIndex(mode % 2);
        child<QComboBox>(fm, "cbOrder")->setCurrentIndex(mode % 2);
        const std::vector<QString> typed = {"C3", "01", "7E"};
        for (std::size_t r = 0; r < typed.size(); ++r)
            fm->results()->setCell(static_cast<int>(r), 4, typed[r]);
        w.setMarker1(10);
        QTest::mouseClick(child<QPushButton>(fm, "spbtCode"), Qt::LeftButton);
        ASSERT_TRUE(w.errors.empty()) << w.errors.front();
        w.run();
        // Bus A now holds the pattern: decode it there.
        child<QComboBox>(fm, "cbChMOSI")->setCurrentIndex(2);
        child<QComboBox>(fm, "cbChMISO")->setCurrentIndex(2);
        child<QComboBox>(fm, "cbChSCK")->setCurrentIndex(3);
        w.setMarker1(0);
        QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
        for (std::size_t r = 0; r < typed.size(); ++r)
            EXPECT_EQ(fm->results()->cell(static_cast<int>(r), 4), typed[r]) << r;
        EXPECT_EQ(fm->MosiByteCount(), typed.size());
    }
}

// Writes 0x01 and 0x60 with no read, on SCL channel 5 and SDA channel 6, captured from a falling
// edge of channel 6.
TEST(I2cWindow, DecodesLiveTrafficIntoTransactionRows) {
    sim::I2cTraffic i2c;
    i2c.write = {0x01, 0x60};
    i2c.read = 0;
    i2c.pauseUs = 300;
    AnalyzerBench w(trafficScenario({sim::makeI2cSource(i2c)}));
    w.captureBusA(1, 6);
    TfmLAN_I2C* fm = w.lan->i2cWindow();
    child<QComboBox>(fm, "cbChSCL")->setCurrentIndex(5);
    child<QComboBox>(fm, "cbChSDA")->setCurrentIndex(6);
    // Marker 1 just before the first start condition (SDA falling while SCL is high): the capture
    // may begin inside a transaction, whose stop would otherwise be written into the first row.
    const auto& a = w.lan->logic().BusASamples;
    std::size_t start = 1;
    // Mask 0x60 holds channels 5 and 6: the search wants both high at start-1 and only SCL (0x20)
    // high at start. The loop begins at 1 so start-1 is valid.
    while (start < 1024 && !((a[start - 1] & 0x60) == 0x60 && (a[start] & 0x60) == 0x20))
        ++start;
    ASSERT_LT(start, 1024u);
    w.setMarker1(static_cast<double>(start - 1) * w.lan->logic().LogicSamplePeriod);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    const ResultTableModel* t = fm->results();
    ASSERT_GE(fm->I2CRowCount(), 2u);
    // Row 0 holds the start, the 7-bit address, write, its ACK and the first data byte; row 1 the
    // second byte (0x60 = 01100000) and the stop.
    const QStringList first = {"    Start", "1001000", "W", "ACK", "00000001", "ACK", ""};
    const QStringList second = {"", "", "", "", "01100000", "ACK", "    Stop"};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(t->cell(0, c), first[c - 1]) << c;
        EXPECT_EQ(t->cell(1, c), second[c - 1]) << c;
    }
    keepPicture(fm, "i2c_window");

    // The stop cell: marker 1 goes to the SDA rise while SCL is high.
    doubleClickCell(fm->table(), 1, 7);
    // The marker time is rounded to a sample index as in the UART test.
    const auto i = static_cast<std::size_t>(w.lan->markerTime(1) / w.lan->logic().LogicSamplePeriod + 0.5);
    ASSERT_GT(i, 0u);
    // Both lines are high at the marker and SDA is low one sample before, so the marker sits on
    // the SDA rise.
    EXPECT_EQ(a[i] & 0x60, 0x60) << i;
    EXPECT_EQ(a[i - 1] & 0x40, 0) << i;
}

// Row 0 starts a write to 1010000. Row 1 carries only data, so it continues that write. Row 2
// switches to read and starts again. Generation fills the status cells checked below.
TEST(I2cWindow, GeneratedRowsComeBackThroughTheLoopback) {
    AnalyzerBench w(trafficScenario({}, 0xFF));
    w.click("spbtLANTimeDiv1us");
    TfmLAN_I2C* fm = w.lan->i2cWindow();
    child<QComboBox>(fm, "cbChSDA")->setCurrentIndex(8);
    child<QComboBox>(fm, "cbChSCL")->setCurrentIndex(9);
    ResultTableModel* t = fm->results();
    t->setCell(0, 2, "1010000");
    t->setCell(0, 3, "W");
    t->setCell(0, 5, "10100101");
    t->setCell(1, 5, "00111100"); // same address and direction: no new start
    t->setCell(2, 3, "R");        // same address, read: a repeated start
    t->setCell(2, 5, "11110000");
    w.setMarker1(5);
    QTest::mouseClick(child<QPushButton>(fm, "spbtCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    // The generator writes "?ACK" in the address acknowledge cell of row 0.
    EXPECT_EQ(t->cell(0, 4), "?ACK");
    EXPECT_EQ(t->cell(2, 1), "    Start");
    EXPECT_EQ(t->cell(2, 6), "ACK");
    EXPECT_EQ(t->cell(2, 7), "    Stop");
    w.run();

    // Through the loopback, SDA channel 8 and SCL channel 9 read back as 0 and 1.
    child<QComboBox>(fm, "cbChSDA")->setCurrentIndex(0);
    child<QComboBox>(fm, "cbChSCL")->setCurrentIndex(1);
    w.setMarker1(0);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    const QStringList data = {"10100101", "00111100", "11110000"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(t->cell(r, 5), data[r]) << r;
    // Rows 1 and 2 had no address typed; decoding shows the repeated start in row 2 with the same
    // address and R.
    EXPECT_EQ(t->cell(0, 2), "1010000");
    EXPECT_EQ(t->cell(2, 2), "1010000");
    EXPECT_EQ(t->cell(2, 3), "R");
}

// A 40 ms idle between transfers lets the 5 µs capture start on a reset. Device index 1 names the
// commands, so row 2's code must match an entry of kThermometerCommands and show that entry's
// description.
TEST(OneWireWindow, DecodesResetPresenceAndNamedCommands) {
    sim::OneWireTraffic ow;
    ow.rom = {0x28, 0x5E, 0x2A, 0x1D, 0x06, 0x00, 0x00};
    ow.pauseUs = 40000; // the capture starts on the first reset after a long idle
    AnalyzerBench w(trafficScenario({sim::makeOneWireSource(ow)}));
    w.captureBusA(5, 7);
    TfmLAN_1Wire* fm = w.lan->oneWireWindow();
    child<QComboBox>(fm, "cbChDQ")->setCurrentIndex(7);
    child<QComboBox>(fm, "cbDevice")->setCurrentIndex(1);
    w.setMarker1(0);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    ASSERT_TRUE(w.errors.empty()) << w.errors.front();
    const ResultTableModel* t = fm->results();
    ASSERT_GE(fm->OneWireRowCount(), 3u);
    EXPECT_EQ(t->cell(0, 1), "Rst");
    EXPECT_EQ(t->cell(1, 1), "Prn");
    const QString command = t->cell(2, 1);
    bool known = false;
    // Every entry with the code is checked, so duplicate codes must share one description.
    for (const TDeviceInfo& info : kThermometerCommands)
        if (command.toInt(nullptr, 16) == info.code) {
            known = true;
            EXPECT_EQ(t->cell(2, 2).toStdString(), info.description);
        }
    EXPECT_TRUE(known) << command.toStdString();
    keepPicture(fm, "one_wire_window");

    // A slower capture is refused before the table changes.
    w.captureBusA(10, 7);
    QTest::mouseClick(child<QPushButton>(fm, "spbtDeCode"), Qt::LeftButton);
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0], "Для декодирования временной диаграммы необходимо чтобы \nчастота дискретизации была как "
                           "минимум 200кГц (Тд<=5мкс).");
    // Row 0 still reading "Rst" shows the refusal came before the table was touched.
    EXPECT_EQ(t->cell(0, 1), "Rst");
}

} // namespace
} // namespace tralvex::testing
