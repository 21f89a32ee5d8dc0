/*
 * Shows the caller's pattern bytes as a two-column Qt table (binary and hexadecimal of each step)
 * by reading and writing the buffer through a stored pointer. Edits parse the typed text back into
 * the buffer, repaint the row and report the step; changes made elsewhere reach the views through
 * refresh. The delegate limits each editor to binary or hexadecimal digits, commits on Enter and
 * then emits entered, and draws cells from a cache of laid-out texts.
 */
#include "logic/generator_table_model.h"

#include "usb_math.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace tralvex {

// Only the pointer is kept. The buffer must hold kSteps bytes and outlive the model, because data
// and setData index it by row without checks.
GeneratorTableModel::GeneratorTableModel(std::uint8_t* pattern, QObject* parent)
    : QAbstractTableModel(parent), pattern_(pattern) {}

void GeneratorTableModel::refresh(int first, int last) {
    // A reversed range emits nothing. Otherwise one dataChanged covers both columns of rows
    // first..last.
    if (last < first)
        return;
    emit dataChanged(index(first, Bin), index(last, Hex));
}

int GeneratorTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the root index has rows and columns, so views never look for children.
    return parent.isValid() ? 0 : kSteps;
}

int GeneratorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant GeneratorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and edit roles read the same byte, so an editor starts from the text the cell shows.
    const std::uint8_t v = pattern_[index.row()];
    if (index.column() == Bin)
        return QString::fromStdString(ByteToBin(v, false));
    // Example: 10 formats as "a", is padded to "0a", then upper-cased to "0A".
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

QVariant GeneratorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == Bin ? QStringLiteral("BIN") : QStringLiteral("HEX");
}

Qt::ItemFlags GeneratorTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Editing is offered only in direct-edit mode; otherwise cells keep the base flags.
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GeneratorTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const std::string text = value.toString().toStdString();
    // The text is parsed according to the cell's column. Masking keeps only the low byte, whatever
    // the conversion returns.
    const int v = index.column() == Bin ? BinToByte(text) : HexToByte(text);
    pattern_[index.row()] = static_cast<std::uint8_t>(v & 0xFF);
    // Both columns repaint, since a value typed in either one changes the other's text.
    emit dataChanged(this->index(index.row(), Bin), this->index(index.row(), Hex));
    // Emitted after the byte is stored, so listeners read the new value.
    emit stepEdited(index.row());
    return true;
}

QWidget* GeneratorCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
    auto* edit = new QLineEdit(parent);
    const bool bin = index.column() == GeneratorTableModel::Bin;
    // Maximum length and validator together allow at most eight 0/1 digits or two hexadecimal
    // digits. The validator is parented to the editor and is deleted with it.
    edit->setMaxLength(bin ? 8 : 2);
    const QRegularExpression allowed(bin ? QStringLiteral("[01]{0,8}") : QStringLiteral("[0-9A-Fa-f]{0,2}"));
    edit->setValidator(new QRegularExpressionValidator(allowed, edit));
    edit->setFrame(false);
    return edit;
}

void GeneratorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so the style draws background, selection and focus but no text; the
    // cached text is drawn on top.
    opt.text.clear();
    // Background, selection and focus as the style draws them; the text from the cache.
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // Keyed by text alone. Cells can show only 256 binary and 256 hexadecimal strings, so the
    // cache holds at most 512 entries.
    auto cached = texts_.find(text);
    if (cached == texts_.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), opt.font);
        cached = texts_.insert(text, laidOut);
    }
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Places the prepared text by the item's alignment inside the rectangle the style gives for
    // item text.
    const QPointF at =
        QStyle::alignedRect(opt.direction, opt.displayAlignment, cached->size().toSize(), area).topLeft();
    painter->save();
    painter->setFont(opt.font);
    // The pen colour follows the enabled and selected states, matching the palette roles the style
    // uses for item text.
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(at, *cached);
    painter->restore();
}

void GeneratorCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = static_cast<QLineEdit*>(editor);
    QString text = index.data(Qt::EditRole).toString();
    // An empty edit value starts the editor from zeros of the column's width.
    if (text.isEmpty())
        text = index.column() == GeneratorTableModel::Bin ? QStringLiteral("00000000") : QStringLiteral("00");
    edit->setText(text);
    // Selecting all lets the first keystroke replace the whole value.
    edit->selectAll();
}

bool GeneratorCellDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter commit and close before entered is emitted, so the move to the next row
        // happens with the value already stored. Returning true keeps the base filter from
        // handling the key again.
        if (auto* editor = qobject_cast<QWidget*>(object); editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            emit commitData(editor);
            emit closeEditor(editor);
            emit entered();
            return true;
        }
    }
    // All other keys and events keep the base delegate's handling.
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tralvex
