/*
 * Builds the modal firmware update dialog and runs an update from it. Showing the dialog resets
 * its labels and disables "Обновить". A successfully read file stores its bytes in image_ and
 * enables that button. Starting an update copies the session, the image bytes and an observer into
 * a new QThread. The observer sends each status and progress report back to the window thread as a
 * queued call. The thread's finished signal leads to updateDone, which clears updateThread_. That
 * pointer being non-null is what makes updateRunning true, and while it is set, reject, closeEvent
 * and showEvent hold back.
 */
#include "update.h"
#include "error_reporter.h"

#include "dialog_folder.h"
#include "open_external.h"
#include "speed_button.h"
#include "usb.h"
#include "user_error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace tralvex {

namespace {

// The picture on the left: a chip taking in new firmware.
QPixmap chipPicture() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 3));
    // Five pins per side, at y 18, 25, 32, 39 and 46. They are drawn before the body, whose edges
    // at x 13 and 51 cover their inner ends.
    for (int y = 18; y <= 46; y += 7) {
        p.drawLine(6, y, 14, y);
        p.drawLine(50, y, 58, y);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRoundedRect(QRectF(13, 12, 38, 40), 4, 4);
    p.setBrush(QColor(0x20, 0xB0, 0x40));
    // A downward arrow: a shaft 10 wide from y 18 to 30, then a head from x 21 to 43 that narrows
    // to its tip at (32, 44).
    const QPointF arrow[] = {{27, 18}, {37, 18}, {37, 30}, {43, 30}, {32, 44}, {21, 30}, {27, 30}};
    p.drawPolygon(arrow, 7);
    return pixmap;
}

QLabel* wrappedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

// session_ is a reference that the worker thread also uses, so the session must outlive both this
// dialog and any update it started.
TfmUpDateSoft::TfmUpDateSoft(UsbSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName("fmUpDateSoft");
    setWindowTitle("Обновление ПО устройства");
    setModal(true);
    // A fixed border with the system menu and its close box, nothing to resize or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    buildLayout();
}

TfmUpDateSoft::~TfmUpDateSoft() {
    if (updateThread_ != nullptr)
        updateThread_->wait(); // the sequence is short and must not be cut between two blocks
}

void TfmUpDateSoft::buildLayout() {
    auto* picture = new QLabel(this);
    picture->setObjectName("imUpDate");
    picture->setPixmap(chipPicture());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lbUpDateInfoStr1 = wrappedLabel("lbUpDateInfoStr1",
                                    "Данное окно позволяет выполнить обновление (прошивку) программного обеспечения "
                                    "(ПО) устройства. Последние версии ПО всегда можно скачать на сайте: ",
                                    this);
    const QUrl site(QString::fromUtf8(kSiteAddress));
    // The visible text is only the host part of the address, while the href carries the whole
    // address.
    lbUpDateInfoWWW = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(site.toString(), site.host()), this);
    // A build that names no site shows no link.
    lbUpDateInfoWWW->setVisible(!site.isEmpty());
    lbUpDateInfoWWW->setObjectName("lbUpDateInfoWWW");
    lbUpDateInfoWWW->setTextFormat(Qt::RichText);
    lbUpDateInfoWWW->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lbUpDateInfoWWW->setOpenExternalLinks(false); // lbUpDateInfoWWWClick opens it
    connectGuarded(lbUpDateInfoWWW, &QLabel::linkActivated, this, &TfmUpDateSoft::lbUpDateInfoWWWClick);
    lbUpDateInfoStr2 = wrappedLabel("lbUpDateInfoStr2", "Предупреждение.", this);
    QFont bold = lbUpDateInfoStr2->font();
    bold.setBold(true);
    lbUpDateInfoStr2->setFont(bold);
    lbUpDateInfoStr3 =
        wrappedLabel("lbUpDateInfoStr3",
                     "Ни в коем случае не прошивайте ПО, не относящееся к данному устройству, так как это "
                     "приведет к полной утрате работоспособности Вашего устройства.",
                     this);
    // The palette's WindowText colour is what turns this label's text dark red; the other labels
    // keep the default colour.
    QPalette warning = lbUpDateInfoStr3->palette();
    warning.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    lbUpDateInfoStr3->setPalette(warning);

    spOpenFileUpData = new SpeedButton("Открыть  ", 0, this);
    spOpenFileUpData->setObjectName("spOpenFileUpData");
    spOpenFileUpData->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    spOpenFileUpData->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setHint(spOpenFileUpData, "Открыть файл прошивки");
    spStartUpData = new SpeedButton("Обновить", 0, this);
    spStartUpData->setObjectName("spStartUpData");
    spStartUpData->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    spStartUpData->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setHint(spStartUpData, "Начать обновление");
    for (SpeedButton* b : {spOpenFileUpData, spStartUpData})
        b->setMinimumWidth(110);
    connectGuarded(spOpenFileUpData, &SpeedButton::clicked, this, &TfmUpDateSoft::spOpenFileUpDataClick);
    connectGuarded(spStartUpData, &SpeedButton::clicked, this, &TfmUpDateSoft::spStartUpDataClick);

    lbUpDateFileName = wrappedLabel("lbUpDateFileName", "Файл не открыт", this);
    lbUpDateFileSize = wrappedLabel("lbUpDateFileSize", "Размер файла:", this);
    lbUpDateFileVer = wrappedLabel("lbUpDateFileVer", "Версия ПО:", this);

    progbarUpDate = new QProgressBar(this);
    progbarUpDate->setObjectName("progbarUpDate");
    // A range of 0..1 at value 0 shows an empty bar until the worker reports its own maximum.
    progbarUpDate->setRange(0, 1);
    progbarUpDate->setValue(0);
    progbarUpDate->setTextVisible(false);

    stpnSatusUpDate = new QStatusBar(this);
    stpnSatusUpDate->setObjectName("stpnSatusUpDate");
    stpnSatusUpDate->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName("stpnSatusUpDatePanel");
    statusPanel_->setContentsMargins(6, 2, 6, 2);
    stpnSatusUpDate->addWidget(statusPanel_, 1);

    for (QLabel* l : {lbUpDateInfoStr1, lbUpDateInfoStr3})
        l->setMinimumWidth(430); // wrapped texts would otherwise narrow the window to a column
    auto* info = new QVBoxLayout;
    info->setSpacing(6);
    info->addWidget(lbUpDateInfoStr1);
    info->addWidget(lbUpDateInfoWWW);
    info->addSpacing(4);
    info->addWidget(lbUpDateInfoStr2);
    info->addWidget(lbUpDateInfoStr3);
    info->addSpacing(8);
    auto* fileRow = new QGridLayout;
    fileRow->addWidget(spOpenFileUpData, 0, 0);
    fileRow->addWidget(spStartUpData, 1, 0);
    fileRow->addWidget(lbUpDateFileName, 0, 1);
    fileRow->addWidget(lbUpDateFileSize, 1, 1);
    fileRow->addWidget(lbUpDateFileVer, 2, 1);
    fileRow->setColumnStretch(1, 1);
    fileRow->setHorizontalSpacing(12);
    info->addLayout(fileRow);
    info->addWidget(progbarUpDate);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 6);
    body->setSpacing(12);
    body->addWidget(picture);
    body->addLayout(info, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body);
    layout->addWidget(stpnSatusUpDate);
    // With SetFixedSize, the window takes its layout's size hint, so it cannot be resized and
    // follows changes in the labels' text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmUpDateSoft::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore, keep the current state. While an
    // update runs, its progress and status must not be wiped.
    if (event->spontaneous() || updateRunning())
        return;
    // Every showing starts over: an image must be opened before each update.
    setStatus("Откройте файл прошивки, после чего нажмите кнопку \"Обновить\".");
    lbUpDateFileName->setText("Файл не открыт");
    lbUpDateFileSize->setText("Размер файла:");
    lbUpDateFileVer->setText("Версия ПО:");
    spStartUpData->setEnabled(false);
    progbarUpDate->setValue(0);
}

QString TfmUpDateSoft::statusText() const {
    return statusPanel_->text();
}

void TfmUpDateSoft::setStatus(const QString& text) {
    statusPanel_->setText(text);
}

void TfmUpDateSoft::spOpenFileUpDataClick() {
    const QString fileName =
        QFileDialog::getOpenFileName(this, "Выберите загружаемый файл", preparedDialogFolder(openFolder_),
                                     "Файлы прошивки (*.bin);;Все файлы (*.*)");
    if (!fileName.isEmpty())
        openImageFile(fileName);
}

bool TfmUpDateSoft::openImageFile(const QString& fileName) {
    // The folder is remembered even when the file is refused below. It ends in a separator, for
    // example "C:/fw/" for "C:/fw/a.bin".
    openFolder_ = QFileInfo(fileName).absolutePath() + QDir::separator();
    FirmwareImage image;
    try {
        // encodeName turns the name into the local 8-bit form the file system expects before it
        // becomes a std::filesystem path.
        image = ReadFirmwareImage(std::filesystem::path(QFile::encodeName(fileName).toStdString()));
    } catch (const UserError& e) {
        // The labels keep what they showed.
        reportError(this, e);
        return false;
    }
    image_ = std::move(image);
    lbUpDateFileName->setText("Файл: " + QFileInfo(fileName).fileName());
    lbUpDateFileSize->setText("Размер файла: " + QString::number(image_.bytes.size()));
    lbUpDateFileVer->setText(QStringLiteral("Версия ПО: %1.%2").arg(image_.version.major).arg(image_.version.minor));
    setStatus("Для начала обновления нажмите кнопку \"Обновить\".");
    spStartUpData->setEnabled(true);
    return true;
}

void TfmUpDateSoft::spStartUpDataClick() {
    // Covers a call made while the button is disabled, so a second click cannot start a second
    // thread.
    if (updateRunning() || !spStartUpData->isEnabled())
        return;
    progbarUpDate->setValue(0);
    spOpenFileUpData->setEnabled(false);
    spStartUpData->setEnabled(false);
    updateError_.clear();

    // The worker reports each step to the window thread; those calls are dropped if the window
    // is gone (it waits for the worker in its destructor anyway).
    FirmwareUpdateObserver observer;
    // These observers are called on the worker thread. Each one only queues a lambda to this
    // window's thread, where the widgets may be touched.
    observer.status = [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this, [this, t = QString::fromStdString(text)] { setStatus(t); }, Qt::QueuedConnection);
    };
    observer.progressMaximum = [this](int maximum) {
        QMetaObject::invokeMethod(
            this, [this, maximum] { progbarUpDate->setRange(0, std::max(maximum, 1)); }, Qt::QueuedConnection);
    };
    observer.progress = [this](int position) {
        QMetaObject::invokeMethod(
            this, [this, position] { progbarUpDate->setValue(std::min(position, progbarUpDate->maximum())); },
            Qt::QueuedConnection);
    };
    // Shared between the thread's lambda, which writes it before returning, and the finished
    // handler, which reads it afterwards.
    auto error = std::make_shared<QString>();
    // The init-capture copies image_.bytes and the observer into the lambda, so the thread does
    // not read image_ from the window while it runs.
    updateThread_ = QThread::create([&session = session_, image = image_.bytes, observer, error] {
        try {
            RunFirmwareUpdate(session, session.clock(), image, observer);
        } catch (const UserError& e) {
            *error = errorText(e);
        }
    });
    // By the time finished is emitted, the thread's function has returned, so the error text it
    // may have written is complete.
    connectGuarded(updateThread_, &QThread::finished, this, [this, error] {
        updateError_ = *error;
        updateDone();
    });
    updateThread_->start();
}

void TfmUpDateSoft::updateDone() {
    // Waits for the thread to stop fully before scheduling its deletion. Clearing the pointer
    // makes updateRunning false, which lets the window close again.
    updateThread_->wait();
    updateThread_->deleteLater();
    updateThread_ = nullptr;
    spOpenFileUpData->setEnabled(true);
    spStartUpData->setEnabled(true);
    // An empty error text is the only sign of success, because the thread sets it only when
    // RunFirmwareUpdate throws a UserError.
    if (!updateError_.isEmpty()) {
        // The window stays: the user can try again.
        reportError(this, updateError_);
        emit updateFinished(false);
        return;
    }
    const QString done = QString::fromUtf8(kUpdateDoneText);
    setStatus(done);
    // A test can replace the information box through setInformationBoxFunction; otherwise a modal
    // Ok box is shown.
    if (informationBox_)
        informationBox_(done);
    else
        QMessageBox::information(this, windowTitle(), done, QMessageBox::Ok);
    // The signal is emitted before accept, so listeners hear of the success while the window is
    // still open.
    emit updateFinished(true);
    accept();
}

void TfmUpDateSoft::lbUpDateInfoWWWClick() {
    // The address goes to openExternal together with the opener that setOpenUrlFunction may have
    // replaced.
    openExternal(QUrl(QString::fromLatin1(kSiteAddress)), this, openUrl_);
}

void TfmUpDateSoft::reject() {
    // Escape and the close box both lead to reject in QDialog, so ignoring it here keeps the
    // window open while the worker runs.
    if (!updateRunning())
        QDialog::reject();
}

void TfmUpDateSoft::closeEvent(QCloseEvent* event) {
    // Closing is refused only while the thread pointer is set; afterwards the normal close
    // handling applies.
    if (updateRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace tralvex
