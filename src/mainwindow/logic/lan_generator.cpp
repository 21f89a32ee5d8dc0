// The generator editor's commands: block operations on the selected table rows, the clipboard,
// the two table modes, the pattern files in the "gen" folder, and the redraw of changed steps
// on the table and on the bus B traces.

#include "dialog_folder.h"
#include "error_reporter.h"
#include "lane_chart.h"
#include "logic/generator_table_model.h"
#include "logic/lan_page.h"
#include "marker_overlay.h"
#include "numbers.h"
#include "speed_button.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

constexpr int kLastRow = static_cast<int>(logic::kPatternSteps);
const QString kPatternFilter = QStringLiteral("Двоичные файлы (*.dat);;Все файлы (*)");
const QString kSelectHint = QStringLiteral(
    "Выделите участок данных для редактирования (можно выбрать начало диапазона, а потом конец диапазона, нажав "
    "Shift)");
const QString kEditHint = QStringLiteral(
    "Введите значение шины в двоичном или шестнадцатеричном формате (Ctrl + D - переход в режим выделения)");

} // namespace

// --- selection --------------------------------------------------------------------------------------

logic::RowSelection LanPage::generatorSelection() const {
    // Every selected range widens one overall top..bottom span, so disjoint ranges count as a
    // single block from the highest to the lowest selected row. Top starts at kLastRow and bottom
    // at -1 so that the first range always replaces both.
    const QItemSelection selection = strgridLANGenerator->selectionModel()->selection();
    int top = kLastRow, bottom = -1;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    // When nothing is selected, bottom is still -1, and the selection falls back to the current
    // row alone. An invalid current index reports row -1, which is raised to row 0.
    if (bottom < 0) {
        const int current = std::max(strgridLANGenerator->currentIndex().row(), 0);
        top = bottom = current;
    }
    // Table rows are 0-based, while RowSelection is 1-based. For example, selected table rows 4..9
    // come back as {5, 10}.
    return {top + 1, bottom + 1};
}

// Takes 1-based rows. Top is clamped into 1..kLastRow and bottom into top..kLastRow, so bottom
// never lands above top; for example, (0, -3) becomes rows 1..1.
void LanPage::selectGeneratorRows(int top, int bottom) {
    top = std::clamp(top, 1, kLastRow);
    bottom = std::clamp(bottom, top, kLastRow);
    QItemSelectionModel* sm = strgridLANGenerator->selectionModel();
    const QModelIndex first = generatorModel->index(top - 1, GeneratorTableModel::Bin);
    // The current index is moved to the Bin cell of the first row without touching the selection,
    // so the ClearAndSelect below alone decides what is selected.
    sm->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    // Selecting from the Bin cell of the top row to the Hex cell of the bottom row covers whole
    // rows, which matches the row selection used in selection mode.
    sm->select(QItemSelection(first, generatorModel->index(bottom - 1, GeneratorTableModel::Hex)),
               QItemSelectionModel::ClearAndSelect);
    UpdateGeneratorSelectionLabel();
}

void LanPage::UpdateGeneratorSelectionLabel() {
    // In direct edit mode the label shows the nothing-selected text instead of a range, because
    // single-cell editing has no block to report.
    if (spbtLANGeneratorSelectEdit->isDown()) {
        lbLANGeneratorSelectCell->setText(QStringLiteral("Ни чего не выбрано"));
        return;
    }
    const logic::RowSelection sel = generatorSelection();
    lbLANGeneratorSelectCell->setText(QStringLiteral("Выделено с %1 по %2").arg(sel.top).arg(sel.bottom));
}

void LanPage::selectAllGeneratorRows() {
    // Ignored while the page or the generator group box is disabled.
    if (!isEnabled() || !grboxLANGenerator->isEnabled())
        return;
    // Direct edit mode uses single-item selection, so it is left first; otherwise the whole-table
    // selection could not be made.
    if (spbtLANGeneratorSelectEdit->isDown())
        toggleGeneratorEditMode();
    selectGeneratorRows(1, kLastRow);
}

void LanPage::miLANSelectByMarkerClick() {
    // p is the length of one pattern step in chart axis units. Each marker position is divided by
    // p, rounded to the nearest step and clamped to 0..kLastRow-1. For example, with p = 0.5, a
    // marker at 3.2 gives 6.4, then step 6, then row 7.
    const double p = state.GeneratorSamplePeriod / state.axis.divisor();
    const auto step = [&](double t) { return std::clamp(static_cast<int>(std::lround(t / p)), 0, kLastRow - 1); };
    const int e = step(markerOverlay->value(0));
    const int f = step(markerOverlay->value(1));
    if (spbtLANGeneratorSelectEdit->isDown())
        toggleGeneratorEditMode();
    // The two markers may be in either order; min and max put them into top..bottom, made 1-based.
    selectGeneratorRows(std::min(e, f) + 1, std::max(e, f) + 1);
}

// --- table modes ------------------------------------------------------------------------------------

void LanPage::toggleGeneratorEditMode() {
    // Flips the checked state and then runs the same handler a click would, so keyboard and
    // double-click toggles go through one path.
    spbtLANGeneratorSelectEdit->setChecked(!spbtLANGeneratorSelectEdit->isChecked());
    spbtLANGeneratorSelectEditClick();
}

void LanPage::spbtLANGeneratorSelectEditClick() {
    // The button state read here decides which of the two table setups below is applied.
    const bool direct = spbtLANGeneratorSelectEdit->isDown();
    QTableView* table = strgridLANGenerator;
    if (direct) {
        // Direct mode makes the model editable, allows one cell at a time with every edit trigger,
        // and opens an editor at once on the current cell, or on the first cell when there is no
        // current one.
        generatorModel->setEditable(true);
        const QModelIndex current =
            table->currentIndex().isValid() ? table->currentIndex() : generatorModel->index(0, 0);
        table->setSelectionBehavior(QAbstractItemView::SelectItems);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        table->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        setHint(table, kEditHint);
        table->setFocus();
        table->edit(current);
    } else {
        // The value being typed is taken before the table stops editing.
        if (auto* editor = table->viewport()->findChild<QLineEdit*>(); editor && editor->isVisible()) {
            emit table->itemDelegate()->commitData(editor);
            emit table->itemDelegate()->closeEditor(editor);
        }
        generatorModel->setEditable(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ContiguousSelection);
        setHint(table, kSelectHint);
        // The current row becomes a one-row selection. An invalid current index (row -1) falls
        // back to row 1.
        const int row = std::max(table->currentIndex().row(), 0) + 1;
        selectGeneratorRows(row, row);
    }
    // Block buttons work only in selection mode, so they are disabled while a cell is being edited
    // directly.
    setGeneratorButtonsEnabled(!direct);
    UpdateGeneratorSelectionLabel();
}

void LanPage::setGeneratorButtonsEnabled(bool enabled) {
    for (SpeedButton* b : blockButtons)
        b->setEnabled(enabled);
    // Paste also needs a non-empty clipboard, even in selection mode.
    spbtPasteGeneratorData->setEnabled(enabled && state.GeneratorClipboardLength > 0);
}

// --- block operations -------------------------------------------------------------------------------

// An empty edit takes its default; anything but a channel of the bus (or a step of 1..9) refuses
// the edit instead of working on another channel than the one asked for.
int LanPage::generatorChannel(QLineEdit* edit, const char* button) const {
    // An empty edit is given "0" before it is checked, so requireNumberField always sees some
    // text. The check limits the value to an integer channel of 0..7, and the caption names the
    // button that asked for it.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    return static_cast<int>(
        requireNumberField(edit, {.caption = QStringLiteral("Канал (%1)").arg(QString::fromUtf8(button)),
                                  .low = 0,
                                  .high = 7,
                                  .integer = true}));
}

int LanPage::generatorStep() const {
    // Same scheme as the channel edits: an empty edit becomes "1", and the value must be an
    // integer step of 1..9.
    if (spbtLANGeneratorStep->text().isEmpty())
        spbtLANGeneratorStep->setText(QStringLiteral("1"));
    return static_cast<int>(requireNumberField(
        spbtLANGeneratorStep, {.caption = QStringLiteral("Шаг (INC / DEC)"), .low = 1, .high = 9, .integer = true}));
}

// The StepRange returned by a logic operation is the span of steps it changed; only that span is
// redrawn, on the table and on the bus B traces.
void LanPage::applyGeneratorChange(logic::StepRange changed) {
    RefreshGeneratorRange(changed.first, changed.last);
}

void LanPage::applyGeneratorSelection(logic::RowSelection selection) {
    selectGeneratorRows(selection.top, selection.bottom);
}

void LanPage::generatorBlockClick(logic::BlockOp op) {
    // The All operations also land on the invert edit here, but perChannel is false for them, so
    // that edit is never read and channel 0 is passed instead.
    QLineEdit* edit = op == logic::BlockOp::Channel0   ? edLANGeneratorCh0
                      : op == logic::BlockOp::Channel1 ? edLANGeneratorCh1
                                                       : edLANGeneratorChInv;
    // The button caption is used only in the error caption of generatorChannel.
    const char* button = op == logic::BlockOp::Channel0 ? "Кн.=0" : op == logic::BlockOp::Channel1 ? "Кн.=1" : "Кн.=~";
    const bool perChannel =
        op == logic::BlockOp::Channel0 || op == logic::BlockOp::Channel1 || op == logic::BlockOp::ChannelInvert;
    applyGeneratorChange(
        logic::GeneratorBlockOp(state, generatorSelection(), op, perChannel ? generatorChannel(edit, button) : 0));
}

void LanPage::spbtLANGeneratorINCClick(bool up) {
    // up is true for INC and false for DEC. The step comes from the step edit, checked to 1..9.
    applyGeneratorChange(logic::GeneratorCount(state, generatorSelection(), generatorStep(), up));
}

void LanPage::spbtLANGeneratorAllMultiClick() {
    applyGeneratorChange(logic::GeneratorMultiply(state, generatorSelection()));
}

// Same as the all-channel multiply, but limited to the channel in the multiply edit.
void LanPage::spbtLANGeneratorChMultiClick() {
    applyGeneratorChange(
        logic::GeneratorMultiply(state, generatorSelection(), generatorChannel(edLANGeneratorChMulti, "Кн.×")));
}

void LanPage::spbtNewGeneratorDataClick() {
    applyGeneratorChange(logic::GeneratorNew(state));
}

void LanPage::spbtCopyGeneratorDataClick() {
    // Copy leaves the pattern as it is, so nothing is redrawn; it only fills the clipboard and
    // makes paste available.
    logic::GeneratorCopy(state, generatorSelection());
    spbtPasteGeneratorData->setEnabled(true);
}

void LanPage::spbtCutGeneratorDataClick() {
    // Cut both changes the pattern and fills the clipboard, so it redraws the changed span and
    // enables paste.
    applyGeneratorChange(logic::GeneratorCut(state, generatorSelection()));
    spbtPasteGeneratorData->setEnabled(true);
}

void LanPage::spbtPasteGeneratorDataClick() {
    // Paste does nothing on an empty clipboard, whether or not the button state already prevents
    // it.
    if (state.GeneratorClipboardLength == 0)
        return;
    // The selection is read into a local, handed to the operation, and then selected again with
    // whatever sel holds once the operation returns.
    logic::RowSelection sel = generatorSelection();
    applyGeneratorChange(logic::GeneratorPaste(state, sel));
    applyGeneratorSelection(sel);
}

void LanPage::spbtUpGeneratorDataClick() {
    // Same pattern as paste: the range is moved, the changed steps are redrawn, and sel is
    // reselected afterwards.
    logic::RowSelection sel = generatorSelection();
    applyGeneratorChange(logic::GeneratorUp(state, sel));
    applyGeneratorSelection(sel);
}

void LanPage::spbtDownGeneratorDataClick() {
    logic::RowSelection sel = generatorSelection();
    applyGeneratorChange(logic::GeneratorDown(state, sel));
    applyGeneratorSelection(sel);
}

// --- redraw -----------------------------------------------------------------------------------------

void LanPage::RefreshGeneratorRange(int first, int last) {
    // The table rows are refreshed first, then the chart trace, both over the same first..last
    // step span.
    generatorModel->refresh(first, last);
    DrawGeneratorPattern(first, last);
}

void LanPage::DrawGeneratorPattern(int first, int last) {
    // The pattern is drawn only while bus B is in generator mode; otherwise the table alone is
    // refreshed.
    if (state.LanRegim != logic::kBusBGenerator)
        return;
    // Only a missing or incomplete generator trace is built anew; an edit changes its steps.
    if (chLAN->pointCount(8) != static_cast<int>(logic::kPatternSteps))
        chLAN->setTrace(LaneChart::MainB, state.BusBSamples.data(), state.busBTrace());
    else
        chLAN->samplesChanged(LaneChart::MainB, first, last);
    // Statistics are recomputed after every pattern redraw, whether the trace was rebuilt or only
    // patched.
    RecomputeLogicStatistics();
}

bool LanPage::ask(const QString& text) {
    // With no question callback set, this returns false, so saving over an existing file is then
    // declined.
    return question && question(text);
}

// --- pattern files ----------------------------------------------------------------------------------

void LanPage::openGeneratorPattern(const std::filesystem::path& file) {
    // A file that cannot be used is refused with its reason; the pattern stays as it was.
    applyGeneratorChange(logic::LoadGeneratorPattern(state, file));
}

std::filesystem::path LanPage::saveGeneratorPattern(const std::filesystem::path& file) {
    // The extension is added before the existence check. The save dialog is opened with
    // DontConfirmOverwrite, so this check on the final name is the only overwrite prompt.
    const std::filesystem::path target = logic::WithPatternExtension(file.string());
    if (std::filesystem::exists(target) && !ask(QStringLiteral("Файл ") + QString::fromStdString(target.string()) +
                                                QStringLiteral(" уже существует.\r\nЗаменить?")))
        return {};
    logic::SaveGeneratorPattern(state, target);
    return target;
}

void LanPage::spbtOpenGeneratorDataClick() {
    const QString key = QStringLiteral("odOpenGeneratorData");
    const QString name =
        QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл с данными генератора"),
                                     preparedDialogFolder(ctx.shell.dialogFolder(key)), kPatternFilter);
    if (name.isEmpty())
        return;
    // The folder is remembered under its dialog key before loading, so it is kept even when the
    // file is then refused.
    ctx.shell.setDialogFolder(key, QFileInfo(name).absolutePath() + "/");
    openGeneratorPattern(std::filesystem::path(name.toStdString()));
}

void LanPage::spbtSaveGeneratorDataClick() {
    const QString key = QStringLiteral("sdSaveGeneratorData");
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в файл данные генератора"),
                                                      preparedDialogFolder(ctx.shell.dialogFolder(key)), kPatternFilter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return;
    // The folder is remembered only when a file was actually written, using the path with its
    // extension.
    const std::filesystem::path written = saveGeneratorPattern(std::filesystem::path(name.toStdString()));
    if (!written.empty())
        ctx.shell.setDialogFolder(key, QFileInfo(QString::fromStdString(written.string())).absolutePath() + "/");
}

} // namespace tralvex
