/*
 * Holds an analyser's result grid as one list of texts per row and computes column 0's numbers on
 * the fly instead of storing them. setCell, resize and clearColumns each signal the views on their
 * own, except inside update(), where a batching flag silences them and one model reset covers the
 * whole change.
 */
#include "result_table_model.h"

#include <QBrush>
#include <QPalette>

namespace tralvex {

namespace {
constexpr std::size_t kMinimumRows = 64;
}

ResultTableModel::ResultTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {
    // The grid never has fewer than 64 rows, so the table shows 64 empty rows before any decode.
    resize(kMinimumRows);
}

QString ResultTableModel::cell(int row, int column) const {
    // A cell outside the grid reads as empty text instead of failing.
    if (row < 0 || static_cast<std::size_t>(row) >= cells_.size() || column < 0 || column >= headers_.size())
        return {};
    if (column == 0)
        return QString::number(row + 1);
    return cells_[static_cast<std::size_t>(row)][column];
}

void ResultTableModel::setCell(int row, int column, const QString& text) {
    if (row < 0 || column <= 0 || column >= headers_.size())
        return;
    if (static_cast<std::size_t>(row) >= cells_.size())
        resize(static_cast<std::size_t>(row) + 1);
    cells_[static_cast<std::size_t>(row)][column] = text;
    if (!batching_) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

void ResultTableModel::update(const std::function<void()>& fill) {
    beginResetModel();
    batching_ = true;
    // If fill throws, the flag is cleared and the reset is closed before the exception goes on.
    // This way the views are never left mid-reset and later edits signal again.
    try {
        fill();
    } catch (...) {
        batching_ = false;
        endResetModel();
        throw;
    }
    batching_ = false;
    endResetModel();
}

void ResultTableModel::resize(std::size_t rows) {
    // Shrinking below 64 stops at 64, and an unchanged size returns early so no needless reset
    // reaches the views.
    rows = std::max(rows, kMinimumRows);
    if (rows == cells_.size())
        return;
    const bool signal = !batching_;
    if (signal)
        beginResetModel();
    QStringList empty;
    for (int c = 0; c < headers_.size(); ++c)
        empty << QString();
    // Each new row gets one empty text per header, so every row has an entry for every column,
    // including the unused column 0.
    cells_.resize(rows, empty);
    if (signal)
        endResetModel();
}

void ResultTableModel::clearColumns(std::initializer_list<int> columns) {
    for (QStringList& row : cells_)
        for (int c : columns)
            row[c].clear();
    if (!batching_ && !cells_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(cells_.size()) - 1, columnCount() - 1));
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    // Column 0 looks like the header: it is fixed, as the numbers are.
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QPalette().brush(QPalette::Button);
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignCenter);
    return {};
}

bool ResultTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Edits reach only the columns set as editable; every other column refuses them.
    if (role != Qt::EditRole || !index.isValid() || !editable_.contains(index.column()))
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && editable_.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tralvex
