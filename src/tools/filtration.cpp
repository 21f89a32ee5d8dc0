/*
 * Builds and runs the filter designer window: a tool row of buttons and limit edits, a chart whose
 * one red series is the edited channel's frequency response, and a status label. Every action
 * reads or writes the response through response(), which is the edited response held by
 * FreqResponses, so no copy is made and closing applies nothing further. ShowResponse is the path
 * that puts the whole response on screen: edits, button states, both axes, then the series. The
 * narrower handlers refresh only what their own field touches. Response files go through
 * LoadResponseFile and SaveResponseFile with the separator from fileDecimalSeparator, and each
 * dialog direction starts in its own remembered folder.
 */
#include "filtration.h"
#include "error_reporter.h"

#include "chart.h"
#include "chart_series.h"
#include "dialog_folder.h"
#include "numbers.h"
#include "response_file.h"
#include "speed_button.h"
#include "user_error.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tralvex {

namespace {

const QString kFileFilter = QStringLiteral("Текстовые файлы (*.txt *.TXT);;Все файлы (*)");

// The separator numbers in response files take: the system's, when it is one plain character. The
// interface shows numbers the Russian way whatever the system, but files stay as the system writes
// them, so they read the same in other programs and in older versions of this one.
char fileDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // Only a single ASCII character fits the char the file functions take; a longer or non-ASCII
    // system separator falls back to '.'.
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

// The name passes as its UTF-8 bytes from QString::toStdString.
std::filesystem::path toPath(const QString& fileName) {
    return std::filesystem::path(fileName.toStdString());
}

QString folderOf(const QString& fileName) {
    // Gives the absolute folder with exactly one trailing '/', so "/data/resp/r.txt" gives
    // "/data/resp/", the form the dialogs are given as their start.
    QString folder = QFileInfo(fileName).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// The window stays above others while shown; it edits the referenced FreqResponses in place and
// does not own it.
TfmFiltr::TfmFiltr(FreqResponses& responses, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), responses_(responses) {
    setObjectName("fmFiltr");
    setWindowTitle(QStringLiteral("Задать параметры фильтра для канала А"));
    // Room for the whole tool panel and the gain axis title.
    setMinimumSize(700, 320);
    resize(760, 440);
    // The default question is a Yes/No box and counts only Yes as true; setQuestionFunction can
    // replace it, and saveResponseAs asks nothing when it is empty.
    question_ = [this](const QString& text) {
        return QMessageBox::question(this, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    buildLayout();
}

void TfmFiltr::buildLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnFiltr = new QWidget(central);
    pnFiltr->setObjectName("pnFiltr");
    auto* row = new QHBoxLayout(pnFiltr);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);

    // Buttons with text ("Log", "дБ") show that text and ignore the icon argument; the others take
    // a standard style icon.
    auto button = [this](const char* name, const QString& text, QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new SpeedButton(pnFiltr);
        b->setObjectName(name);
        if (text.isEmpty())
            b->setIcon(style()->standardIcon(icon));
        else
            b->setText(text);
        b->setMinimumSize(30, 28);
        setHint(b, hint);
        return b;
    };
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, pnFiltr);
        l->setObjectName(name);
        return l;
    };
    // The starting texts are placeholders: showEdits replaces them from the response on every
    // programmatic show.
    auto edit = [this](const char* name, const QString& text, const QString& hint) {
        auto* e = new QLineEdit(text, pnFiltr);
        e->setObjectName(name);
        e->setFixedWidth(72);
        setHint(e, hint);
        return e;
    };

    spbtNew = button("spbtNew", {}, QStyle::SP_FileIcon, QStringLiteral("Задать новые параметры"));
    spbtOpen = button("spbtOpen", {}, QStyle::SP_DialogOpenButton, QStringLiteral("Открыть файл с параметрами"));
    spbtSave = button("spbtSave", {}, QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить параметры в файл"));
    spbtFlog = button("spbtFlog", QStringLiteral("Log"), QStyle::SP_CustomBase,
                      QStringLiteral("Ось частоты линейная / логарифмическая"));
    spbtKdB = button("spbtKdB", QStringLiteral("дБ"), QStyle::SP_CustomBase,
                     QStringLiteral("Коэффициент передачи в разах / дБ"));
    // Only the two axis-mode buttons toggle, and their checked state is what the click handlers
    // read into the response.
    spbtFlog->setCheckable(true);
    spbtKdB->setCheckable(true);
    spbtExit = button("spbtExit", {}, QStyle::SP_DialogApplyButton,
                      QStringLiteral("Установить параметры фильтра и закрыть это окно"));

    // A typed value takes effect only on Enter, through the returnPressed connections made at the
    // end of this method.
    edKmax = edit("edKmax", QStringLiteral("2"),
                  QStringLiteral("Максимальное значение коэффициента передачи (после ввода числа нажмите Enter)"));
    edKmin = edit("edKmin", QStringLiteral("0"),
                  QStringLiteral("Минимальное значение коэффициента передачи (после ввода числа нажмите Enter)"));
    edFmax = edit("edFmax", QStringLiteral("10000"),
                  QStringLiteral("Максимальное значение частоты (после ввода числа нажмите Enter)"));
    lbKmaxDimersion = label("lbKmaxDimersion", QStringLiteral("ед."));
    lbKminDimersion = label("lbKminDimersion", QStringLiteral("ед."));

    row->addWidget(spbtNew);
    row->addWidget(spbtOpen);
    row->addWidget(spbtSave);
    row->addSpacing(8);
    row->addWidget(spbtFlog);
    row->addWidget(spbtKdB);
    row->addSpacing(12);
    row->addWidget(label("lbKmax", QStringLiteral("Kmax=")));
    row->addWidget(edKmax);
    row->addWidget(lbKmaxDimersion);
    row->addSpacing(10);
    row->addWidget(label("lbKmin", QStringLiteral("Kmin=")));
    row->addWidget(edKmin);
    row->addWidget(lbKminDimersion);
    row->addSpacing(10);
    row->addWidget(label("lbFmax", QStringLiteral("Fmax=")));
    row->addWidget(edFmax);
    row->addWidget(label("lbFmaxDimersion", QStringLiteral("Гц")));
    row->addStretch(1);
    row->addWidget(spbtExit);

    chFiltr = new Chart(central);
    chFiltr->setObjectName("chFiltr");
    setHint(chFiltr, chartHint());
    chFiltr->setTitle(Chart::Axis::Bottom, QStringLiteral("Частота, Гц"));
    chFiltr->setTitle(Chart::Axis::Left, QStringLiteral("Коэффициент передачи, ед."));
    chFiltr->setAxisVisible(Chart::Axis::Right, false);
    // Room for the half of the last frequency label that reaches past the plot.
    chFiltr->setOuterMargins(QMargins(15, 10, 30, 0));
    // These default ranges hold only until the first show, when ShowResponse sets both axes from
    // the response.
    chFiltr->setMinMax(Chart::Axis::Bottom, 0.0, kDefaultResponseFmax);
    chFiltr->setMinMax(Chart::Axis::Left, kDefaultResponseKmin, kDefaultResponseKmax);
    srFiltr = chFiltr->addSeries(Chart::Axis::Left, Qt::red, QStringLiteral("srFiltr"));
    srFiltr->setLineWidth(2);
    // This must follow addSeries, since setupSeriesLook looks the series up by index 0.
    setupSeriesLook();
    // The plot inside the chart receives the mouse; the designer reads it there.
    chFiltr->installPlotEventFilter(this);

    column->addWidget(pnFiltr);
    column->addWidget(chFiltr, 1);
    setCentralWidget(central);

    QStatusBar* bar = statusBar();
    bar->setObjectName("stbarFiltr");
    lbStatus = new QLabel(bar);
    lbStatus->setObjectName("lbFiltrStatus");
    bar->addWidget(lbStatus, 1);

    connectGuarded(spbtNew, &QToolButton::clicked, this, &TfmFiltr::spbtNewClick);
    connectGuarded(spbtOpen, &QToolButton::clicked, this, &TfmFiltr::spbtOpenClick);
    connectGuarded(spbtSave, &QToolButton::clicked, this, &TfmFiltr::spbtSaveClick);
    connectGuarded(spbtFlog, &QToolButton::clicked, this, &TfmFiltr::spbtFlogClick);
    connectGuarded(spbtKdB, &QToolButton::clicked, this, &TfmFiltr::spbtKdBClick);
    connectGuarded(spbtExit, &QToolButton::clicked, this, &TfmFiltr::spbtExitClick);
    connectGuarded(edKmax, &QLineEdit::returnPressed, this, &TfmFiltr::ApplyKmax);
    connectGuarded(edKmin, &QLineEdit::returnPressed, this, &TfmFiltr::ApplyKmin);
    connectGuarded(edFmax, &QLineEdit::returnPressed, this, &TfmFiltr::ApplyFmax);
}

QString TfmFiltr::chartHint() {
    return QStringLiteral(
        "Щелчок на линии - добавление новой точки, щелчок на точке + Ctrl - удаление выбранной точки");
}

void TfmFiltr::openForChannel(bool channelA) {
    // The channel and caption change only while hidden, so a click on the other channel's button
    // while the window shows just brings it forward on its current channel.
    if (!isVisible()) {
        setWindowTitle(channelA ? QStringLiteral("Задать параметры фильтра для канала А")
                                : QStringLiteral("Задать параметры фильтра для канала B"));
        responses_.SetEditedChannel(channelA);
    }
    show();
    raise();
    activateWindow();
}

void TfmFiltr::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // back from minimised: the response is as it was left
    // The window centres itself only on its first programmatic show, over the parent's top-level
    // frame or else the screen's free area; later shows keep where the user put it.
    if (!centred_) {
        centred_ = true;
        QRect around;
        if (parentWidget())
            around = parentWidget()->window()->frameGeometry();
        else if (screen())
            around = screen()->availableGeometry();
        if (around.isValid())
            move(around.center() - rect().center());
    }
    // Each programmatic show reloads the view, so changes made to the response while the window
    // was hidden appear.
    FormShow();
}

void TfmFiltr::FormShow() {
    // A response of zero or one used points cannot draw a line, so it is replaced by the default
    // one.
    if (response().UsedCount() > 1)
        ShowResponse();
    else
        ResetResponse();
}

void TfmFiltr::ResetResponse() {
    // Any drag in progress is dropped first, otherwise DrawResponse would still draw the dragged
    // point's held position in place of the reset data.
    endDrag();
    tralvex::ResetResponse(response());
    ShowResponse();
}

void TfmFiltr::ShowResponse() {
    endDrag();
    showEdits();
    // setChecked does not emit clicked, so restoring the buttons here does not run their handlers
    // or change the response.
    spbtKdB->setChecked(response().dB);
    spbtFlog->setChecked(response().log);
    showGainUnit();
    showFrequencyAxis();
    DrawResponse();
}

void TfmFiltr::showEdits() {
    edKmax->setText(numberText(response().Kmax));
    edKmin->setText(numberText(response().Kmin));
    edFmax->setText(numberText(response().Fmax));
}

void TfmFiltr::showGainUnit() {
    const bool dB = response().dB;
    chFiltr->setTitle(Chart::Axis::Left,
                      dB ? QStringLiteral("Коэффициент передачи, дБ") : QStringLiteral("Коэффициент передачи, ед."));
    const QString unit = dB ? QStringLiteral("дБ") : QStringLiteral("ед.");
    lbKmaxDimersion->setText(unit);
    lbKminDimersion->setText(unit);
    // The left range is set here too, so a change of unit and its new Kmin and Kmax reach the axis
    // together.
    chFiltr->setMinMax(Chart::Axis::Left, response().Kmin, response().Kmax);
}

void TfmFiltr::showFrequencyAxis() {
    const TFreqResponse& r = response();
    chFiltr->setLogarithmic(Chart::Axis::Bottom, r.log);
    double low = 0.0;
    // For example, with log on and the first point at 0.5 Hz the axis runs from 0.5 Hz; with no
    // point below 1 Hz it starts at 1.
    if (r.log) {
        // A logarithmic axis has no 0: it starts at 1 Hz, or lower when the first point is.
        low = 1.0;
        if (r.UsedCount() > 0 && r.points[0].frequency > 0.0 && r.points[0].frequency < low)
            low = r.points[0].frequency;
    }
    // The upper end must lie above the lower one: Fmax 10000 with low 1 gives 1 to 10000, while
    // Fmax 0 on a linear axis gives 0 to 0*10+1 = 1.
    chFiltr->setMinMax(Chart::Axis::Bottom, low, r.Fmax > low ? r.Fmax : low * 10.0 + 1.0);
}

void TfmFiltr::spbtNewClick() {
    ResetResponse();
}

void TfmFiltr::spbtFlogClick() {
    // Only the mode is stored; the points keep their frequencies and the axis alone changes scale.
    response().log = spbtFlog->isChecked();
    showFrequencyAxis();
}

void TfmFiltr::spbtKdBClick() {
    // The unit is written into the response first, then the edits, labels, left range and series
    // are all refreshed from it, since each shows gains in the current unit.
    SetResponseUnitDb(response(), spbtKdB->isChecked());
    showEdits();
    showGainUnit();
    DrawResponse();
}

void TfmFiltr::spbtExitClick() {
    close();
}

QString TfmFiltr::numberText(double value) const {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // No digit grouping and up to 15 significant digits, so 10000 shows as "10000" and the text
    // can be typed back unchanged.
    return locale.toString(value, 'g', 15);
}

// Any finite number is taken: the axis limits hold it to their range.
double TfmFiltr::editValue(QLineEdit* edit, const char* caption) const {
    return requireNumberField(edit->text(), {.caption = QString::fromUtf8(caption)});
}

void TfmFiltr::ApplyKmax() {
    try {
        // The edit is rewritten from the response after applying, so it shows whatever value the
        // response finally holds for Kmax.
        tralvex::ApplyKmax(response(), editValue(edKmax, "Kmax="));
        chFiltr->setMinMax(Chart::Axis::Left, response().Kmin, response().Kmax);
        edKmax->setText(numberText(response().Kmax));
    } catch (const UserError& error) {
        // A rejected entry puts the stored value back into the edit before the error shows.
        edKmax->setText(numberText(response().Kmax));
        showError(errorText(error));
    }
}

void TfmFiltr::ApplyKmin() {
    try {
        tralvex::ApplyKmin(response(), editValue(edKmin, "Kmin="));
        chFiltr->setMinMax(Chart::Axis::Left, response().Kmin, response().Kmax);
        edKmin->setText(numberText(response().Kmin));
    } catch (const UserError& error) {
        edKmin->setText(numberText(response().Kmin));
        showError(errorText(error));
    }
}

void TfmFiltr::ApplyFmax() {
    try {
        tralvex::ApplyFmax(response(), editValue(edFmax, "Fmax="));
        // Unlike Kmax and Kmin, which move only the left range, Fmax refreshes the bottom axis
        // through showFrequencyAxis and then redraws the series.
        showFrequencyAxis();
        DrawResponse();
        edFmax->setText(numberText(response().Fmax));
    } catch (const UserError& error) {
        edFmax->setText(numberText(response().Fmax));
        showError(errorText(error));
    }
}

void TfmFiltr::showError(const QString& text) {
    reportError(this, text);
}

void TfmFiltr::spbtOpenClick() {
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл с параметрами фильтра"),
                                                      preparedDialogFolder(openFolder_), kFileFilter);
    // An empty name means the dialog was cancelled.
    if (!name.isEmpty())
        openResponseFile(name);
}

void TfmFiltr::spbtSaveClick() {
    // The dialog's own overwrite prompt is off because saveResponseAs asks after adding ".txt", so
    // the check is made against the name actually written.
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить параметры фильтра в файл"),
                                                      preparedDialogFolder(saveFolder_), kFileFilter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty())
        saveResponseAs(name);
}

void TfmFiltr::openResponseFile(const QString& fileName) {
    // The folder is remembered even when loading then fails.
    openFolder_ = folderOf(fileName);
    try {
        LoadResponseFile(toPath(fileName), response(), fileDecimalSeparator());
    } catch (const UserError& error) {
        showError(errorText(error));
        return;
    }
    // As on show, a loaded response with fewer than two used points is replaced by the default.
    if (response().UsedCount() > 1)
        ShowResponse();
    else
        ResetResponse();
}

bool TfmFiltr::saveResponseAs(QString fileName) {
    // The test is on the upper-cased whole name: "resp" becomes "resp.txt", while "resp.Txt" and
    // "a.txt.bak" are kept as given.
    if (!fileName.toUpper().contains(QStringLiteral(".TXT")))
        fileName += QStringLiteral(".txt");
    if (QFileInfo::exists(fileName) && question_ &&
        !question_(QStringLiteral("Файл ") + fileName + QStringLiteral(" уже существует.\nЗаменить?")))
        return false;
    // The save folder is taken once the user has agreed to the name, before the write is tried.
    saveFolder_ = folderOf(fileName);
    try {
        SaveResponseFile(toPath(fileName), response(), fileDecimalSeparator());
    } catch (const UserError& error) {
        showError(errorText(error));
        return false;
    }
    return true;
}

} // namespace tralvex
