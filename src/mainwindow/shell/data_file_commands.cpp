// The File menu's data commands: saving what the active page shows, and opening a file on the
// page it belongs to. The dialogs only choose the name; everything after them takes the name,
// so the commands run without a dialog too.

#include "atomic_write.h"
#include "background_task.h"
#include "data_file.h"
#include "shell/main_window.h"
#include "shell/settings_table.h"
#include "user_error.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>

#include <optional>

namespace tralvex {

namespace {

const QString kFileFilter = QStringLiteral("Двоичные файлы (*.dat)");
const char* const kNothingToSave = "Нет данных для сохранения.";
const char* const kStopMeasurementFirst = "Перед открытием файла, пожалуйста, остановите запущенное измерение.";

// The name goes through toStdString, so it arrives in the path as UTF-8 bytes.
std::filesystem::path toPath(const QString& fileName) {
    return std::filesystem::path(fileName.toStdString());
}

// The page whose time-base buttons a file's Tag names.
std::optional<TimeDivPage> timeDivPageOf(DataFileKind kind) {
    // A kind outside these four cases, as a value read from a file may be, falls through to
    // nullopt, and openDataContent then reports a format error.
    switch (kind) {
    case DataFileKind::Oscilloscope:
        return TimeDivPage::Oscilloscope;
    case DataFileKind::Spectrum:
        return TimeDivPage::Spectrum;
    case DataFileKind::Recorder:
        return TimeDivPage::Recorder;
    case DataFileKind::Logic:
        return TimeDivPage::Logic;
    }
    return std::nullopt;
}

} // namespace

QString TfmMain::dataDialogFolder(const QString& dialogName) {
    const QString folder = dialogFolder(dialogName);
    // A dialog that cannot create its folder still opens, wherever the system puts it.
    QDir().mkpath(folder);
    return folder;
}

bool TfmMain::askQuestion(const QString& text) {
    // A replacement receives the text with its "\r\n" breaks unchanged; only the message box gets
    // plain line breaks.
    if (question_)
        return question_(text);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QMessageBox::question(this, windowTitle(), shown, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TfmMain::mayReplace(const QString& fileName) {
    return !QFileInfo::exists(fileName) ||
           askQuestion(QStringLiteral("Файл ") + fileName + QStringLiteral(" уже существует.") +
                       QStringLiteral("\r\n") + QStringLiteral("Заменить?"));
}

void TfmMain::rememberFolder(const QString& dialogName, const QString& fileName) {
    // The folder is stored cleaned and absolute, with a trailing '/', matching the trailing
    // separator dialogFolder promises.
    setDialogFolder(dialogName, QDir::cleanPath(QFileInfo(fileName).absolutePath()) + QLatin1Char('/'));
}

void TfmMain::miFileSaveDataClick() {
    QFileDialog dialog(this, QString(), dataDialogFolder(QStringLiteral("sdSaveFileData")), kFileFilter);
    dialog.setObjectName(QStringLiteral("sdSaveFileData"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog's own overwrite prompt is turned off, so saveDataFile asks the question itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked below, in the application's words
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveDataFile(dialog.selectedFiles().front());
}

void TfmMain::miFileOpenClick() {
    QFileDialog dialog(this, QString(), dataDialogFolder(QStringLiteral("odOpenFileData")), kFileFilter);
    dialog.setObjectName(QStringLiteral("odOpenFileData"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        openDataFile(dialog.selectedFiles().front());
}

bool TfmMain::saveDataFile(QString fileName) {
    // The test is case-insensitive and looks anywhere in the name: "run" becomes "run.dat", while
    // "RUN.DAT" and "x.dat.bak" are kept as typed.
    if (!fileName.toUpper().contains(QStringLiteral(".DAT")))
        fileName += QStringLiteral(".dat");
    if (!mayReplace(fileName))
        return false;
    // The folder is remembered even when the check below then throws.
    rememberFolder(QStringLiteral("sdSaveFileData"), fileName);
    // Checked before anything is written: an existing file is never emptied for nothing.
    MainPage* page = currentPage();
    if (!page || page->dataFileKind() == 0 || !page->hasData())
        throw UserError(kNothingToSave);
    const std::filesystem::path path = toPath(fileName);
    runInBackground(this, QStringLiteral("Сохранение файла ") + fileName + QStringLiteral("…"),
                    [path, content = page->dataFileContent()] { SaveDataFile(path, content); });
    return true;
}

QString TfmMain::exportDataFile(QString fileName) {
    MainPage* page = currentPage();
    const QString format = page ? page->exportFormat() : QString();
    if (format.isEmpty())
        return {};
    // With format "CSV", "log" becomes "log.csv", while "LOG.CSV" is kept as typed.
    if (!fileName.toUpper().contains(QLatin1Char('.') + format))
        fileName += QLatin1Char('.') + format.toLower();
    if (!mayReplace(fileName))
        return {};
    rememberFolder(QStringLiteral("sdSaveFileData"), fileName);
    // An empty function means the page has nothing to export; a non-empty one is called only in
    // the background task, so the text is built off the window thread.
    std::function<std::string()> text = page->exportText();
    if (!text)
        throw UserError(kNothingToSave);
    const std::filesystem::path path = toPath(fileName);
    runInBackground(this, QStringLiteral("Экспорт в файл ") + fileName + QStringLiteral("…"),
                    [path, text = std::move(text)] { WriteFileAtomically(path, text()); });
    return fileName;
}

void TfmMain::miFileExportClick() {
    MainPage* page = currentPage();
    const QString format = page ? page->exportFormat() : QString();
    if (format.isEmpty())
        return;
    const QString filter = format == QLatin1String("VCD") ? QStringLiteral("Временные диаграммы VCD (*.vcd)")
                                                          : QStringLiteral("Таблицы CSV (*.csv)");
    QFileDialog dialog(this, QString(), dataDialogFolder(QStringLiteral("sdSaveFileData")), filter);
    // The dialog starts in the save dialog's folder, and exportDataFile remembers the chosen
    // folder under that same name, so saving and exporting share one folder.
    dialog.setObjectName(QStringLiteral("sdExportFileData"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked in the application's words
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        exportDataFile(dialog.selectedFiles().front());
}

void TfmMain::openDataFile(const QString& fileName) {
    rememberFolder(QStringLiteral("odOpenFileData"), fileName);
    // The whole file is read and checked before anything changes on screen.
    const std::filesystem::path path = toPath(fileName);
    const DataFileContent file = runInBackground(this, QStringLiteral("Чтение файла ") + fileName + QStringLiteral("…"),
                                                 [path] { return LoadDataFile(path); });
    // Any problem found while reading leaves the window untouched, because openDataContent is
    // reached only with a whole result.
    openDataContent(file, fileName);
}

void TfmMain::openDataContent(const DataFileContent& file, const QString& fileName) {
    const auto formatError = [&fileName] { return UserError(DataFileFormatError(fileName.toStdString())); };

    int index = -1;
    // There is no break, so if several pages claim the same kind, the last one in tab order is
    // used.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i]->dataFileKind() == static_cast<int>(file.kind))
            index = static_cast<int>(i);
    }
    const std::optional<TimeDivPage> timeDivPage = timeDivPageOf(file.kind);
    if (index < 0 || !timeDivPage)
        throw formatError();
    MainPage* page = pages_[static_cast<std::size_t>(index)];
    const QString buttonName = QString::fromStdString(timeDivButtonName(*timeDivPage, file.tag));
    // The file's tag must name an existing time-base button on that page; otherwise the file is
    // refused as malformed.
    if (!page->widget()->findChild<QAbstractButton*>(buttonName))
        throw formatError();

    // The measuring check comes after the format checks, so a malformed file is reported as such
    // even during a measurement.
    if (anyPageMeasuring())
        throw UserError(kStopMeasurementFirst);

    // The page change re-applies the page's settings before the file's are restored on top.
    if (pgcntrMain_->currentIndex() != index)
        pgcntrMain_->setCurrentIndex(index);
    else
        pgcntrMainChange();
    page->openData(file);
}

} // namespace tralvex
