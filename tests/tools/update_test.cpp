/*
 * Drives the firmware-update window against a simulated USB session and instrument, checking its
 * labels, status text, button states and the bytes that end up flashed. The fixture opens the
 * simulated session, sends error reports, information boxes and link openings into lists, and
 * shows the window so that tests can see whether it closes. writeImage builds image files whose
 * last two bytes carry the version the window reads back, and runUpdate clicks the start button
 * and waits on updateFinished for the result. The tests cover a full load, a failed block followed
 * by a retry, refused file sizes and the product link.
 */
#include "error_reporter.h"
#include "session_fixture.h"
#include "update.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tralvex {
namespace {

using testing::SimulatedSession;

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An update needs an open session, so a failed open stops the test before anything else
        // runs.
        ASSERT_TRUE(s.session.UsbOpen());
        reporter = std::make_unique<ScopedErrorReporter>([this](const QString& text) { errors << text; });
        window.setInformationBoxFunction([this](const QString& text) { information << text; });
        window.setOpenUrlFunction([this](const QUrl& url) {
            urls << url;
            return true;
        });
        // Shown from the start, so a later isVisible() tells whether a finished or failed update
        // closed the window.
        window.show();
    }

    QString label(const char* name) { return window.findChild<QLabel*>(name)->text(); }
    QToolButton* button(const char* name) { return window.findChild<QToolButton*>(name); }
    // Fills the file with the pattern i * 13, wrapping at 256. When there are at least two bytes,
    // the last two become major and minor, so with the defaults a 16384-byte file reads back as
    // version 2.5. Sizes 0 and 1 carry no version bytes.
    QString writeImage(const char* name, std::size_t size, std::uint8_t major = 2, std::uint8_t minor = 5) {
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 13);
        if (size >= 2) {
            bytes[bytes.size() - 2] = static_cast<char>(major);
            bytes[bytes.size() - 1] = static_cast<char>(minor);
        }
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // While blocks are still going out, this checks that the open button is disabled and that
    // reject() leaves the window visible. It returns the first argument of the first
    // updateFinished, or false if none came within 10 seconds.
    bool runUpdate() {
        QSignalSpy done(&window, &TfmUpDateSoft::updateFinished);
        button("spStartUpData")->click();
        EXPECT_TRUE(window.updateRunning());
        EXPECT_FALSE(button("spOpenFileUpData")->isEnabled());
        window.reject(); // Esc or the close box: refused while blocks go out
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(done.wait(10000));
        return !done.isEmpty() && done.front().front().toBool();
    }

    QTemporaryDir dir;
    SimulatedSession s;
    // Built from s.session, so s must be declared above it: members are initialised in declaration
    // order.
    TfmUpDateSoft window{s.session};
    QStringList errors, information;
    // Declared after errors so it is destroyed first, while the list its callback appends to still
    // exists.
    std::unique_ptr<ScopedErrorReporter> reporter;
    QList<QUrl> urls;
};

TEST_F(UpdateWindowTest, LoadsAnImageThroughTheWindowAndClosesOnSuccess) {
    EXPECT_EQ(window.statusText(), "Откройте файл прошивки, после чего нажмите кнопку \"Обновить\".");
    EXPECT_EQ(label("lbUpDateFileName"), "Файл не открыт");
    EXPECT_FALSE(button("spStartUpData")->isEnabled());

    // 16384 bytes is the largest size accepted; 16385 is refused in a later test.
    const QString file = writeImage("fw.bin", 16384);
    ASSERT_TRUE(window.openImageFile(file));
    EXPECT_EQ(label("lbUpDateFileName"), "Файл: fw.bin");
    EXPECT_EQ(label("lbUpDateFileSize"), "Размер файла: 16384");
    EXPECT_EQ(label("lbUpDateFileVer"), "Версия ПО: 2.5");
    EXPECT_EQ(window.statusText(), "Для начала обновления нажмите кнопку \"Обновить\".");
    EXPECT_TRUE(button("spStartUpData")->isEnabled());
    EXPECT_EQ(window.openFolder(), dir.path() + QDir::separator());

    if (qEnvironmentVariableIsSet("TRALVEX_SCREENSHOT_DIR"))
        window.grab().save(QDir(qEnvironmentVariable("TRALVEX_SCREENSHOT_DIR")).filePath("update.png"));

    ASSERT_TRUE(runUpdate());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    EXPECT_EQ(information, QStringList{"Загрузка нового ПО выполнена успешно!"});
    EXPECT_EQ(window.statusText(), "Загрузка нового ПО выполнена успешно!");
    auto* progress = window.findChild<QProgressBar*>("progbarUpDate");
    // A 16384-byte image ends with the bar full at 32, one step per 512 bytes.
    EXPECT_EQ(progress->maximum(), 32);
    EXPECT_EQ(progress->value(), 32);
    EXPECT_FALSE(window.isVisible());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The simulated instrument holds the image byte for byte as it is in the file.
    EXPECT_EQ(s.instrument.flashedImage(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

    // Showing again starts over: another image must be opened first.
    window.show();
    // Hiding on success and showing again resets the labels and disables the start button until a
    // new file is opened.
    EXPECT_EQ(label("lbUpDateFileVer"), "Версия ПО:");
    EXPECT_FALSE(button("spStartUpData")->isEnabled());
}

TEST_F(UpdateWindowTest, AFailedBlockShowsTheErrorAndKeepsTheWindowForAnotherTry) {
    sim::InstrumentFaults faults;
    // Makes the simulated instrument fail on block 1, so the run ends false and one error is
    // reported.
    faults.failAckBlock = 1;
    s.instrument.setFaults(faults);
    ASSERT_TRUE(window.openImageFile(writeImage("fw.bin", 1000)));
    EXPECT_FALSE(runUpdate());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith("Не удалось произвести обновление ПО.\n\nВозможные причины:\n"));
    EXPECT_TRUE(information.isEmpty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(button("spStartUpData")->isEnabled());

    s.instrument.setFaults({});
    EXPECT_TRUE(runUpdate()); // the instrument sits in its loader now: the image goes out at once
    EXPECT_EQ(s.instrument.flashedImage().size(), 1000u);
}

TEST_F(UpdateWindowTest, RefusesLargeAndTinyFilesKeepingTheLabels) {
    ASSERT_TRUE(window.openImageFile(writeImage("fw.bin", 1000)));
    // 16385 is one byte over 16 KB. A refused file keeps the earlier file's labels and sends no
    // command to the instrument.
    EXPECT_FALSE(window.openImageFile(writeImage("big.bin", 16385)));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), "Невозможно открыть файл.+\nВозможно, выбранный файл не является прошивкой.\n"
                              "Размер файла прошивки не должен превышать 16 КБайт.");
    EXPECT_EQ(label("lbUpDateFileName"), "Файл: fw.bin");
    EXPECT_EQ(label("lbUpDateFileSize"), "Размер файла: 1000");
    EXPECT_TRUE(s.instrument.commandLog().empty());

    // An image without its version bytes cannot be flashed.
    for (std::size_t size : {0u, 1u})
        EXPECT_FALSE(window.openImageFile(writeImage("tiny.bin", size))) << size;
    // One error for the big file, plus one each for sizes 0 and 1.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors.back().startsWith("Файл слишком мал для прошивки")) << errors.back().toStdString();
    EXPECT_EQ(label("lbUpDateFileSize"), "Размер файла: 1000");
    EXPECT_TRUE(button("spStartUpData")->isEnabled());
    EXPECT_TRUE(s.instrument.commandLog().empty());
}

TEST_F(UpdateWindowTest, TheLinkOpensTheProductSiteOrIsHiddenWithoutOne) {
    auto* link = window.findChild<QLabel*>("lbUpDateInfoWWW");
    ASSERT_NE(link, nullptr);
    // kSiteAddress may be empty; then the label must be hidden and the test ends after checking
    // that.
    const QUrl site(QString::fromUtf8(TfmUpDateSoft::kSiteAddress));
    EXPECT_EQ(link->isVisibleTo(&window), !site.isEmpty());
    if (site.isEmpty())
        return;
    // Emitting linkActivated stands in for a click. The URL goes to the injected function, which
    // only records it.
    emit link->linkActivated(link->text());
    EXPECT_EQ(urls, QList<QUrl>{site});
}

} // namespace
} // namespace tralvex
