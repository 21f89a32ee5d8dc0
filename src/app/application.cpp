/*
 * Dispatches each event through the base class and reports any exception a handler throws against
 * the active window, so event delivery carries on afterwards.
 */
#include "application.h"

#include "error_reporter.h"

#include <QWidget>

#include <exception>

namespace tralvex {

TralvexApplication::TralvexApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TralvexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(activeWindow(), error);
    } catch (...) {
        reportError(activeWindow(), QStringLiteral("Неизвестная ошибка."));
    }
    return false;
}

} // namespace tralvex
