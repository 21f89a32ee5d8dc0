#pragma once
// The result table of an analyser window: a grid of texts under a header row, column 0 numbering
// the rows. The windows write whole columns at once (decode, generate) inside update(), which
// resets the views once instead of signalling every cell; the user edits single cells of the
// editable columns through the view.

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

namespace tralvex {

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // headers: one per column, column 0 included. Starts with 64 empty rows.
    explicit ResultTableModel(QStringList headers, QObject* parent = nullptr);

    void setEditableColumns(std::set<int> columns) { editable_ = std::move(columns); }

    // row counts data rows from 0 (the grid row below the header is row 0).
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    std::size_t dataRows() const { return cells_.size(); }

    // Batch changes: inside fill, setCell/resize/clearColumns touch the grid without signals;
    // the views are reset once at the end.
    void update(const std::function<void()>& fill);
    // Row count stays at least 64; the texts of kept rows stay.
    void resize(std::size_t rows);
    void clearColumns(std::initializer_list<int> columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    std::vector<QStringList> cells_;
    std::set<int> editable_;
    bool batching_ = false;
};

} // namespace tralvex
