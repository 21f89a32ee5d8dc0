/*
 * Builds the frame shared by the protocol analyser windows: an info box for timing pictures and a
 * parameter grid on the left, the result table on the right, and a window size that follows its
 * contents. Subclasses add channel lists, parameters and buttons row by row into the grid. Channel
 * lists are recorded so that UpdateChannelLists can refill them from the logic page and
 * SelectChannelsByName can preselect them by keyword until the user picks a channel. Double clicks
 * on data cells go to the subclass, and applyPattern writes an encoder's levels into the page's
 * generator pattern.
 */
#include "analyzer_window.h"

#include "error_reporter.h"
#include "timing_picture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace tralvex {

AnalyzerWindow::AnalyzerWindow(LogicPageAccess& page, const QString& caption, QStringList headers, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      page_(page) {
    setWindowTitle(caption);
    // Shown above the other windows but without taking the focus from the chart.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* row = new QHBoxLayout(this);
    // With a fixed size the window follows the layout's size hint, so it grows as subclasses add
    // rows and pictures.
    row->setSizeConstraint(QLayout::SetFixedSize);
    auto* left = new QVBoxLayout;
    grboxInfo_ = new QGroupBox(this);
    grboxInfo_->setObjectName("grboxInfo");
    // The layout is owned by the box and is fetched back through layout() in addPicture.
    new QVBoxLayout(grboxInfo_);
    grboxParam_ = new QGroupBox(QStringLiteral("Параметры"), this);
    grboxParam_->setObjectName("grboxParam");
    // Strong focus lets commitTable move the focus here, off the table.
    grboxParam_->setFocusPolicy(Qt::StrongFocus);
    auto* paramColumn = new QVBoxLayout(grboxParam_);
    params_ = new QGridLayout;
    paramColumn->addLayout(params_);
    left->addWidget(grboxInfo_);
    left->addWidget(grboxParam_);
    left->addStretch();
    row->addLayout(left);

    model_ = new ResultTableModel(std::move(headers), this);
    view_ = new ResultTableView(this);
    view_->setObjectName("strgridResult");
    view_->setModel(model_);
    view_->setMinimumHeight(420);
    row->addWidget(view_);
    connectGuarded(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Column 0 holds the row number, so a double click there is not passed on.
        if (index.column() >= 1)
            cellDoubleClicked(index.row(), index.column());
    });
}

QComboBox* AnalyzerWindow::addChannelList(const QString& objectName, const QString& label, const QString& keyword) {
    auto* list = new QComboBox(grboxParam_);
    list->setObjectName(objectName);
    list->setMaxVisibleItems(16);
    // Default names until UpdateChannelLists replaces them: channels 0 to 7 read A0 to A7 and 8 to
    // 15 read B0 to B7, so c = 10 gives "Канал B2".
    for (int c = 0; c < 16; ++c)
        list->addItem(QStringLiteral("Канал %1%2").arg(c < 8 ? 'A' : 'B').arg(c % 8));
    addParameter(label, list);
    lists_.push_back({list, keyword});
    // The lambda keeps the index, not a reference, because lists_ can reallocate as later lists
    // are added.
    const std::size_t k = lists_.size() - 1;
    // Only the user's choice counts: refilling the list must not mark it chosen.
    connect(list, &QComboBox::activated, this, [this, k] { lists_[k].chosen = true; });
    return list;
}

void AnalyzerWindow::addParameter(const QString& label, QWidget* control, const QString& unit) {
    // Each call takes the next free row, so rows appear in the order of the calls.
    const int r = params_->rowCount();
    auto* caption = new QLabel(label, grboxParam_);
    caption->setBuddy(control);
    params_->addWidget(caption, r, 0);
    params_->addWidget(control, r, 1);
    if (!unit.isEmpty())
        params_->addWidget(new QLabel(unit, grboxParam_), r, 2);
}

TimingPicture* AnalyzerWindow::addPicture(const QString& objectName, std::vector<TimingLine> lines) {
    auto* picture = new TimingPicture(grboxInfo_);
    picture->setObjectName(objectName);
    picture->setTraces(std::move(lines));
    grboxInfo_->layout()->addWidget(picture);
    return picture;
}

QPushButton* AnalyzerWindow::addButton(const QString& objectName, const QString& text, const QString& hint) {
    auto* button = new QPushButton(text, grboxParam_);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    // The button spans all three columns of its row.
    params_->addWidget(button, params_->rowCount(), 0, 1, 3);
    return button;
}

QComboBox* AnalyzerWindow::addRateList(const QString& objectName, const QStringList& items, const QString& text,
                                       int maxLength, const QString& hint) {
    auto* list = new QComboBox(grboxParam_);
    list->setObjectName(objectName);
    list->setEditable(true);
    list->addItems(items);
    // An editable list shows this text even when it is not one of the items.
    list->setCurrentText(text);
    list->lineEdit()->setMaxLength(maxLength);
    // The pattern also accepts an empty field, so empty text can still reach the rate parser.
    list->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), list));
    list->setToolTip(hint);
    return list;
}

int AnalyzerWindow::channel(const QComboBox* list) {
    // An empty list has index -1, which is read as channel 0.
    return std::max(0, list->currentIndex());
}

void AnalyzerWindow::applyPattern(const GeneratedPattern& pattern) {
    pattern.applyTo(page_.generatorPattern());
    // The whole pattern is redrawn, not just the changed steps.
    page_.RefreshGeneratorRange(0, kPatternSteps - 1);
}

void AnalyzerWindow::UpdateChannelLists() {
    const int count = page_.channelCount();
    const QStringList names = page_.LANChannelNames();
    // One list whose length differs from count makes every list be cleared and refilled; otherwise
    // only the item texts are renamed.
    const bool sameLength =
        std::all_of(lists_.begin(), lists_.end(), [count](const ChannelList& l) { return l.list->count() == count; });
    for (ChannelList& l : lists_) {
        const int previous = l.list->currentIndex();
        // Blocking signals keeps the refill from reporting index changes to the windows' slots.
        const QSignalBlocker quiet(l.list);
        if (!sameLength)
            l.list->clear();
        for (int i = 0; i < count; ++i) {
            if (sameLength)
                l.list->setItemText(i, names.value(i));
            else
                l.list->addItem(names.value(i));
        }
        // A previous choice still in range is kept; for example index 12 after the count falls to
        // 8 goes back to 0.
        l.list->setCurrentIndex(previous >= 0 && previous < count ? previous : 0);
    }
    // Lists the user never picked are preselected again by the new names.
    SelectChannelsByName();
}

void AnalyzerWindow::SelectChannelsByName() {
    const QStringList names = page_.LANChannelNames();
    for (ChannelList& l : lists_) {
        if (l.chosen)
            continue;
        // A name among the bus B channels is passed over while the list holds bus A only.
        for (int i = 0; i < names.size() && i < l.list->count(); ++i) {
            // The first matching channel wins, and the keyword is compared with the upper-case
            // name as it is, so it must itself be upper case to match.
            if (names[i].toUpper().contains(l.keyword)) {
                l.list->setCurrentIndex(i);
                break;
            }
        }
    }
}

void AnalyzerWindow::commitTable() {
    // The typed cell is committed first, and moving the focus off the table ends the edit.
    view_->commitEdit();
    grboxParam_->setFocus();
}

void AnalyzerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is centred on the main window only on its first show; later shows keep where the
    // user moved it.
    if (!shownBefore_) {
        shownBefore_ = true;
        if (QWidget* main = page_.mainWindow()) {
            const QRect frame = main->frameGeometry();
            move(frame.center() - QPoint(width() / 2, height() / 2));
        }
    }
    // Every show preselects again, as the channel names may have changed while the window was
    // hidden.
    SelectChannelsByName();
    raise();
}

} // namespace tralvex
