#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QPrinter;
class QWidget;

namespace tralvex {

// What the File menu's picture, clipboard and print commands draw: a page's chart, whatever
// draws it (the QCustomPlot wrapper of the analogue pages, the logic page's own lane chart).
// A width or height of 0 means the current size on screen. The file functions return false when
// the file cannot be written.
class PictureSource {
public:
    enum class ClipboardFormat { Bitmap, Vector };

    virtual ~PictureSource() = default;

    virtual QImage toImage(int width = 0, int height = 0) = 0;
    virtual QByteArray toSvg(int width = 0, int height = 0) = 0;
    virtual bool savePng(const QString& fileName, int width = 0, int height = 0) = 0;
    virtual bool saveBmp(const QString& fileName, int width = 0, int height = 0) = 0;
    virtual bool saveSvg(const QString& fileName, int width = 0, int height = 0) = 0;
    virtual bool savePdf(const QString& fileName, int width = 0, int height = 0) = 0;
    // Bitmap: an image. Vector: SVG data ("image/svg+xml") together with the image for programs
    // that take no SVG.
    virtual void copyToClipboard(ClipboardFormat format) = 0;
    // The picture stretched over the printable page less 2 % margins on each side.
    virtual bool print(QPrinter& printer) = 0;
    virtual void showPrintPreview(QWidget* parent) = 0;
    virtual bool showPrintDialog(QWidget* parent) = 0;
};

} // namespace tralvex
