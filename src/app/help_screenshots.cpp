/*
 * Drives the running main window through canned user scripts to take the help's pictures. Each
 * requested shot looks up its script by name, and runStep executes one step at a time, each step
 * scheduling the next through a timer so the event loop can lay out, paint and run captures in
 * between. shot_ indexes the current shot and step_ the step within steps_. A failure skips
 * straight to the next shot, and after the last shot the application quits while written_ counts
 * the PNGs saved.
 */
#include "help_screenshots.h"

#include "error_reporter.h"
#include "shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QMetaObject>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace tralvex {

namespace {

// What the user would do to bring each window up with something in it. Steps:
//   page N              choose the main window's page N
//   click NAME          press a button or choose a menu item (PARENT/NAME: the one in PARENT)
//   call NAME.SLOT      run a slot with no arguments
//   index NAME N        choose entry N of a combo box
//   text NAME TEXT      type into an editable combo box
//   idle                wait until no page measures
//   wait MS             let time pass (a recording fills)
//   popup NAME          open a menu of the menu bar as a click on its title would
//   grab NAME           show the window (fmMain, a tool window, a menu, @modal) and take its picture
const std::pair<const char*, QStringList> kScripts[] = {
    {"osc",
     {"page 0", "click spbtOscVoltDiv2Ch1", "click spbtOscVoltDiv2Ch2", "click spbtOscTimeDiv10us",
      "click spbtOscRunSingle", "idle", "grab fmMain"}},
    {"fft",
     {"page 1", "click spbtFFTVoltDiv2Ch1", "click spbtFFTVoltDiv2Ch2", "click spbtFFTRunSingle", "idle",
      "grab fmMain"}},
    {"rec",
     {"page 2", "click spbtRecVoltDiv2Ch1", "click spbtRecVoltDiv2Ch2", "click spbtRecRun", "wait 9000",
      "click spbtRecRun", "idle", "grab fmMain"}},
    {"logic",
     {"page 3", "click spbtLANModeBusA", "click spbtLANTimeDiv2us", "click spbtLANTriggerOn",
      "click spbtLANTriggerEdgeFailling", "index cbLANTriggerEdgeCh 4", "click spbtLANRun", "idle", "grab fmMain"}},
    {"generator",
     {"page 3", "call tsLAN.selectAllGeneratorRows", "click spbtLANGeneratorINC", "click spbtLANTimeDiv2us",
      "click spbtLANRun", "idle", "grab fmMain"}},
    {"patch",
     {"page 3", "click spbtLANTimeDiv2us", "click spbtLANRun", "idle", "click miLANPatch", "click spbtLANRun", "idle",
      "grab fmMain"}},
    {"statistics",
     {"page 3", "click spbtLANModeBusA", "click spbtLANTimeDiv10us", "click spbtLANRun", "idle", "click miLANStat",
      "grab fmLANStat"}},
    {"uart",
     {"page 3", "click spbtLANTimeDiv1us", "click spbtLANTriggerOn", "click spbtLANTriggerEdgeFailling",
      "index cbLANTriggerEdgeCh 0", "click spbtLANRun", "idle", "click miLAN_UART", "index fmLAN_UART/cbChRxD 0",
      "index fmLAN_UART/cbChTxD 0", "text fmLAN_UART/cbBaud 115200", "click fmLAN_UART/spbtDeCode", "grab fmLAN_UART"}},
    {"spi",
     {"page 3", "click spbtLANTimeDiv05us", "click spbtLANTriggerOn", "click spbtLANTriggerEdgeFailling",
      "index cbLANTriggerEdgeCh 4", "click spbtLANRun", "idle", "click miLAN_SPI", "index fmLAN_SPI/cbChSCK 1",
      "index fmLAN_SPI/cbChMOSI 2", "index fmLAN_SPI/cbChMISO 3", "click fmLAN_SPI/spbtDeCode", "grab fmLAN_SPI"}},
    {"i2c",
     {"page 3", "click spbtLANTimeDiv1us", "click spbtLANTriggerOn", "click spbtLANTriggerEdgeFailling",
      "index cbLANTriggerEdgeCh 6", "click spbtLANRun", "idle", "click miLAN_I2C", "index fmLAN_I2C/cbChSCL 5",
      "index fmLAN_I2C/cbChSDA 6", "click fmLAN_I2C/spbtDeCode", "grab fmLAN_I2C"}},
    {"onewire",
     {"page 3", "click spbtLANTimeDiv5us", "click spbtLANTriggerOn", "click spbtLANTriggerEdgeFailling",
      "index cbLANTriggerEdgeCh 7", "click spbtLANRun", "idle", "click miLAN_1Wire", "index fmLAN_1Wire/cbChDQ 7",
      "index fmLAN_1Wire/cbDevice 1", "click fmLAN_1Wire/spbtDeCode", "grab fmLAN_1Wire"}},
    {"calibration", {"click miClbr", "grab fmClbr"}},
    {"update", {"click miUpDate", "grab fmUpDateSoft"}},
    {"filter", {"page 0", "click spbtOscFiltrationSetCh1", "grab fmFiltr"}},
    {"sound", {"click miAnalogSound", "grab fmOSC_Buzzer"}},
    {"files", {"page 0", "click spbtOscRunSingle", "idle", "popup miFileMenu", "grab miFileMenu"}},
    {"pictures", {"page 0", "click spbtOscRunSingle", "idle", "popup miEditMenu", "grab miEditMenu"}},
    {"about", {"click miAbout", "grab fmAbout"}},
};

// Upper bound for an idle step: it is checked every 100 ms, so about 600 polls happen before the
// shot is given up.
constexpr int kIdleLimitMs = 60000;

const QStringList* scriptFor(const QString& name) {
    for (const auto& [scriptName, steps] : kScripts)
        if (name == QLatin1String(scriptName))
            return &steps;
    return nullptr;
}

} // namespace

HelpScreenshots::HelpScreenshots(TfmMain& main, std::vector<std::pair<QString, QString>> shots)
    : QObject(&main), main_(main), shots_(std::move(shots)) {
    // An error box would stand in front of the window and wait for a click: the text goes to the
    // console and the picture is still taken.
    setErrorReporter([](QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    // The first shot starts 300 ms after device start-up has finished, either right away or when
    // deviceStartFinished fires, which it is connected for only once.
    auto begin = [this] { QTimer::singleShot(300, this, &HelpScreenshots::startShot); };
    if (main_.deviceStartDone())
        begin();
    else
        connect(&main_, &TfmMain::deviceStartFinished, this, begin, Qt::SingleShotConnection);
}

QStringList HelpScreenshots::names() {
    QStringList list;
    for (const auto& script : kScripts)
        list << QString::fromLatin1(script.first);
    return list;
}

void HelpScreenshots::startShot() {
    // Past the last shot the event loop ends, and main then checks allWritten for the exit code.
    if (shot_ >= shots_.size()) {
        QApplication::quit();
        return;
    }
    const QStringList* script = scriptFor(shots_[shot_].first);
    if (!script) {
        // An unknown name is reported and skipped, and it is never counted as written.
        shotFailed(QStringLiteral("нет такого окна; есть: ") + names().join(' '));
        return;
    }
    steps_ = *script;
    step_ = 0;
    runStep();
}

void HelpScreenshots::runStep() {
    if (step_ >= steps_.size()) {
        nextShot();
        return;
    }
    // Steps split on single spaces, so an argument cannot contain a space. words.value gives an
    // empty string for a missing word: "idle", for instance, has an empty argument.
    const QStringList words = steps_[step_].split(' ');
    const QString& verb = words[0];
    const QString argument = words.value(1);
    if (verb == QLatin1String("page")) {
        main_.pages()->setCurrentIndex(argument.toInt());
        stepDone();
    } else if (verb == QLatin1String("click")) {
        QObject* target = findObject(argument);
        auto* action = qobject_cast<QAction*>(target);
        auto* button = qobject_cast<QAbstractButton*>(target);
        // Anything else by that name, such as a plain widget, fails the shot instead of being
        // ignored.
        if (!action && !button) {
            shotFailed(argument + QStringLiteral(" не найдено"));
            return;
        }
        // Scheduled first: a modal window's own event loop runs the next step.
        stepDone(400);
        if (action)
            action->trigger();
        else
            button->click();
    } else if (verb == QLatin1String("call")) {
        const QStringList parts = argument.split('.');
        // The result of invokeMethod is not checked, so a missing object or slot does not stop the
        // script.
        if (QObject* target = findObject(parts.value(0)))
            QMetaObject::invokeMethod(target, parts.value(1).toLatin1().constData());
        stepDone();
    } else if (verb == QLatin1String("index") || verb == QLatin1String("text")) {
        auto* box = qobject_cast<QComboBox*>(findObject(argument));
        if (!box) {
            shotFailed(argument + QStringLiteral(" не найдено"));
            return;
        }
        // "index" reads the third word as a number, while "text" sets the combo's text: "text
        // fmLAN_UART/cbBaud 115200" types 115200.
        if (verb == QLatin1String("index"))
            box->setCurrentIndex(words.value(2).toInt());
        else
            box->setCurrentText(words.value(2));
        stepDone();
    } else if (verb == QLatin1String("idle")) {
        // The step completes only when waitUntilIdle sees no page measuring, and it advances step_
        // itself.
        waitUntilIdle(0);
    } else if (verb == QLatin1String("wait")) {
        // "wait" only delays the next step by the given milliseconds; "wait 9000" lets a recording
        // run for 9 s.
        stepDone(argument.toInt());
    } else if (verb == QLatin1String("popup")) {
        auto* menu = qobject_cast<QMenu*>(findObject(argument));
        if (!menu) {
            shotFailed(argument + QStringLiteral(" не найдено"));
            return;
        }
        // Opens the menu 8 pixels in from the main window's top-left corner, and the 400 ms delay
        // lets it appear before the grab.
        menu->popup(main_.mapToGlobal(QPoint(8, 8)));
        stepDone(400);
    } else if (verb == QLatin1String("grab")) {
        QWidget* window = argument == QLatin1String("@modal") ? QApplication::activeModalWidget()
                                                              : qobject_cast<QWidget*>(findObject(argument));
        if (!window) {
            shotFailed(argument + QStringLiteral(" не найдено"));
            return;
        }
        grab(window);
    } else {
        shotFailed(QStringLiteral("неизвестный шаг ") + verb);
    }
}

// Advances first, then schedules runStep after the delay (150 ms by default), so the current step
// returns to the event loop before the next one begins.
void HelpScreenshots::stepDone(int delayMs) {
    ++step_;
    QTimer::singleShot(delayMs, this, &HelpScreenshots::runStep);
}

void HelpScreenshots::waitUntilIdle(int waitedMs) {
    // Polls every 100 ms, passing on the accumulated wait: a capture ending after 2.3 s is noticed
    // around the 24th check.
    if (!main_.anyPageMeasuring()) {
        stepDone(300); // the end handler has drawn; the chart repaints
        return;
    }
    // After 60 s of measuring the shot is abandoned and the script moves on to the next one.
    if (waitedMs >= kIdleLimitMs) {
        shotFailed(QStringLiteral("измерение не закончилось"));
        return;
    }
    QTimer::singleShot(100, this, [this, waitedMs] { waitUntilIdle(waitedMs + 100); });
}

void HelpScreenshots::grab(QWidget* window) {
    // The main window is already shown, and a menu was popped up by its own step, so only other
    // windows are shown and raised here.
    if (window != &main_ && !qobject_cast<QMenu*>(window)) {
        window->show();
        window->raise();
    }
    // Laid out and painted before the picture.
    QTimer::singleShot(500, this, [this, window] {
        // shot_ is read when the timer fires; nothing advances shot_ while this wait is pending,
        // because stepDone runs only inside this lambda.
        const QString& file = shots_[shot_].second;
        // A failed save is reported but still finishes the script; only successful saves count
        // toward allWritten.
        if (window->grab().save(file, "PNG")) {
            ++written_;
            std::printf("%s\n", qPrintable(file));
        } else {
            std::fprintf(stderr, "--screenshot: не удалось записать %s\n", qPrintable(file));
        }
        // Other windows and menus are closed again so the next script starts from the main window
        // alone, which stays open for later shots.
        if (window != &main_)
            window->close();
        stepDone();
    });
}

void HelpScreenshots::shotFailed(const QString& why) {
    // Logs the shot's name and the reason to stderr; the shot is not counted as written.
    std::fprintf(stderr, "--screenshot %s: %s\n", qPrintable(shots_[shot_].first), qPrintable(why));
    nextShot();
}

void HelpScreenshots::nextShot() {
    ++shot_;
    // Deferred through a zero timer, so a failing step returns before the next shot begins instead
    // of recursing.
    QTimer::singleShot(0, this, &HelpScreenshots::startShot);
}

QObject* HelpScreenshots::findObject(const QString& name) const {
    // "PARENT/NAME" first resolves PARENT recursively from the main window, then searches NAME
    // inside it: "fmLAN_UART/cbBaud" finds the tool window, then its combo box. A leading slash is
    // not split.
    const qsizetype slash = name.indexOf('/');
    QObject* scope = &main_;
    QString child = name;
    if (slash > 0) {
        scope = findObject(name.left(slash));
        child = name.mid(slash + 1);
    }
    if (!scope)
        return nullptr;
    // Lookup order is the scope itself, then any descendant, then a menu action of the main window
    // (only when no parent was given), and finally any top-level widget with that name.
    if (scope->objectName() == child)
        return scope;
    if (QObject* found = scope->findChild<QObject*>(child))
        return found;
    if (QAction* action = main_.menuAction(child); action && scope == &main_)
        return action;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == child)
            return top;
    return nullptr;
}

} // namespace tralvex
