// The generator editor's widgets: the table of the 1024 pattern steps with its editing buttons
// and channel edits, in the group box beside the chart, enabled only in generator mode.

#include "common/page_layout.h"
#include "error_reporter.h"
#include "logic/generator_table_model.h"
#include "logic/lan_page.h"
#include "speed_button.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// One digit of `digits` ("0-7"), pasted text included (the key filter sees no pasted characters).
QLineEdit* makeDigitEdit(QWidget* parent, const QString& name, const QString& text, const QString& hint,
                         const char* digits) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // A maximum length of 1 plus the pattern "[digits]?" accepts either an empty edit or one digit
    // from the range. The empty case is allowed so that the channel and step readers can put in
    // their defaults.
    edit->setMaxLength(1);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]?").arg(QLatin1String(digits))), edit));
    edit->setAlignment(Qt::AlignCenter);
    // Width of two zeros plus padding is enough for one centred digit.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 12);
    setHint(edit, hint);
    return edit;
}

} // namespace

// Builds the generator group box and sets the widget pointers, the model and blockButtons that the
// generator commands and mouse drawing use, so it has to run before any of them.
QWidget* LanPage::buildGenerator() {
    grboxLANGenerator = new QGroupBox(QStringLiteral("Данные генератора"), this);
    grboxLANGenerator->setObjectName(QStringLiteral("grboxLANGenerator"));
    auto* column = new QVBoxLayout(grboxLANGenerator);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);

    auto button = [this](const char* name, const char* caption, const char* hint) {
        SpeedButton* b = makeButton(grboxLANGenerator, QString::fromLatin1(name), QString::fromUtf8(caption));
        setHint(b, QString::fromUtf8(hint));
        return b;
    };

    auto* files = new QHBoxLayout;
    // The edit button is checkable. Its click handler reads the button state to choose between
    // direct edit and selection mode.
    spbtLANGeneratorSelectEdit = button("spbtLANGeneratorSelectEdit", "Ввод",
                                        "Режим непосредственного редактирования данных в таблице "
                                        "(двойной щелчок по таблице) / режим выделения (Ctrl+D)");
    spbtLANGeneratorSelectEdit->setCheckable(true);
    SpeedButton* spbtNew = button("spbtNewGeneratorData", "Нов.", "Очистить данные генератора");
    SpeedButton* spbtOpen = button("spbtOpenGeneratorData", "Откр.", "Открыть файл с данными генератора");
    SpeedButton* spbtSave = button("spbtSaveGeneratorData", "Сохр.", "Сохранить в файл данные генератора");
    for (SpeedButton* b : {spbtLANGeneratorSelectEdit, spbtNew, spbtOpen, spbtSave})
        files->addWidget(b);
    column->addLayout(files);
    connectGuarded(spbtLANGeneratorSelectEdit, &QToolButton::clicked, this, &LanPage::spbtLANGeneratorSelectEditClick);
    connectGuarded(spbtNew, &QToolButton::clicked, this, &LanPage::spbtNewGeneratorDataClick);
    connectGuarded(spbtOpen, &QToolButton::clicked, this, &LanPage::spbtOpenGeneratorDataClick);
    connectGuarded(spbtSave, &QToolButton::clicked, this, &LanPage::spbtSaveGeneratorDataClick);

    strgridLANGenerator = new QTableView(grboxLANGenerator);
    strgridLANGenerator->setObjectName(QStringLiteral("strgridLANGenerator"));
    // The model is given the data of BusBSamples, so the table shows and edits the same bytes that
    // the block operations and the mouse strokes change.
    generatorModel = new GeneratorTableModel(state.BusBSamples.data(), strgridLANGenerator);
    strgridLANGenerator->setModel(generatorModel);
    auto* delegate = new GeneratorCellDelegate(strgridLANGenerator);
    strgridLANGenerator->setItemDelegate(delegate);
    // Enter in a cell editor moves to the same column one row down, stopping at the last row, and
    // opens an editor there, so values can be typed down the table. std::max guards against an
    // invalid current column.
    connectGuarded(delegate, &GeneratorCellDelegate::entered, this, [this] {
        const QModelIndex current = strgridLANGenerator->currentIndex();
        const QModelIndex next = generatorModel->index(std::min(current.row() + 1, GeneratorTableModel::kSteps - 1),
                                                       std::max(current.column(), 0));
        strgridLANGenerator->setCurrentIndex(next);
        strgridLANGenerator->edit(next);
    });
    // These starting settings match the selection-mode branch of spbtLANGeneratorSelectEditClick.
    strgridLANGenerator->setSelectionBehavior(QAbstractItemView::SelectRows);
    strgridLANGenerator->setSelectionMode(QAbstractItemView::ContiguousSelection);
    strgridLANGenerator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgridLANGenerator->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strgridLANGenerator->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView* rows = strgridLANGenerator->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 2 pixels. The header width fits a five-digit
    // row number.
    rows->setDefaultSectionSize(strgridLANGenerator->fontMetrics().height() + 2);
    rows->setMinimumWidth(strgridLANGenerator->fontMetrics().horizontalAdvance(QStringLiteral("10240")));
    // The Bin column fits nine digits and the Hex column fits its caption, each with some padding;
    // both keep fixed widths.
    const int binWidth = strgridLANGenerator->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 8;
    const int hexWidth = strgridLANGenerator->fontMetrics().horizontalAdvance(QStringLiteral("HEX")) + 12;
    strgridLANGenerator->setColumnWidth(GeneratorTableModel::Bin, binWidth);
    strgridLANGenerator->setColumnWidth(GeneratorTableModel::Hex, hexWidth);
    strgridLANGenerator->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    strgridLANGenerator->setMinimumHeight(120);
    // Table events also pass through the page's event filter.
    strgridLANGenerator->installEventFilter(this);
    column->addWidget(strgridLANGenerator, 1);
    // A value typed into a cell redraws only that step on the bus B trace; the table already shows
    // the new value.
    connectGuarded(generatorModel, &GeneratorTableModel::stepEdited, this,
                   [this](int k) { DrawGeneratorPattern(k, k); });
    // The selection label follows every selection change, not only the changes made by
    // selectGeneratorRows.
    connectGuarded(strgridLANGenerator->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &LanPage::UpdateGeneratorSelectionLabel);
    // A double-click enters direct edit mode only when it is not already on, so a second
    // double-click does not leave it.
    connectGuarded(strgridLANGenerator, &QAbstractItemView::doubleClicked, this, [this] {
        if (!spbtLANGeneratorSelectEdit->isDown())
            toggleGeneratorEditMode();
    });

    lbLANGeneratorSelectCell = new QLabel(QStringLiteral("Ни чего не выбрано"), grboxLANGenerator);
    lbLANGeneratorSelectCell->setObjectName(QStringLiteral("lbLANGeneratorSelectCell"));
    setHint(lbLANGeneratorSelectCell, QStringLiteral("Отображает выделенный участок данных"));
    column->addWidget(lbLANGeneratorSelectCell);

    auto* moves = new QHBoxLayout;
    SpeedButton* up = button("spbtUpGeneratorData", "▲", "Сместить выделенный участок данных на одну позицию вверх");
    SpeedButton* down = button("spbtDownGeneratorData", "▼", "Сместить выделенный участок данных на одну позицию вниз");
    SpeedButton* cut = button("spbtCutGeneratorData", "Выр.", "Вырезать в буфер данные генератора");
    SpeedButton* copy = button("spbtCopyGeneratorData", "Коп.", "Скопировать в буфер данные генератора");
    spbtPasteGeneratorData = button("spbtPasteGeneratorData", "Вст.", "Вставить из буфера данные генератора");
    // Paste starts disabled and is enabled only by a copy or a cut.
    spbtPasteGeneratorData->setEnabled(false);
    for (SpeedButton* b : {up, down, cut, copy, spbtPasteGeneratorData})
        moves->addWidget(b);
    column->addLayout(moves);
    connectGuarded(up, &QToolButton::clicked, this, &LanPage::spbtUpGeneratorDataClick);
    connectGuarded(down, &QToolButton::clicked, this, &LanPage::spbtDownGeneratorDataClick);
    connectGuarded(cut, &QToolButton::clicked, this, &LanPage::spbtCutGeneratorDataClick);
    connectGuarded(copy, &QToolButton::clicked, this, &LanPage::spbtCopyGeneratorDataClick);
    connectGuarded(spbtPasteGeneratorData, &QToolButton::clicked, this, &LanPage::spbtPasteGeneratorDataClick);
    // Paste is kept out of blockButtons, because setGeneratorButtonsEnabled handles it separately
    // with the clipboard check.
    blockButtons = {up, down, cut, copy};

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const QString channelHint = QStringLiteral("Выберите канал");
    // Each row here gives one grid row: an all-channels button, a one-channel button, and the
    // channel edit that the one-channel button reads.
    const struct {
        const char* allName;
        const char* allCaption;
        const char* allHint;
        logic::BlockOp allOp;
        const char* chName;
        const char* chCaption;
        const char* chHint;
        logic::BlockOp chOp;
        const char* editName;
    } rows3[] = {
        {"spbtLANGeneratorAll0", "Все=0", "Установить состояние всех каналов выделенного участка в логический 0",
         logic::BlockOp::All0, "spbtLANGeneratorCh0", "Кн.=0",
         "Установить состояние выбранного канала выделенного участка в логический 0", logic::BlockOp::Channel0,
         "edLANGeneratorCh0"},
        {"spbtLANGeneratorAll1", "Все=1", "Установить состояние всех каналов выделенного участка в логическую 1",
         logic::BlockOp::All1, "spbtLANGeneratorCh1", "Кн.=1",
         "Установить состояние выбранного канала выделенного участка в логическую 1", logic::BlockOp::Channel1,
         "edLANGeneratorCh1"},
        {"spbtLANGeneratorAllInv", "Все=~", "Инверсия состояние всех каналов выделенного участка",
         logic::BlockOp::AllInvert, "spbtLANGeneratorChInv", "Кн.=~",
         "Инверсия состояние выбранного канала выделенного участка", logic::BlockOp::ChannelInvert,
         "edLANGeneratorChInv"},
    };
    // Filled in the same order as rows3, so row r stores its edit into the member that
    // generatorBlockClick reads for that row's channel operation.
    QLineEdit** edits[] = {&edLANGeneratorCh0, &edLANGeneratorCh1, &edLANGeneratorChInv};
    int r = 0;
    for (const auto& row : rows3) {
        SpeedButton* all = button(row.allName, row.allCaption, row.allHint);
        SpeedButton* ch = button(row.chName, row.chCaption, row.chHint);
        QLineEdit* edit = makeDigitEdit(grboxLANGenerator, QString::fromLatin1(row.editName), QStringLiteral("0"),
                                        channelHint, "0-7");
        *edits[r] = edit;
        // The operations are copied into locals so that each click lambda captures its own value.
        const logic::BlockOp allOp = row.allOp;
        const logic::BlockOp chOp = row.chOp;
        connectGuarded(all, &QToolButton::clicked, this, [this, allOp] { generatorBlockClick(allOp); });
        connectGuarded(ch, &QToolButton::clicked, this, [this, chOp] { generatorBlockClick(chOp); });
        grid->addWidget(all, r, 0);
        grid->addWidget(ch, r, 1);
        grid->addWidget(edit, r, 2);
        blockButtons.push_back(all);
        blockButtons.push_back(ch);
        ++r;
    }
    SpeedButton* allMulti = button("spbtLANGeneratorAllMulti", "Все×",
                                   "Мультиплицировать (размножить) выделенный участок для всех каналов до конца "
                                   "таблицы");
    SpeedButton* chMulti = button("spbtLANGeneratorChMulti", "Кн.×",
                                  "Мультиплицировать (размножить) выделенный участок для выбранного канала до конца "
                                  "таблицы");
    // The multiply row has only one operation pair, so its buttons are connected directly, not
    // through rows3.
    edLANGeneratorChMulti = makeDigitEdit(grboxLANGenerator, QStringLiteral("edLANGeneratorChMulti"),
                                          QStringLiteral("0"), channelHint, "0-7");
    grid->addWidget(allMulti, r, 0);
    grid->addWidget(chMulti, r, 1);
    grid->addWidget(edLANGeneratorChMulti, r, 2);
    connectGuarded(allMulti, &QToolButton::clicked, this, &LanPage::spbtLANGeneratorAllMultiClick);
    connectGuarded(chMulti, &QToolButton::clicked, this, &LanPage::spbtLANGeneratorChMultiClick);
    ++r;
    SpeedButton* inc = button("spbtLANGeneratorINC", "INC",
                              "Последовательное увеличение значения в начале выделенного диапазона до конца "
                              "диапазона");
    SpeedButton* dec = button("spbtLANGeneratorDEC", "DEC",
                              "Последовательное уменьшение значения в начале выделенного диапазона до конца "
                              "диапазона");
    // The tags are set, but the click lambdas pass the direction to spbtLANGeneratorINCClick
    // themselves.
    inc->setTag(0);
    dec->setTag(1);
    spbtLANGeneratorStep = makeDigitEdit(grboxLANGenerator, QStringLiteral("spbtLANGeneratorStep"), QStringLiteral("1"),
                                         QStringLiteral("Выберите шаг увеличения / уменьшения"), "1-9");
    grid->addWidget(inc, r, 0);
    grid->addWidget(dec, r, 1);
    grid->addWidget(spbtLANGeneratorStep, r, 2);
    connectGuarded(inc, &QToolButton::clicked, this, [this] { spbtLANGeneratorINCClick(true); });
    connectGuarded(dec, &QToolButton::clicked, this, [this] { spbtLANGeneratorINCClick(false); });
    // The multiply and count buttons join blockButtons, so direct edit mode disables them as well.
    for (SpeedButton* b : {allMulti, chMulti, inc, dec})
        blockButtons.push_back(b);
    // All five digit edits pass their events through the page's event filter.
    for (QLineEdit* e :
         {edLANGeneratorCh0, edLANGeneratorCh1, edLANGeneratorChInv, edLANGeneratorChMulti, spbtLANGeneratorStep})
        e->installEventFilter(this);
    column->addLayout(grid);

    // This is the same text as the selection-mode hint that spbtLANGeneratorSelectEditClick sets
    // again whenever the table leaves direct edit mode.
    setHint(strgridLANGenerator, QStringLiteral("Выделите участок данных для редактирования (можно выбрать начало "
                                                "диапазона, а потом конец диапазона, нажав Shift)"));
    return grboxLANGenerator;
}

} // namespace tralvex
