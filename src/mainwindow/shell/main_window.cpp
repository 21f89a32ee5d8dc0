#include "shell/main_window.h"

#include "error_reporter.h"
#include "picture_source.h"
#include "shell/menu_bar.h"
#include "shell/page_list.h"
#include "usb.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>

namespace tralvex {

TfmMain::TfmMain(UsbSession& usb, MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent), usb_(usb), options_(std::move(options)), ctx_{usb_, acq_, responses_, *this, oscRanges_} {
    setObjectName("fmMain");
    setWindowTitle("Tralvex");
    // The menu and the status bar come first: the pages reach both while they are built.
    buildMainMenu(menuBar());
    buildStatusBar();
    buildPages();
    connectShellMenu();
    connectPictureMenu();
    buildSettingsTable();
    // Every page shows all its controls without scrolling down to this size.
    setMinimumSize(1024, 820);
    resize(1200, 820);
}

TfmMain::~TfmMain() = default;

void TfmMain::buildPages() {
    pgcntrMain_ = new QTabWidget(this);
    pgcntrMain_->setObjectName("pgcntrMain");
    setCentralWidget(pgcntrMain_);
    pages_ = createPages(ctx_, pgcntrMain_);
    for (MainPage* page : pages_) {
        pgcntrMain_->addTab(page->widget(), page->caption());
        page->connectMenu();
    }
    activePage_ = currentPage();
    connectGuarded(pgcntrMain_, &QTabWidget::currentChanged, this, &TfmMain::pgcntrMainChange);
}

MainPage* TfmMain::currentPage() const {
    const int index = pgcntrMain_->currentIndex();
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

PictureSource* TfmMain::currentPictureSource() const {
    MainPage* page = currentPage();
    return page ? page->pictureSource() : nullptr;
}

bool TfmMain::anyPageMeasuring() const {
    // A page disabled by a measuring one counts too: it is the other page's run.
    for (MainPage* page : pages_) {
        if (page->isMeasuring() || !page->widget()->isEnabled())
            return true;
    }
    return false;
}

void TfmMain::buildStatusBar() {
    statusBar()->setObjectName("stbarMain");
    statusPanel_ = new QLabel(statusBar());
    statusPanel_->setObjectName("stbarMainPanel0");
    statusPanel_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(statusPanel_, 1);
}

// --- MainShell --------------------------------------------------------------------------------

void TfmMain::setStatusText(const QString& text) {
    statusText_ = text;
    if (hint_.isEmpty())
        statusPanel_->setText(statusText_);
}

void TfmMain::setOtherPagesEnabled(QWidget* measuringPage, bool enabled) {
    for (int i = 0; i < pgcntrMain_->count(); ++i) {
        if (pgcntrMain_->widget(i) != measuringPage)
            pgcntrMain_->setTabEnabled(i, enabled);
    }
}

bool TfmMain::isActivePage(const QWidget* page) const {
    return page && pgcntrMain_->currentWidget() == page;
}

QAction* TfmMain::menuAction(const QString& objectName) const {
    return menuBar()->findChild<QAction*>(objectName);
}

void TfmMain::adcWidthChanged() {
    for (MainPage* page : pages_)
        page->adcWidthChanged();
}

// --- events -----------------------------------------------------------------------------------

bool TfmMain::event(QEvent* event) {
    // Panel 0 shows the hint under the mouse, or StatusText when there is none. QMainWindow would
    // show tips as a temporary message that hides the panel.
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfmMain::showHint(const QString& hint) {
    hint_ = hint;
    statusPanel_->setText(hint_.isEmpty() ? statusText_ : hint_);
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    FormShow();
}

void TfmMain::FormShow() {
    readSettings();
    // The calibration window is reachable only with the service switch as the first parameter.
    const bool calibration =
        !options_.parameters.isEmpty() && options_.parameters.first().toUpper() == QLatin1String("-QZWV");
    menuAction("miAnalogSeparator3")->setVisible(calibration);
    menuAction("miClbr")->setVisible(calibration);
    // The instrument is opened last, once the window has been painted: without an instrument
    // the start-up waits a second for it before its error shows.
    QTimer::singleShot(0, this, &TfmMain::runStartDevice);
}

void TfmMain::runStartDevice() {
    try {
        usb_.StartDevice(acq_.CalibrationTable, acq_.Adc8Bit);
    } catch (const std::exception& error) {
        reportError(this, error);
    }
    // A recording a crash cut short is offered once the window and the instrument are ready.
    try {
        offerAbandonedJournal();
    } catch (const std::exception& error) {
        reportError(this, error);
    }
    deviceStartDone_ = true;
    emit deviceStartFinished();
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // A running capture is stopped first: a worker left running at exit would outlive the
    // session it reads from.
    for (MainPage* page : pages_)
        page->stopForClose();
    try {
        writeSettings();
    } catch (const std::exception& error) {
        reportError(this, error);
    }
    QMainWindow::closeEvent(event);
}

// --- page change ------------------------------------------------------------------------------

void TfmMain::pgcntrMainChange() {
    MainPage* page = currentPage();
    if (!page)
        return;
    if (activePage_ && activePage_ != page)
        activePage_->pageDeactivated();
    activePage_ = page;
    // Re-running the page's channel and time/div handlers makes the shared acquisition state
    // describe the visible page again.
    if (page->widget()->isEnabled()) {
        page->widget()->setFocus();
        page->pageActivated();
    }
    setMenuHints(page);
    updateExportItem(page);
}

void TfmMain::updateExportItem(const MainPage* page) {
    QAction* item = menuAction(QStringLiteral("miFileExport"));
    if (!item)
        return;
    const QString format = page->exportFormat();
    item->setVisible(!format.isEmpty());
    item->setText(QStringLiteral("&Экспорт в ") + format + QStringLiteral("…"));
    const QString hint =
        QStringLiteral("Сохранить данные в формате ") + format + QStringLiteral(" для других программ");
    item->setToolTip(hint);
    item->setStatusTip(hint);
}

void TfmMain::setMenuHints(const MainPage* page) {
    const PageMenuHints hints = page->menuHints();
    for (const char* item : kPageHintItems) {
        if (QAction* action = menuAction(QLatin1String(item))) {
            const QString hint = pageMenuHint(QLatin1String(item), hints);
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
    }
}

} // namespace tralvex
