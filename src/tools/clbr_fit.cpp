// The calibration window's fit (worker thread, result on the chart) and its table files.

#include "calibration_file.h"
#include "chart.h"
#include "chart_series.h"
#include "clbr.h"
#include "clbr_text.h"
#include "dialog_folder.h"
#include "error_reporter.h"
#include "numbers.h"
#include "user_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QThread>

#include <algorithm>
#include <optional>

namespace tralvex {

namespace {

// Both case spellings of .txt are offered first, then all files.
const QString kFileFilter = QStringLiteral("Текстовые файлы (*.txt *.TXT);;Все файлы (*.*)");

std::filesystem::path toPath(const QString& fileName) {
    // encodeName gives the file system's local 8-bit encoding, so non-ASCII names reach
    // std::filesystem as the bytes the system expects.
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QString folderOf(const QString& fileName) {
    // The trailing separator makes the result directly usable as the next dialog's start folder.
    return QFileInfo(fileName).absolutePath() + QDir::separator();
}

// Pads a range of values by a twentieth on both sides (a single value by 1).
std::pair<double, double> paddedRange(double lo, double hi) {
    // A zero span would give the chart no range to show. For example, 3..3 becomes 2..4, and 2..12
    // is padded by 0.5 to 1.5..12.5.
    if (lo == hi)
        return {lo - 1, hi + 1};
    const double pad = (hi - lo) / 20;
    return {lo - pad, hi + pad};
}

} // namespace

void TfmClbr::btCalibrationClick() {
    // A second click during a fit is ignored rather than queued.
    if (fitRunning())
        return;
    // Every number is read and the table checked before anything changes.
    CalibrationFitInput input;
    // A text that is no finite number is refused naming its edit or cell.
    auto read = [this](const QString& text, const QString& caption, double& out) {
        QString why;
        const std::optional<double> value = readNumberField(text, {.caption = caption}, &why);
        if (!value)
            showError(why);
        // On failure the output becomes 0, but the caller returns at once, so that value is never
        // used.
        out = value.value_or(0.0);
        return value.has_value();
    };
    auto readCoefficient = [&read](const QLineEdit* edit, const QString& caption, double& out) {
        bool ok = false;
        // The kept exact value is tried first. Only when the text no longer parses does read parse
        // it again, to produce the refusal text that names the edit.
        out = clbr::coefficientValue(edit, &ok);
        return ok || read(edit->text(), caption, out);
    };
    if (!readCoefficient(edU0, QStringLiteral("Uo= (Старые)"), input.oldU0) ||
        !readCoefficient(edK, QStringLiteral("K = (Старые)"), input.oldK))
        return;
    // Only the leading filled rows are read. The first bad cell stops everything and is named by
    // its 1-based row.
    const int n = dataRowCount();
    input.measured.resize(n);
    input.reference.resize(n);
    for (int r = 0; r < n; ++r)
        if (!read(cellText(r, ColMeasured), QStringLiteral("Uиз, строка %1").arg(r + 1), input.measured[r]) ||
            !read(cellText(r, ColReference), QStringLiteral("Uэ, строка %1").arg(r + 1), input.reference[r]))
            return;
    input.byEndPoints = cbByEndPoint->isChecked();
    CalibrationFitPlan plan;
    try {
        // A refusal here also leaves the work values and the grid unchanged.
        plan = PrepareCalibrationFit(input);
    } catch (const UserError& e) {
        showError(errorText(e));
        return;
    }

    // From here on state changes. The work values are reset to the plan's old pair, and the code
    // column shows the plan's codes rounded to 3 decimals.
    oldU0_ = newU0_ = plan.oldU0;
    oldK_ = newK_ = plan.oldK;
    for (int r = 0; r < n; ++r)
        setCellText(r, ColCode, clbr::roundedText(plan.code[r], 3));
    // plan_ is kept so showFit can draw the measured and reference values of this run.
    plan_ = std::move(plan);

    // The worker gets its own copy of the plan and hands back a value.
    fitCancel_.store(false);
    fitPermille_.store(0);
    // The result is held both here and by the worker's lambda, so it stays valid whichever side
    // lets go of it first.
    auto result = std::make_shared<CalibrationFitResult>();
    fitResult_ = result;
    setWorking(true);
    // The plan is captured by value; the atomics are captured as pointers, which the destructor's
    // wait keeps valid.
    fitThread_ = QThread::create([plan = plan_, result, cancel = &fitCancel_, permille = &fitPermille_] {
        *result = RunCalibrationFit(
            plan,
            [permille](std::size_t done, std::size_t total) {
                // Clamping total to 1 avoids a division by zero. For example, 250 of 1000 steps
                // store 250, which the timer then shows.
                permille->store(static_cast<int>(1000 * done / std::max<std::size_t>(total, 1)));
            },
            cancel);
    });
    connectGuarded(fitThread_, &QThread::finished, this, &TfmClbr::fitDone);
    fitThread_->start();
}

void TfmClbr::fitDone() {
    // By the time finished is handled the run has ended, so this wait returns at once. deleteLater
    // is used because the thread object is the sender of the signal being handled.
    fitThread_->wait();
    fitThread_->deleteLater();
    // Cleared before the controls come back, so fitRunning is already false when they are enabled.
    fitThread_ = nullptr;
    setWorking(false);
    // Moving the result out leaves fitResult_ empty until the next fit.
    const std::shared_ptr<CalibrationFitResult> result = std::move(fitResult_);
    if (result && !result->cancelled)
        showFit(*result);
    emit fitFinished();
}

void TfmClbr::showFit(const CalibrationFitResult& result) {
    newU0_ = result.fitted.u0;
    newK_ = result.fitted.k;

    chCalibration->clearAllSeries();
    // The extremes start at the first reference value and widen over every row. The vertical range
    // covers the reference, measured and recomputed values, so all three lines fit on the chart.
    double lo = plan_.reference.front(), hi = lo, yLo = lo, yHi = lo;
    for (std::size_t r = 0; r < plan_.reference.size(); ++r) {
        const double ue = plan_.reference[r];
        srUe->add(ue, ue);
        srUiz->add(ue, plan_.measured[r]);
        srUiz_->add(ue, result.recomputed[r]);
        setCellText(static_cast<int>(r), ColFitted, clbr::roundedText(result.recomputed[r], 3));
        lo = std::min(lo, ue);
        hi = std::max(hi, ue);
        yLo = std::min({yLo, ue, plan_.measured[r], result.recomputed[r]});
        yHi = std::max({yHi, ue, plan_.measured[r], result.recomputed[r]});
    }
    const auto [x0, x1] = paddedRange(lo, hi);
    const auto [y0, y1] = paddedRange(yLo, yHi);
    chCalibration->setMinMax(Chart::Axis::Bottom, x0, x1);
    chCalibration->setMinMax(Chart::Axis::Left, y0, y1);
    chCalibration->replot(); // one result, drawn at once

    // The old-pair error always goes to lbdUiz. The fitted error goes to the end-point or the mean
    // label according to the plan, and the other label keeps its earlier text.
    lbdUiz->setText("dUиз = " + clbr::roundedText(result.errorOld, 5));
    const QString fitted = clbr::roundedText(result.errorNew, 5);
    if (plan_.byEndPoints)
        lbdUizEP_->setText("dUиз" + clbr::kGraveAccent + " кр= " + fitted);
    else
        lbdUizSR_->setText("dUиз" + clbr::kGraveAccent + " ср= " + fitted);
    clbr::showCoefficient(edU0_, newU0_);
    clbr::showCoefficient(edK_, newK_);
    edU0_->setCursorPosition(0);
    edK_->setCursorPosition(0);
    QApplication::beep();
}

void TfmClbr::spbtSaveClick() {
    QFileDialog dialog(this, QString(), preparedDialogFolder(saveFolder_), kFileFilter);
    dialog.setObjectName("sdSave");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked below, in the window's words
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveTableAs(dialog.selectedFiles().front());
}

void TfmClbr::spbtOpenClick() {
    QFileDialog dialog(this, QString(), preparedDialogFolder(openFolder_), kFileFilter);
    dialog.setObjectName("odOpen");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the dialog accept only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        openTableFile(dialog.selectedFiles().front());
}

bool TfmClbr::saveTableAs(QString fileName) {
    // The test is a case-insensitive search anywhere in the name. For example, "run" becomes
    // "run.txt", while "run.TXT.old" is kept unchanged.
    if (!fileName.toUpper().contains(".TXT"))
        fileName += ".txt";
    if (QFileInfo::exists(fileName)) {
        const QString question = "Файл " + fileName + " уже существует." + "\n" + "Заменить?";
        // A replaceable question is used when one is set; otherwise a Yes/No box is shown.
        const bool replace = question_ ? question_(question)
                                       : QMessageBox::question(this, windowTitle(), question,
                                                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!replace)
            return false;
    }
    // The folder is remembered once the name is settled, even if the write below fails.
    saveFolder_ = folderOf(fileName);
    CalibrationFileData data;
    // Only the leading filled rows are saved, and cells and edits are stored as their text, not
    // reparsed.
    for (int r = 0, n = dataRowCount(); r < n; ++r)
        data.rows.push_back({cellText(r, ColMeasured).toStdString(), cellText(r, ColReference).toStdString()});
    data.u0 = edU0->text().toStdString();
    data.u0_ = edU0_->text().toStdString();
    data.k = edK->text().toStdString();
    data.k_ = edK_->text().toStdString();
    try {
        SaveCalibrationFile(toPath(fileName), data);
    } catch (const UserError& e) {
        showError(errorText(e));
        return false;
    }
    return true;
}

bool TfmClbr::openTableFile(const QString& fileName) {
    // The folder is remembered before loading, even when the file turns out unreadable.
    openFolder_ = folderOf(fileName);
    CalibrationFileData data;
    try {
        data = LoadCalibrationFile(toPath(fileName));
    } catch (const UserError& e) {
        showError(errorText(e));
        return false;
    }
    // The whole table is emptied: rows of an older table below the file's must not join it.
    for (int r = 0; r < kDataRows; ++r)
        for (int c = ColMeasured; c <= ColFitted; ++c)
            setCellText(r, c, QString());
    // Rows beyond kDataRows in the file are dropped.
    for (std::size_t r = 0; r < data.rows.size() && r < static_cast<std::size_t>(kDataRows); ++r) {
        setCellText(static_cast<int>(r), ColMeasured, QString::fromStdString(data.rows[r].measured));
        setCellText(static_cast<int>(r), ColReference, QString::fromStdString(data.rows[r].reference));
    }
    const std::pair<QLineEdit*, const std::optional<std::string>*> edits[] = {
        {edU0, &data.u0}, {edU0_, &data.u0_}, {edK, &data.k}, {edK_, &data.k_}};
    // An edit whose value the file lacks keeps its current text. setText does not touch the kept
    // exact value, so a loaded text equal to the shown one still reads back that value; any other
    // text is parsed.
    for (const auto& [edit, text] : edits)
        if (text->has_value())
            edit->setText(QString::fromStdString(**text));
    return true;
}

} // namespace tralvex
