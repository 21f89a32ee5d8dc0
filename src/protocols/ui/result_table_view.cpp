/*
 * Shows a result model with fixed, font-scaled column widths and a per-column typing rule for its
 * editors. CellRuleDelegate builds each editor from the column's rule and catches Enter inside it,
 * while the view catches Enter on an editable cell with no editor open. Both paths end in
 * finishEnter, which reports the cell through enterPressed and moves the cursor one row down.
 */
#include "result_table_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace tralvex {

// Editors that obey the column's rule; Enter commits, closes and hands the cell to the view.
class CellRuleDelegate : public QStyledItemDelegate {
public:
    explicit CellRuleDelegate(ResultTableView* view) : QStyledItemDelegate(view), view_(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        // A column whose default editor is not a line edit gets no editor at all.
        if (edit == nullptr)
            return nullptr;
        if (const CellRule* r = view_->rule(index.column())) {
            edit->setValidator(new QRegularExpressionValidator(r->allowed, edit));
            if (r->maxLength > 0)
                edit->setMaxLength(r->maxLength);
        }
        // The cell is stored on the editor because eventFilter is handed only the editor object
        // when Enter arrives.
        edit->setProperty("row", index.row());
        edit->setProperty("column", index.column());
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        QString text = index.data(Qt::EditRole).toString();
        // An empty cell opens with its rule's text, so a BIN cell starts as "00000000"; a cell
        // without a rule opens empty.
        if (text.trimmed().isEmpty())
            if (const CellRule* r = view_->rule(index.column()))
                text = r->openText;
        edit->setText(text);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (edit != nullptr && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QModelIndex index =
                    view_->model()->index(edit->property("row").toInt(), edit->property("column").toInt());
                // The commit comes before finishEnter so the enterPressed handler reads the new
                // text from the model. Returning true keeps the default filter from handling the
                // same key again.
                emit commitData(edit);
                emit closeEditor(edit, QAbstractItemDelegate::NoHint);
                view_->finishEnter(index);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    ResultTableView* view_;
};

ResultTableView::ResultTableView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellRuleDelegate(this));
    verticalHeader()->hide();
    // Row numbers live in column 0, so the vertical header is hidden; each row is four pixels
    // taller than the font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click moves a marker, so it must not open an editor: typing, F2 or a click on the
    // current cell does.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
}

void ResultTableView::setColumnWidths(const std::vector<int>& widths) {
    // The widths were chosen for a font whose eight binary digits fill a 55-pixel column; the
    // table's own font sets the scale, so a BIN cell is never cut.
    const double scale = (fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12) / 55.0;
    int total = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const int w = static_cast<int>(widths[c] * std::max(1.0, scale)) + 4;
        setColumnWidth(static_cast<int>(c), w);
        total += w;
    }
    setMinimumWidth(total + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
    // The maximum equals the minimum, so the table keeps exactly the width of its columns, scroll
    // bar and frame.
    setMaximumWidth(minimumWidth());
}

void ResultTableView::setCellRules(std::map<int, CellRule> rules) {
    rules_ = std::move(rules);
}

const CellRule* ResultTableView::rule(int column) const {
    const auto it = rules_.find(column);
    return it == rules_.end() ? nullptr : &it->second;
}

void ResultTableView::setReadOnly() {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void ResultTableView::commitEdit() {
    // Only a table in editing state has an editor to flush, and the visible line edit in the
    // viewport is the one that is open.
    if (state() != QAbstractItemView::EditingState)
        return;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

void ResultTableView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    // This path handles Enter on an editable cell with no editor open. Enter inside an editor goes
    // to the editor and is caught by the delegate's filter instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && index.isValid() &&
        (model()->flags(index) & Qt::ItemIsEditable)) {
        finishEnter(index);
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultTableView::finishEnter(const QModelIndex& index) {
    emit enterPressed(index.row(), index.column());
    const QModelIndex below = model()->index(index.row() + 1, index.column());
    // On the last row the cursor stays where it is.
    if (below.isValid())
        setCurrentIndex(below);
}

} // namespace tralvex
