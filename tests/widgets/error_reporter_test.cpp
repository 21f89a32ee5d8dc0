#include "error_reporter.h"
#include "user_error.h"

#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tralvex::connectGuarded;

// Guarded slots get the arguments they take and none they do not, including the private tag
// of QThread::finished and QTimer::timeout; what they throw becomes an error box.
TEST(ErrorReporter, GuardedSlotsTakeTheirArgumentsAndReportWhatTheyThrow) {
    std::vector<std::string> shown;
    tralvex::ScopedErrorReporter reporter([&](const QString& text) { shown.push_back(text.toStdString()); });
    QObject context;

    int finished = 0;
    QThread* thread = QThread::create([] {});
    connectGuarded(thread, &QThread::finished, &context, [&] { ++finished; });
    thread->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    thread->wait();
    delete thread;

    QTimer timer;
    timer.setSingleShot(true);
    connectGuarded(&timer, &QTimer::timeout, &context, [] { throw tralvex::UserError("Таймер отказал."); });
    timer.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 5000));
    EXPECT_EQ(shown, std::vector<std::string>{"Таймер отказал."});

    QScrollBar bar;
    int action = -1;
    connectGuarded(&bar, &QScrollBar::actionTriggered, &context, [&](int a) { action = a; });
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(action, QAbstractSlider::SliderSingleStepAdd);
}

} // namespace
