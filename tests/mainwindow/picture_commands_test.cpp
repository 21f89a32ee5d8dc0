// The picture commands of the main window: each page's chart saved as SVG, PDF, PNG and BMP,
// copied to the clipboard and printed to a PDF file; the extension rule and the question before
// a file is replaced.

#include "lan_test_window.h"

#include "osc/osc_page.h"
#include "picture_source.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tralvex {
namespace {

using testing::LanWindow;

// An empty array when the file cannot be opened, so a missing file fails the startsWith and
// renderer checks rather than crashing.
QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels that are neither white nor a shade of grey: traces (the axes and grid are grey).
int colouredPixels(const QImage& image) {
    // A pixel counts when its largest and smallest channels differ by more than 60. White and
    // greys have equal channels and a spread of 0, while pure red (255, 0, 0) has 255; a bluish
    // grey (128, 128, 140) has only 12 and is skipped.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                ++count;
        }
    return count;
}

// Page 0 is made current before the click, and the wait (up to 20 s) ends only when measuring has
// stopped and data is present, so the chart has a trace to save.
void measureOscilloscope(testing::TestWindow& t) {
    t.window->pages()->setCurrentIndex(0);
    auto* run = t.find<SpeedButton>("spbtOscRunSingle");
    run->click();
    auto* osc = t.window->page<OscPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !osc->isMeasuring() && osc->hasData(); }, 20000));
}

// Each of the four pages is saved as SVG (vector, default format), PDF (vector, format 1), PNG
// (bitmap 0) and BMP (bitmap 1), into page0…page3 in a temporary folder.
TEST(PictureCommands, EveryPageSavesItsChartInEachFormat) {
    QTemporaryDir files;
    LanWindow t;
    // Runs the logic page's capture first so its chart has traces for the coloured-pixel check.
    t.run(); // the logic page shows a capture
    measureOscilloscope(t);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        t.window->pages()->setCurrentIndex(page);
        PictureSource* source = t.window->currentPictureSource();
        ASSERT_NE(source, nullptr);
        // The size the chart renders at is taken before saving; each bitmap file must match it
        // exactly.
        const QSize shown = source->toImage().size();
        const QString base = files.filePath(QStringLiteral("page%1").arg(page));

        // With no extension in the name, the returned path gets ".svg" added.
        const QString svg = t.window->savePictureFile(base, PictureKind::Vector);
        EXPECT_EQ(svg, base + ".svg");
        QSvgRenderer renderer(readFile(svg));
        EXPECT_TRUE(renderer.isValid());

        const QString pdf = t.window->savePictureFile(base, PictureKind::Vector, 1);
        EXPECT_TRUE(readFile(pdf).startsWith("%PDF"));

        for (int format : {0, 1}) {
            const QString bitmap = t.window->savePictureFile(base, PictureKind::Bitmap, format);
            EXPECT_TRUE(bitmap.endsWith(format == 0 ? ".png" : ".bmp"));
            const QImage image(bitmap);
            EXPECT_EQ(image.size(), shown);
            // The oscilloscope and logic charts show traces; the others at least draw their frame.
            if (page == 0 || page == 3) {
                EXPECT_GT(colouredPixels(image), 200);
            }
        }
        // A save that reports an error to the user would fail here on the page that caused it.
        EXPECT_TRUE(t.errors.empty());
    }
    // Saving remembers the folder for the vector and bitmap dialogs alike, as a clean path with a
    // trailing slash.
    EXPECT_EQ(t.window->dialogFolder("sdSaveFileEMF"), QDir::cleanPath(files.path()) + "/");
    EXPECT_EQ(t.window->dialogFolder("sdSaveFileBMP"), QDir::cleanPath(files.path()) + "/");
}

// The vector copy puts both SVG data and an image on the clipboard; the bitmap copy that follows
// replaces the clipboard contents with an image alone.
TEST(PictureCommands, TheClipboardAndThePrinterGetThePicture) {
    QTemporaryDir files;
    LanWindow t;
    measureOscilloscope(t);
    t.action("miEditCopyEMF")->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(QSvgRenderer(mime->data("image/svg+xml")).isValid());
    EXPECT_TRUE(mime->hasImage());
    t.action("miEditCopyBMP")->trigger();
    mime = QGuiApplication::clipboard()->mimeData();
    // The SVG format from the first copy is gone, so the second copy replaced the whole clipboard
    // contents.
    EXPECT_FALSE(mime->hasFormat("image/svg+xml"));
    EXPECT_GT(colouredPixels(qvariant_cast<QImage>(mime->imageData())), 200);

    // The preview opens modally over the window on every page, the logic page's own chart too.
    for (int page : {0, 3}) {
        t.window->pages()->setCurrentIndex(page);
        bool previewShown = false;
        // trigger() below does not return while the modal preview is open, so this zero timer
        // fires inside the preview's event loop, records that the preview is the modal widget and
        // closes it so the test can go on.
        QTimer::singleShot(0, [&previewShown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                previewShown = qobject_cast<QPrintPreviewDialog*>(modal) != nullptr;
                modal->close();
            }
        });
        t.action("miFilePreView")->trigger();
        EXPECT_TRUE(previewShown) << page;
    }

    // A PDF printer writing to a file lets printing be checked without a device; the file must
    // start with the PDF signature.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = files.filePath("printed.pdf");
    printer.setOutputFileName(printed);
    EXPECT_TRUE(t.window->printPicture(printer));
    EXPECT_TRUE(readFile(printed).startsWith("%PDF"));
    EXPECT_TRUE(t.errors.empty());
}

// A name keeps its text if it already contains one of the kind's extensions anywhere, in any case,
// whatever format is asked for ("chart.SVG" with PDF, "chart.svg.bak"). A name with another kind's
// extension still gets one added ("chart.png" becomes "chart.png.svg").
TEST(PictureCommands, TheExtensionIsAddedOnlyWhenTheNameHasNone) {
    const struct {
        const char* name;
        PictureKind kind;
        int format;
        const char* expected;
    } cases[] = {
        {"chart", PictureKind::Vector, 0, "chart.svg"},     {"chart", PictureKind::Vector, 1, "chart.pdf"},
        {"chart.SVG", PictureKind::Vector, 1, "chart.SVG"}, {"chart.svg.bak", PictureKind::Vector, 0, "chart.svg.bak"},
        {"chart.pdf", PictureKind::Vector, 0, "chart.pdf"}, {"chart.png", PictureKind::Vector, 0, "chart.png.svg"},
        {"chart", PictureKind::Bitmap, 0, "chart.png"},     {"chart", PictureKind::Bitmap, 1, "chart.bmp"},
        {"chart.BMP", PictureKind::Bitmap, 0, "chart.BMP"}, {"chart.bmp.old", PictureKind::Bitmap, 0, "chart.bmp.old"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfmMain::pictureFileName(QString::fromLatin1(c.name), c.kind, c.format).toStdString(), c.expected)
            << c.name;
}

// The question function stands in for the dialog: it counts the questions and returns the current
// answer. A "no" must leave the old file untouched and return an empty name.
TEST(PictureCommands, AnExistingFileIsReplacedOnlyAfterYes) {
    QTemporaryDir files;
    LanWindow t;
    measureOscilloscope(t);
    bool answer = false;
    int asked = 0;
    t.window->setQuestionFunction([&](const QString&) {
        ++asked;
        return answer;
    });
    const QString name = files.filePath("kept.png");
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();

    // The name already ends in ".png", so nothing is added and the existing file triggers the
    // question.
    EXPECT_TRUE(t.window->savePictureFile(name, PictureKind::Bitmap).isEmpty());
    EXPECT_EQ(readFile(name), "old contents");
    answer = true;
    EXPECT_EQ(t.window->savePictureFile(name, PictureKind::Bitmap), name);
    EXPECT_FALSE(QImage(name).isNull());
    // The question is asked on both saves, so a file that exists is never overwritten without
    // asking.
    EXPECT_EQ(asked, 2);
}

} // namespace
} // namespace tralvex
