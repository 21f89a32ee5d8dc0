#pragma once

#include "picture_source.h"

#include <QSize>

class QPainter;

namespace tralvex {

// A PictureSource for a widget that draws itself with a plain QPainter: pictures, SVG, PDF,
// clipboard and printing all come from one paintPicture(), so the screen, files and the printer
// show the same drawing.
class PaintedPicture : public PictureSource {
public:
    QImage toImage(int width = 0, int height = 0) override;
    QByteArray toSvg(int width = 0, int height = 0) override;
    bool savePng(const QString& fileName, int width = 0, int height = 0) override;
    bool saveBmp(const QString& fileName, int width = 0, int height = 0) override;
    bool saveSvg(const QString& fileName, int width = 0, int height = 0) override;
    bool savePdf(const QString& fileName, int width = 0, int height = 0) override;
    void copyToClipboard(ClipboardFormat format) override;
    // Sets the printer to screen resolution first: at printer resolution text would be scaled twice.
    bool print(QPrinter& printer) override;
    void showPrintPreview(QWidget* parent) override;
    bool showPrintDialog(QWidget* parent) override;

protected:
    // Draws the whole picture into (0, 0, size) on a white background.
    virtual void paintPicture(QPainter& painter, QSize size) = 0;
    // The size of the drawing on screen, used where a width or height of 0 is asked for.
    virtual QSize pictureSize() const = 0;

private:
    QSize sizeFor(int width, int height) const;
};

} // namespace tralvex
