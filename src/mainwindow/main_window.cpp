#include "main_window.h"

#include "chart.h"
#include "fft_page.h"
#include "main_window_error_box.h"
#include "menus.h"
#include "osc_page.h"
#include "rec_page.h"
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
    : QMainWindow(parent), usb_(usb), options_(std::move(options)), ctx_{usb_, acq_, responses_, *this} {
    setObjectName("fmMain");
    setWindowTitle("Tralvex");
    // The menu and the status bar come first: the pages reach both while they are built.
    buildMainMenu(menuBar());
    buildStatusBar();
    buildPages();
    osc_->connectMenu();
    connectShellMenu();
    buildSettingsTable();
    resize(1200, 820);
}

TfmMain::~TfmMain() = default;

void TfmMain::buildPages() {
    pgcntrMain_ = new QTabWidget(this);
    pgcntrMain_->setObjectName("pgcntrMain");
    setCentralWidget(pgcntrMain_);

    osc_ = new OscPage(ctx_, pgcntrMain_);
    osc_->setObjectName("tsOsc");
    pgcntrMain_->addTab(osc_, "Осциллограф");
    hooks_[PageOsc].chart = osc_->chart();
    hooks_[PageOsc].activated = [this] { osc_->pageActivated(); };
    hooks_[PageOsc].cleared = [this] { osc_->clear(); };
    osc_->CheckSoundAlerts = [this] { checkSoundAlerts(); };

    fft_ = new FftPage(ctx_, pgcntrMain_);
    pgcntrMain_->addTab(fft_, "Спектр анализатор");
    hooks_[PageFFT].chart = fft_->chart();
    hooks_[PageFFT].activated = [this] { fft_->pageActivated(); };
    hooks_[PageFFT].cleared = [this] { fft_->clear(); };
    hooks_[PageFFT].adcWidthChanged = [this] { fft_->adcWidthChanged(); };

    rec_ = new RecPage(ctx_, pgcntrMain_);
    pgcntrMain_->addTab(rec_, "Самописец");
    hooks_[PageRec].chart = rec_->chart();
    hooks_[PageRec].activated = [this] { rec_->pageActivated(); };
    hooks_[PageRec].cleared = [this] { rec_->clear(); };
    hooks_[PageRec].adcWidthChanged = [this] { rec_->sbRecOnCh1Click(); };

    // The other pages are filled by their own issues; until then they are plain pages.
    const std::pair<const char*, const char*> others[] = {{"tsLAN", "Логический анализатор"}};
    for (const auto& [name, caption] : others) {
        auto* page = new QWidget(pgcntrMain_);
        page->setObjectName(name);
        pgcntrMain_->addTab(page, caption);
    }
    currentChart_ = hooks_[PageOsc].chart;
    connect(pgcntrMain_, &QTabWidget::currentChanged, this, &TfmMain::pgcntrMainChange);
}

void TfmMain::buildStatusBar() {
    statusBar()->setObjectName("stbarMain");
    statusPanel_ = new QLabel(statusBar());
    statusPanel_->setObjectName("stbarMainPanel0");
    statusPanel_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(statusPanel_, 1);
}

void TfmMain::setPageHooks(PageIndex page, PageHooks hooks) {
    hooks_[page] = std::move(hooks);
    if (pgcntrMain_->currentIndex() == page)
        currentChart_ = hooks_[page].chart;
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
    // The oscilloscope runs its own channel-A handler; the other analogue pages register theirs.
    for (int page : {PageFFT, PageRec}) {
        if (hooks_[page].adcWidthChanged)
            hooks_[page].adcWidthChanged();
    }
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
        showErrorBox(this, error);
    }
    deviceStartDone_ = true;
    emit deviceStartFinished();
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // A running capture is stopped first: a worker left running at exit would outlive the
    // session it reads from.
    osc_->stopForClose();
    rec_->stopForClose();
    fft_->stopForClose();
    try {
        writeSettings();
    } catch (const std::exception& error) {
        showErrorBox(this, error);
    }
    QMainWindow::closeEvent(event);
}

// --- page change ------------------------------------------------------------------------------

void TfmMain::pgcntrMainChange() {
    const int page = pgcntrMain_->currentIndex();
    if (page < 0 || page > PageLAN)
        return;
    QWidget* widget = pgcntrMain_->currentWidget();
    // Re-running the page's channel and time/div handlers makes the shared acquisition state
    // describe the visible page again.
    if (widget->isEnabled()) {
        widget->setFocus();
        if (hooks_[page].activated)
            hooks_[page].activated();
    }
    setMenuHints(page);
    currentChart_ = hooks_[page].chart;
}

void TfmMain::setMenuHints(int page) {
    for (const char* item : kPageHintItems) {
        if (QAction* action = menuAction(QLatin1String(item))) {
            const QString hint = pageMenuHint(QLatin1String(item), page);
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
    }
}

} // namespace tralvex
