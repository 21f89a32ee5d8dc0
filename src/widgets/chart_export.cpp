// Pictures, clipboard and printing of a Chart.
#include "chart.h"

#include "chart_plot.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>

namespace tralvex {

namespace {

// Pictures and print-outs are laid out at screen resolution: fonts are sized in points, and at a
// printer's or the SVG default's resolution their pixel size would no longer match the layout.
constexpr int kExportDpi = 96;

// Blank space on each side of a printed chart, as a fraction of the printable page.
constexpr double kPrintMargin = 0.02;

// Marks the chart as exporting while a picture is drawn (its redraw then is no afterDraw), and
// leaves its layout to be recomputed for its own size afterwards.
class ExportScope {
public:
    ExportScope(bool& exporting, bool& layoutDirty) : exporting_(exporting), layoutDirty_(layoutDirty) {
        exporting_ = true;
    }
    ~ExportScope() {
        exporting_ = false;
        layoutDirty_ = true;
    }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

private:
    bool& exporting_;
    bool& layoutDirty_;
};

} // namespace

QSize Chart::exportSize(int width, int height) const {
    return {width > 0 ? width : this->width(), height > 0 ? height : this->height()};
}

void Chart::paintForExport(QCPPainter& painter, QSize size) {
    ExportScope scope(exporting_, layoutDirty_);
    ensureLayout();
    plot_->toPainter(&painter, size.width(), size.height());
}

QImage Chart::toImage(int width, int height) {
    const QSize size = exportSize(width, height);
    ExportScope scope(exporting_, layoutDirty_);
    ensureLayout();
    return plot_->toPixmap(size.width(), size.height()).toImage();
}

bool Chart::savePng(const QString& fileName, int width, int height) {
    const QSize size = exportSize(width, height);
    ExportScope scope(exporting_, layoutDirty_);
    ensureLayout();
    return plot_->savePng(fileName, size.width(), size.height(), 1.0, -1, kExportDpi);
}

bool Chart::saveBmp(const QString& fileName, int width, int height) {
    const QSize size = exportSize(width, height);
    ExportScope scope(exporting_, layoutDirty_);
    ensureLayout();
    return plot_->saveBmp(fileName, size.width(), size.height(), 1.0, kExportDpi);
}

bool Chart::savePdf(const QString& fileName, int width, int height) {
    const QSize size = exportSize(width, height);
    ExportScope scope(exporting_, layoutDirty_);
    ensureLayout();
    return plot_->savePdf(fileName, size.width(), size.height(), QCP::epAllowCosmetic, QStringLiteral("Tralvex"));
}

QByteArray Chart::toSvg(int width, int height) {
    const QSize size = exportSize(width, height);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(kExportDpi);
    generator.setTitle(QStringLiteral("Tralvex"));
    QCPPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    paintForExport(painter, size);
    painter.end();
    return buffer.data();
}

bool Chart::saveSvg(const QString& fileName, int width, int height) {
    const QByteArray svg = toSvg(width, height);
    if (svg.isEmpty()) {
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(svg) == svg.size() && file.flush();
}

void Chart::copyToClipboard(ClipboardFormat format) {
    const QImage image = toImage();
    auto* mime = new QMimeData;
    if (format == ClipboardFormat::Vector) {
        mime->setData(QStringLiteral("image/svg+xml"), toSvg());
    }
    mime->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool Chart::print(QPrinter& printer) {
    printer.setResolution(kExportDpi);
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // The painter's origin is the printable area's corner; the chart is stretched over it.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double left = page.width() * kPrintMargin;
    const double top = page.height() * kPrintMargin;
    const QSize size(static_cast<int>(page.width() - 2.0 * left), static_cast<int>(page.height() - 2.0 * top));
    painter.translate(left, top);
    paintForExport(painter, size);
    return painter.end();
}

void Chart::showPrintPreview(QWidget* parent) {
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, parent);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { print(*target); });
    dialog.exec();
}

bool Chart::showPrintDialog(QWidget* parent) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return print(printer);
}

} // namespace tralvex
