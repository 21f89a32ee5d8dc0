/*
 * Checks that, while a `QtLogSink` exists, `LogLine` sends each area's lines through Qt logging
 * under a per-area `tralvex.` category that stays off until filter rules switch it on. A test
 * handler records category and text.
 */
#include "qt_log_sink.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tralvex {
namespace {

// Global because a Qt message handler is a plain function with no context.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    captured << QString::fromUtf8(context.category) + ": " + text;
}

TEST(QtLogSink, CoreLinesReachTheirCategoryOnlyWhenItsRulesSwitchItOn) {
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    QtLogSink sink;
    captured.clear();

    LogLine(LogArea::Usb, "сброс прибора");
    EXPECT_TRUE(captured.isEmpty()) << "the categories are off by default";
    EXPECT_FALSE(LogEnabled(LogArea::Usb));

    QLoggingCategory::setFilterRules("tralvex.usb.debug=true");
    LogLine(LogArea::Usb, "сброс прибора");
    // Dropped: the rule above enables only the usb category.
    LogLine(LogArea::Simulator, "команда 0x01, 1 байт");
    QLoggingCategory::setFilterRules("tralvex.*.debug=true");
    LogLine(LogArea::Files, "файл записан");
    EXPECT_EQ(captured, QStringList({"tralvex.usb: сброс прибора", "tralvex.files: файл записан"}));

    // Rules and handler are put back so later tests see Qt's defaults.
    QLoggingCategory::setFilterRules("");
    qInstallMessageHandler(previous);
}

} // namespace
} // namespace tralvex
