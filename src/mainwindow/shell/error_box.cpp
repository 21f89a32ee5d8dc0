/*
 * Shows error texts in a critical message box, or hands them to a function installed in its place,
 * so callers need not care which is active.
 */
#include "shell/error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace tralvex {

namespace {

ErrorBoxFunction& replacement() {
    // A function-local static: empty until setErrorBoxFunction installs a function, and empty
    // again after an empty one is installed.
    static ErrorBoxFunction function;
    return function;
}

} // namespace

QString errorBoxText(const std::exception& error) {
    QString text = QString::fromUtf8(error.what());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void showErrorBox(QWidget* parent, const QString& text) {
    if (replacement()) {
        replacement()(parent, text);
        return;
    }
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

void showErrorBox(QWidget* parent, const std::exception& error) {
    showErrorBox(parent, errorBoxText(error));
}

ErrorBoxFunction setErrorBoxFunction(ErrorBoxFunction function) {
    ErrorBoxFunction previous = std::move(replacement());
    replacement() = std::move(function);
    return previous;
}

} // namespace tralvex
