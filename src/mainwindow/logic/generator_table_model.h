#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <cstdint>

namespace tralvex {

// The generator table (strgridLANGenerator) over the pattern bytes themselves: row r shows step
// r (the vertical header numbers it r + 1), column 0 its eight binary digits, B7 first, column 1
// two upper-case hexadecimal digits. In direct-edit mode a cell takes a new value (binary or
// hexadecimal by column), stores its low 8 bits and reports the step.
class GeneratorTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kSteps = 1024;
    enum Column { Bin = 0, Hex = 1 };

    GeneratorTableModel(std::uint8_t* pattern, QObject* parent = nullptr);

    void setEditable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }
    // Steps first..last changed outside the table.
    void refresh(int first, int last);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A typed value was stored into step k.
    void stepEdited(int step);

private:
    std::uint8_t* pattern_;
    bool editable_ = false;
};

// The in-place editor of a cell: eight binary digits or two hexadecimal ones, nothing else;
// an empty cell starts from zeros.
class GeneratorCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Cells are drawn from texts laid out once: a pattern loaded or cleared repaints every visible
    // row, and laying out their texts anew was most of that time.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // Enter took the typed value; the table moves on to the next row.
    void entered();

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    mutable QHash<QString, QStaticText> texts_;
};

} // namespace tralvex
