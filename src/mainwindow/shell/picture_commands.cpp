// The File and Edit menus' picture commands: the active page's chart saved as a vector picture
// (SVG or PDF) or a bitmap (PNG or BMP), copied to the clipboard, previewed and printed. The
// dialogs only choose the name; savePictureFile takes it from there, so the commands also run
// without a dialog.

#include "atomic_write.h"
#include "error_reporter.h"
#include "picture_source.h"
#include "shell/main_window.h"
#include "user_error.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <array>

namespace tralvex {

namespace {

struct PictureFormat {
    const char* extension; // upper case, with the dot
    const char* filter;
};

// The first format of each kind is the one a name without a known extension gets.
constexpr std::array<PictureFormat, 2> kVectorFormats{{
    {".SVG", "Векторные рисунки (*.svg)"},
    {".PDF", "Документы PDF (*.pdf)"},
}};
constexpr std::array<PictureFormat, 2> kBitmapFormats{{
    {".PNG", "Растровые рисунки PNG (*.png)"},
    {".BMP", "Растровые рисунки (*.bmp)"},
}};

const auto& formatsOf(PictureKind kind) {
    return kind == PictureKind::Vector ? kVectorFormats : kBitmapFormats;
}

QString dialogNameOf(PictureKind kind) {
    return kind == PictureKind::Vector ? QStringLiteral("sdSaveFileEMF") : QStringLiteral("sdSaveFileBMP");
}

// The format a name asks for: the first extension found anywhere in it (".SVG" also before
// another extension, as in "chart.svg.bak"), else none.
const PictureFormat* formatInName(const QString& name, PictureKind kind) {
    const QString upper = name.toUpper();
    for (const PictureFormat& format : formatsOf(kind))
        if (upper.contains(QLatin1String(format.extension)))
            return &format;
    return nullptr;
}

QByteArray imageBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, format))
        return {};
    return bytes;
}

// A PDF goes through a private temporary file: the target is then replaced in one step like
// every other file.
QByteArray pdfBytes(PictureSource& source) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.pdf"));
    if (!dir.isValid() || !source.savePdf(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pictureBytes(PictureSource& source, const char* extension) {
    const QLatin1String ext(extension);
    if (ext == QLatin1String(".SVG"))
        return source.toSvg();
    if (ext == QLatin1String(".PDF"))
        return pdfBytes(source);
    return imageBytes(source.toImage(), ext == QLatin1String(".PNG") ? "PNG" : "BMP");
}

} // namespace

QString TfmMain::pictureFileName(QString fileName, PictureKind kind, int formatIndex) {
    if (!formatInName(fileName, kind)) {
        const auto& formats = formatsOf(kind);
        const std::size_t index = formatIndex > 0 && formatIndex < static_cast<int>(formats.size())
                                      ? static_cast<std::size_t>(formatIndex)
                                      : 0;
        fileName += QString::fromLatin1(formats[index].extension).toLower();
    }
    return fileName;
}

QString TfmMain::savePictureFile(QString fileName, PictureKind kind, int formatIndex) {
    fileName = pictureFileName(fileName, kind, formatIndex);
    if (!mayReplace(fileName))
        return {};
    rememberFolder(dialogNameOf(kind), fileName);
    PictureSource* source = currentPictureSource();
    if (!source)
        return {};
    const QByteArray bytes = pictureBytes(*source, formatInName(fileName, kind)->extension);
    if (bytes.isEmpty())
        throw UserError(("Не удалось построить рисунок для файла " + fileName + ".").toStdString());
    WriteFileAtomically(std::filesystem::path(fileName.toStdString()),
                        std::string_view(bytes.constData(), bytes.size()));
    return fileName;
}

void TfmMain::savePictureWithDialog(PictureKind kind) {
    const QString name = dialogNameOf(kind);
    QStringList filters;
    for (const PictureFormat& format : formatsOf(kind))
        filters << QString::fromUtf8(format.filter);
    const QString folder = dataDialogFolder(name);
    QFileDialog dialog(this, QString(), folder, filters.join(QStringLiteral(";;")));
    dialog.setObjectName(name);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked in the application's words
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    savePictureFile(dialog.selectedFiles().front(), kind,
                    static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
}

void TfmMain::miFileSaveEMFClick() {
    savePictureWithDialog(PictureKind::Vector);
}

void TfmMain::miFileSaveBMPClick() {
    savePictureWithDialog(PictureKind::Bitmap);
}

void TfmMain::miFilePreViewClick() {
    if (PictureSource* source = currentPictureSource())
        source->showPrintPreview(this);
}

bool TfmMain::printPicture(QPrinter& printer) {
    PictureSource* source = currentPictureSource();
    if (!source)
        return false;
    if (!source->print(printer))
        throw UserError("Не удалось напечатать рисунок: принтер недоступен.");
    return true;
}

void TfmMain::miFilePrintClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("pdPrint"));
    if (dialog.exec() == QDialog::Accepted)
        printPicture(printer);
}

void TfmMain::miEditCopyEMFClick() {
    if (PictureSource* source = currentPictureSource())
        source->copyToClipboard(PictureSource::ClipboardFormat::Vector);
}

void TfmMain::miEditCopyBMPClick() {
    if (PictureSource* source = currentPictureSource())
        source->copyToClipboard(PictureSource::ClipboardFormat::Bitmap);
}

void TfmMain::connectPictureMenu() {
    const std::pair<const char*, void (TfmMain::*)()> items[] = {
        {"miFileSaveEMF", &TfmMain::miFileSaveEMFClick}, {"miFileSaveBMP", &TfmMain::miFileSaveBMPClick},
        {"miFilePreView", &TfmMain::miFilePreViewClick}, {"miFilePrint", &TfmMain::miFilePrintClick},
        {"miEditCopyEMF", &TfmMain::miEditCopyEMFClick}, {"miEditCopyBMP", &TfmMain::miEditCopyBMPClick},
    };
    for (const auto& [item, handler] : items) {
        QAction* action = menuAction(QLatin1String(item));
        action->setEnabled(true);
        connectGuarded(action, &QAction::triggered, this, handler);
    }
}

} // namespace tralvex
