/*
 * Builds the calibration window and handles its lighter actions. Choosing a range loads that
 * range's Uo and K from the shared calibration table into both the old and new edits. The grid
 * takes measured and reference voltages, either typed or taken from the current signal parameters.
 * "<<" writes the new pair back into the table, and "K -> Device" also sends the whole table
 * through the USB session. While a fit runs, setWorking disables the inputs and a timer copies the
 * worker's per-mille counter into the progress bar.
 */
#include "clbr.h"
#include "error_reporter.h"

#include "chart.h"
#include "chart_series.h"
#include "clbr_text.h"
#include "speed_button.h"
#include "usb.h"
#include "usb_math.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// Enter in a cell editor ends the edit and moves on as Enter outside an editor does; the view
// never sees that key otherwise.
class EnterMovesDelegate : public QStyledItemDelegate {
public:
    EnterMovesDelegate(QObject* parent, std::function<void()> onEnter)
        : QStyledItemDelegate(parent), onEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = qobject_cast<QWidget*>(object);
                // The commit comes before the close, so the typed text reaches the item while the
                // editor still exists.
                emit commitData(editor);
                // NoHint leaves the current cell where it is; choosing the next cell is left to
                // onEnter_.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                onEnter_();
                return true;
            }
        }
        // Every other key and event keeps the base delegate's handling, such as Escape and Tab.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> onEnter_;
};

// Paints a caption on a table's corner button, which Qt leaves blank: the row-number column's "№".
class CornerCaption : public QObject {
public:
    // Parented to the corner button, so the filter is deleted with it.
    CornerCaption(QAbstractButton* corner, QString text) : QObject(corner), corner_(corner), text_(std::move(text)) {
        corner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event except the corner's own paint passes on unchanged.
        if (watched != corner_ || event->type() != QEvent::Paint)
            return false;
        // One header section spanning the whole button, drawn by the style, so the caption matches
        // the column headers; returning true replaces the button's own painting.
        QStyleOptionHeader option;
        option.initFrom(corner_);
        option.rect = corner_->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = text_;
        option.textAlignment = Qt::AlignCenter;
        QStylePainter painter(corner_);
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }

private:
    QAbstractButton* corner_;
    QString text_;
};

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLineEdit* coefficientEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // Room for the longest coefficient text, the 1/2 divider's K with its 15 digits.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0,00007463211471758930")) + 12);
    return edit;
}

} // namespace

TfmClbr::TfmClbr(UsbSession& session, AcquisitionState& state, QWidget* parent)
    : QDialog(parent), session_(session), state_(state) {
    setObjectName("fmClbr");
    setWindowTitle("Калибровка");
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildLayout();

    fitProgressTimer_ = new QTimer(this);
    fitProgressTimer_->setInterval(50);
    // The worker only stores into the atomic fitPermille_, and the GUI thread reads it here, so
    // the bar is never touched from the worker thread.
    connectGuarded(fitProgressTimer_, &QTimer::timeout, this, [this] { progbarClbr->setValue(fitPermille_.load()); });
}

TfmClbr::~TfmClbr() {
    // The worker holds pointers to fitCancel_ and fitPermille_, which are members; the destructor
    // asks it to stop and blocks until it has ended, so those pointers stay valid.
    if (fitThread_ != nullptr) {
        fitCancel_.store(true);
        fitThread_->wait();
    }
}

void TfmClbr::buildLayout() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(buildTablePanel());

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* top = new QHBoxLayout;
    grboxK = new QGroupBox("Калибруемые коэффициенты", this);
    grboxK->setObjectName("grboxK");
    auto* ranges = new QVBoxLayout(grboxK);
    // Each entry pairs a member to fill with its object name and caption, so one loop creates all
    // four buttons. All four call rbCh1KClick, which finds the checked one through
    // selectedTableIndex.
    const std::pair<QRadioButton**, std::pair<const char*, const char*>> buttons[] = {
        {&rbCh1K, {"rbCh1K", "Канал A, K=1/20"}},
        {&rbCh1Kx10, {"rbCh1Kx10", "Канал A, K=1/2"}},
        {&rbCh2K, {"rbCh2K", "Канал B, K=1/20"}},
        {&rbCh2Kx10, {"rbCh2Kx10", "Канал B, K=1/2"}},
    };
    for (const auto& [member, names] : buttons) {
        *member = new QRadioButton(names.second, grboxK);
        (*member)->setObjectName(names.first);
        ranges->addWidget(*member);
        connectGuarded(*member, &QRadioButton::clicked, this, &TfmClbr::rbCh1KClick);
    }
    // Matches selectedTableIndex's fallback, the channel A 1/20 range.
    rbCh1K->setChecked(true);
    top->addWidget(grboxK);
    top->addWidget(buildCoefficientPanel(), 1);
    right->addLayout(top);

    auto* errors = new QHBoxLayout;
    lbdUiz = new QLabel("dUиз =", this);
    lbdUiz->setObjectName("lbdUiz");
    lbdUizEP_ = new QLabel("dUиз" + clbr::kGraveAccent + " кр=", this);
    lbdUizEP_->setObjectName("lbdUizEP_");
    lbdUizSR_ = new QLabel("dUиз" + clbr::kGraveAccent + " ср=", this);
    lbdUizSR_->setObjectName("lbdUizSR_");
    // A fixed minimum width keeps the three labels from shifting when showFit writes numbers into
    // them.
    for (QLabel* l : {lbdUiz, lbdUizEP_, lbdUizSR_}) {
        l->setMinimumWidth(150);
        errors->addWidget(l);
    }
    errors->addStretch(1);
    right->addLayout(errors);

    progbarClbr = new QProgressBar(this);
    progbarClbr->setObjectName("progbarClbr");
    // Per-mille range, the same scale the worker stores into fitPermille_.
    progbarClbr->setRange(0, 1000);
    progbarClbr->setTextVisible(false);
    progbarClbr->setMaximumHeight(12);
    // Keeps its place while hidden, so the chart does not jump when a fit starts.
    QSizePolicy keep = progbarClbr->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progbarClbr->setSizePolicy(keep);
    progbarClbr->hide();
    right->addWidget(progbarClbr);

    chCalibration = new Chart(this);
    chCalibration->setObjectName("chCalibration");
    chCalibration->setMinimumSize(420, 300);
    chCalibration->setAxisVisible(Chart::Axis::Right, false);
    chCalibration->setTitle(Chart::Axis::Bottom, "Uэ, В");
    chCalibration->setTitle(Chart::Axis::Left, "U, В");
    // All three series share the bottom axis as Uэ. The reference is drawn against itself as a
    // straight line, with the measured and the fitted values beside it.
    srUiz = chCalibration->addSeries(Chart::Axis::Left, QColor(0xFF, 0x00, 0x00), "Uиз");
    srUe = chCalibration->addSeries(Chart::Axis::Left, QColor(0xE8, 0xD0, 0x30), "Uэ");
    srUiz_ = chCalibration->addSeries(Chart::Axis::Left, QColor(0x00, 0x00, 0xFF), "Uиз'");
    srUe->setLineWidth(4); // the reference stays visible under the two measured lines
    chCalibration->showLegendAbove();
    right->addWidget(chCalibration, 1);
    layout->addLayout(right, 1);
}

QWidget* TfmClbr::buildTablePanel() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    // A fixed kDataRows rows; the four columns follow the Column enum order.
    strgridData = new QTableWidget(kDataRows, 4, panel);
    strgridData->setObjectName("strgridData");
    strgridData->setHorizontalHeaderLabels({"Uиз", "A", "Uэ", "Uиз`"});
    // The corner button is taken as the grid's first QAbstractButton child; if none is found, no
    // caption is added.
    if (auto* corner = strgridData->findChild<QAbstractButton*>())
        new CornerCaption(corner, QStringLiteral("№"));
    strgridData->verticalHeader()->setDefaultSectionSize(22);
    strgridData->horizontalHeader()->setDefaultSectionSize(84);
    strgridData->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing into a selected cell start an edit without a double click.
    strgridData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Enter inside an editor goes through the delegate, and Enter on the grid itself through this
    // window's eventFilter; both end in strgridDataKeyPress.
    strgridData->setItemDelegate(new EnterMovesDelegate(strgridData, [this] { strgridDataKeyPress(); }));
    strgridData->installEventFilter(this);
    // Room for the row header, the four 84-pixel columns and a vertical scroll bar, so every
    // column shows without horizontal scrolling.
    strgridData->setMinimumWidth(strgridData->verticalHeader()->sizeHint().width() + 4 * 84 +
                                 strgridData->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6);
    strgridData->setCurrentCell(0, ColMeasured);
    column->addWidget(strgridData, 1);

    auto* buttons = new QHBoxLayout;
    spbtOpen = new SpeedButton(panel);
    spbtOpen->setObjectName("spbtOpen");
    spbtOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    setHint(spbtOpen, "Открыть файл с параметрами");
    spbtSave = new SpeedButton(panel);
    spbtSave->setObjectName("spbtSave");
    spbtSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    setHint(spbtSave, "Сохранить параметры в файл");
    spbtGetUmet = new SpeedButton("Uconst -> [Uиз]", 0, panel);
    spbtGetUmet->setObjectName("spbtGetUmet");
    setHint(spbtGetUmet, "Добавить в таблицу измеренное напряжение");
    connectGuarded(spbtOpen, &SpeedButton::clicked, this, &TfmClbr::spbtOpenClick);
    connectGuarded(spbtSave, &SpeedButton::clicked, this, &TfmClbr::spbtSaveClick);
    connectGuarded(spbtGetUmet, &SpeedButton::clicked, this, &TfmClbr::spbtGetUmetClick);
    buttons->addWidget(spbtOpen);
    buttons->addWidget(spbtSave);
    buttons->addStretch(1);
    buttons->addWidget(spbtGetUmet);
    column->addLayout(buttons);
    return panel;
}

QWidget* TfmClbr::buildCoefficientPanel() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(captionLabel("Старые", panel), 0, 1);
    grid->addWidget(captionLabel("Новые", panel), 0, 3);
    grid->addWidget(new QLabel("Uo=", panel), 1, 0);
    grid->addWidget(new QLabel("K =", panel), 2, 0);
    // The old edits start at Uo 0 and K 1 and the new ones empty, until rbCh1KClick fills all four
    // from the table.
    edU0 = coefficientEdit("edU0", "0", panel);
    edK = coefficientEdit("edK", "1", panel);
    edU0_ = coefficientEdit("edU0_", "", panel);
    edK_ = coefficientEdit("edK_", "", panel);
    grid->addWidget(edU0, 1, 1);
    grid->addWidget(edK, 2, 1);
    grid->addWidget(edU0_, 1, 3);
    grid->addWidget(edK_, 2, 3);

    btCalibration = new QPushButton(">>", panel);
    btCalibration->setObjectName("btCalibration");
    setHint(btCalibration, "Рассчитать");
    btSetClbr = new QPushButton("<<", panel);
    btSetClbr->setObjectName("btSetClbr");
    setHint(btSetClbr, "Установить");
    for (QPushButton* b : {btCalibration, btSetClbr}) {
        // With autoDefault off, Enter pressed elsewhere in the dialog does not click these
        // buttons.
        b->setAutoDefault(false);
        b->setFixedWidth(44);
    }
    grid->addWidget(btCalibration, 1, 2);
    grid->addWidget(btSetClbr, 2, 2);

    cbByEndPoint = new QCheckBox("По крайним точкам", panel);
    cbByEndPoint->setObjectName("cbByEndPoint");
    // The check state is copied into the fit input and decides which of the two fitted-error
    // labels showFit fills.
    cbByEndPoint->setChecked(true);
    grid->addWidget(cbByEndPoint, 3, 1, 1, 3);

    btWrClbr = new QPushButton("K -> Device", panel);
    btWrClbr->setObjectName("btWrClbr");
    btWrClbr->setAutoDefault(false);
    setHint(btWrClbr, "Сохранить");
    grid->addWidget(btWrClbr, 4, 3);
    // The stretch below the last row keeps the controls packed at the top.
    grid->setRowStretch(5, 1);

    connectGuarded(btCalibration, &QPushButton::clicked, this, &TfmClbr::btCalibrationClick);
    connectGuarded(btSetClbr, &QPushButton::clicked, this, &TfmClbr::btSetClbrClick);
    connectGuarded(btWrClbr, &QPushButton::clicked, this, &TfmClbr::btWrClbrClick);
    return panel;
}

void TfmClbr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing, and keep
    // the edits. A show during a fit is skipped, so the work values the fit started from are not
    // replaced under it.
    if (!event->spontaneous() && !fitRunning())
        rbCh1KClick(); // every showing starts from the stored coefficients of the range
}

bool TfmClbr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strgridData && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the grid with no editor open moves the cell the same way as Enter inside an
        // editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            strgridDataKeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Maps the checked button to CalibrationIndex(channel A?, 1/2 range?). When none of the other
// three is checked, the result is channel A at 1/20.
int TfmClbr::selectedTableIndex() const {
    if (rbCh1Kx10->isChecked())
        return CalibrationIndex(true, true);
    if (rbCh2K->isChecked())
        return CalibrationIndex(false, false);
    if (rbCh2Kx10->isChecked())
        return CalibrationIndex(false, true);
    return CalibrationIndex(true, false);
}

// Resets both the old and the new work values to the table's pair, discarding any fitted pair not
// yet applied. showCoefficient keeps the exact value behind each shortened text. The cursor goes
// to position 0 so the start of a long number is what shows.
void TfmClbr::rbCh1KClick() {
    const int at = selectedTableIndex();
    oldU0_ = newU0_ = state_.CalibrationTable[at];
    oldK_ = newK_ = state_.CalibrationTable[at + 1];
    clbr::showCoefficient(edU0, oldU0_);
    clbr::showCoefficient(edU0_, oldU0_);
    clbr::showCoefficient(edK, oldK_);
    clbr::showCoefficient(edK_, oldK_);
    for (QLineEdit* e : {edU0, edU0_, edK, edK_})
        e->setCursorPosition(0);
}

void TfmClbr::strgridDataKeyPress() {
    // currentRow is -1 when no cell is current; that case is treated as row 0.
    const int row = std::max(strgridData->currentRow(), 0);
    // From a measured cell, Enter moves across to the reference cell; from any other column it
    // moves to the next row's measured cell, clamped at the last row. For example, (5,
    // ColReference) goes to (6, ColMeasured), while row kDataRows-1 stays in place.
    if (strgridData->currentColumn() == ColMeasured)
        strgridData->setCurrentCell(row, ColReference);
    else
        strgridData->setCurrentCell(std::min(row + 1, kDataRows - 1), ColMeasured);
}

void TfmClbr::spbtGetUmetClick() {
    const int row = std::max(strgridData->currentRow(), 0);
    strgridData->setCurrentCell(row, ColMeasured);
    // Both channel A buttons read SignalParamsA; both channel B buttons read SignalParamsB.
    const bool channelA = rbCh1K->isChecked() || rbCh1Kx10->isChecked();
    const TSignalParams& params = channelA ? state_.SignalParamsA : state_.SignalParamsB;
    // Tenths of a millivolt and a digit more: finer than the steps of the 1/2 divider, short
    // enough for the column.
    setCellText(row, ColMeasured, clbr::roundedText(params.Uc, 5));
    // Moving down after the write lets repeated clicks fill consecutive rows.
    strgridData->setCurrentCell(std::min(row + 1, kDataRows - 1), ColMeasured);
}

// Applies the fitted pair only to the table in memory. The new edits' text and kept exact value
// are copied into the old edits, so a following fit starts from the exact applied values.
void TfmClbr::btSetClbrClick() {
    oldU0_ = newU0_;
    oldK_ = newK_;
    const int at = selectedTableIndex();
    state_.CalibrationTable[at] = newU0_;
    state_.CalibrationTable[at + 1] = newK_;
    clbr::copyCoefficient(edU0_, edU0);
    clbr::copyCoefficient(edK_, edK);
}

void TfmClbr::btWrClbrClick() {
    // Applying first means the frame always carries the pair shown in the new edits.
    btSetClbrClick();
    const CommandBytes frame = WriteCalibrationFrame(state_.CalibrationTable);
    // The instrument does not answer; a write that does not go out at all is worth telling.
    if (session_.UsbWrite(frame) != frame.size())
        showError("Не удалось записать калибровочные коэффициенты в устройство.\n"
                  "Возможно, устройство не подключено.");
}

QString TfmClbr::cellText(int row, int column) const {
    const QTableWidgetItem* item = strgridData->item(row, column);
    // Cells never given an item read as empty text.
    return item != nullptr ? item->text() : QString();
}

void TfmClbr::setCellText(int row, int column, const QString& text) {
    QTableWidgetItem* item = strgridData->item(row, column);
    // Clearing a cell that has no item creates none, so blanking the whole grid adds no empty
    // items.
    if (item == nullptr) {
        if (text.isEmpty())
            return;
        strgridData->setItem(row, column, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

int TfmClbr::dataRowCount() const {
    int n = 0;
    // Counting stops at the first row where either cell is blank after trimming, so rows below a
    // gap are ignored. For example, with rows 0–2 filled, row 3's reference empty and row 4
    // filled, the count is 3.
    while (n < kDataRows && !cellText(n, ColMeasured).trimmed().isEmpty() &&
           !cellText(n, ColReference).trimmed().isEmpty())
        ++n;
    return n;
}

void TfmClbr::showError(const QString& text) {
    reportError(this, text);
}

void TfmClbr::setWorking(bool working) {
    // The range group is disabled too, so the selected index cannot change while the fit runs.
    for (QWidget* w :
         std::initializer_list<QWidget*>{grboxK, strgridData, edU0, edK, edU0_, edK_, cbByEndPoint, btCalibration,
                                         btSetClbr, btWrClbr, spbtGetUmet, spbtOpen, spbtSave})
        w->setEnabled(!working);
    // The bar is reset in both directions, and the timer polls only while a fit is running.
    progbarClbr->setValue(0);
    progbarClbr->setVisible(working);
    if (working)
        fitProgressTimer_->start();
    else
        fitProgressTimer_->stop();
}

} // namespace tralvex
