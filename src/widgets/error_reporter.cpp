/*
 * Sends a reported text to a replacement reporter kept in a function-local static, or to a
 * critical message box while that reporter is empty. The exception overloads first turn the error
 * into its display text.
 */
#include "error_reporter.h"

#include "user_error.h"

#include <QApplication>
#include <QMessageBox>

namespace tralvex {

namespace {

ErrorReporterFunction& replacement() {
    static ErrorReporterFunction function;
    return function;
}

} // namespace

QString errorText(const std::exception& error) {
    return QString::fromStdString(displayText(error));
}

void reportError(QWidget* parent, const QString& text) {
    if (replacement()) {
        replacement()(parent, text);
        return;
    }
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

void reportError(QWidget* parent, const std::exception& error) {
    reportError(parent, errorText(error));
}

ErrorReporterFunction setErrorReporter(ErrorReporterFunction function) {
    // The old reporter is moved out before the new one is stored, and is returned so the caller
    // can restore it later.
    ErrorReporterFunction previous = std::move(replacement());
    replacement() = std::move(function);
    return previous;
}

} // namespace tralvex
