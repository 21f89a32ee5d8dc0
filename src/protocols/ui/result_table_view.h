#pragma once
// The view of an analyser's result table: fixed column widths, double click reported instead of
// opening an editor, and per-column typing rules for the editable cells (the characters allowed,
// the length, the text an empty cell opens with). Enter commits the cell and reports it, so the
// window can normalise the row; the cursor then moves one row down.

#include <QRegularExpression>
#include <QString>
#include <QTableView>

#include <map>
#include <vector>

namespace tralvex {

struct CellRule {
    QRegularExpression allowed; // the whole text while typing, e.g. "[01]{0,8}"
    int maxLength = 0;
    QString openText; // an empty cell opens its editor with this text
};

class ResultTableView : public QTableView {
    Q_OBJECT

public:
    explicit ResultTableView(QWidget* parent = nullptr);

    void setColumnWidths(const std::vector<int>& widths);
    void setCellRules(std::map<int, CellRule> rules);
    const CellRule* rule(int column) const;

    // Read-only tables select whole rows.
    void setReadOnly();
    // Writes a cell being edited into the model and closes its editor.
    void commitEdit();

signals:
    // Enter in an editable cell, after its text was committed.
    void enterPressed(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CellRuleDelegate;
    void finishEnter(const QModelIndex& index);
    std::map<int, CellRule> rules_;
};

} // namespace tralvex
