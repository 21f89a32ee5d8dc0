/*
 * Makes every output from the one paintPicture() drawing. Each export first works out its size
 * with sizeFor, then paints onto a raster image, an SVG generator, a PDF writer or a printer. The
 * SVG, PDF and printer outputs are set to 96 dpi so that point-sized fonts keep the layout of the
 * screen. The clipboard and the print dialogs reuse toImage, toSvg and print rather than painting
 * on their own.
 */
#include "painted_picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>

namespace tralvex {

namespace {

// Fonts are sized in points; at any other resolution their pixels would not match the layout.
constexpr int kExportDpi = 96;
// Blank space on each side of a printed picture, as a fraction of the printable page.
constexpr double kPrintMargin = 0.02;

} // namespace

QSize PaintedPicture::sizeFor(int width, int height) const {
    const QSize own = pictureSize();
    // A width or height of zero or less falls back to the on-screen size, but never below 1. A
    // widget that is 0 x 0 therefore gives a 1 x 1 picture, and a QImage or page of size zero is
    // never asked for.
    return {width > 0 ? width : std::max(1, own.width()), height > 0 ? height : std::max(1, own.height())};
}

QImage PaintedPicture::toImage(int width, int height) {
    const QSize size = sizeFor(width, height);
    QImage image(size, QImage::Format_RGB32);
    // The image is filled white before painting so that it has a background.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPicture(painter, size);
    return image;
}

bool PaintedPicture::savePng(const QString& fileName, int width, int height) {
    return toImage(width, height).save(fileName, "PNG");
}

bool PaintedPicture::saveBmp(const QString& fileName, int width, int height) {
    return toImage(width, height).save(fileName, "BMP");
}

QByteArray PaintedPicture::toSvg(int width, int height) {
    const QSize size = sizeFor(width, height);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // The view box equals the size, so one SVG unit is one picture pixel.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(kExportDpi);
    generator.setTitle(QStringLiteral("Tralvex"));
    QPainter painter;
    // If the painter cannot begin, an empty array is returned, which saveSvg reports as a failure.
    if (!painter.begin(&generator))
        return {};
    paintPicture(painter, size);
    painter.end();
    return buffer.data();
}

bool PaintedPicture::saveSvg(const QString& fileName, int width, int height) {
    const QByteArray svg = toSvg(width, height);
    if (svg.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The write succeeds only if every byte was written and the flush also succeeds.
    return file.write(svg) == svg.size() && file.flush();
}

bool PaintedPicture::savePdf(const QString& fileName, int width, int height) {
    const QSize size = sizeFor(width, height);
    QPdfWriter writer(fileName);
    writer.setResolution(kExportDpi);
    // The page measures as many points as the picture has pixels.
    writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Tralvex"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // The page is given in points (72 per inch) and painted at 96 dpi.
    const QRect page = painter.viewport();
    // At 96 dpi an 800-point page is about 1067 device pixels wide, so a scale of 4/3 makes the
    // 800-unit drawing fill it exactly.
    painter.scale(static_cast<double>(page.width()) / size.width(), static_cast<double>(page.height()) / size.height());
    paintPicture(painter, size);
    return painter.end();
}

void PaintedPicture::copyToClipboard(ClipboardFormat format) {
    auto* mime = new QMimeData;
    if (format == ClipboardFormat::Vector)
        mime->setData(QStringLiteral("image/svg+xml"), toSvg());
    // The image is always added, even alongside the SVG data, for programs that take no SVG.
    mime->setImageData(toImage());
    // The clipboard takes ownership of mime.
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool PaintedPicture::print(QPrinter& printer) {
    printer.setResolution(kExportDpi);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double left = page.width() * kPrintMargin;
    const double top = page.height() * kPrintMargin;
    // On a page 794 pixels wide, left is about 15.9 and the drawing is 762 pixels wide, so each
    // side keeps a 2 % margin.
    const QSize size(static_cast<int>(page.width() - 2.0 * left), static_cast<int>(page.height() - 2.0 * top));
    painter.translate(left, top);
    paintPicture(painter, size);
    return painter.end();
}

void PaintedPicture::showPrintPreview(QWidget* parent) {
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { print(*target); });
    dialog.exec();
}

bool PaintedPicture::showPrintDialog(QWidget* parent) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    // A cancelled dialog returns false without printing.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return print(printer);
}

} // namespace tralvex
